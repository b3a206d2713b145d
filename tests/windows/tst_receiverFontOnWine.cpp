// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/sansSerifDefaultFont.h"
#include "receiver/run/ReceiverRun.h"

#include <QApplication>
#include <QFontInfo>
#include <QtTest>

// The receiver's application on Windows' own platform, where Wine lacks the
// face that the toolkit names for dialogs and draws a serif one instead: its
// default font is a sans-serif face that the system has, as the remote's.
class tst_receiverFontOnWine : public QObject
{
    Q_OBJECT

  private slots:
    void theDefaultFontIsASansSerifFaceOfTheSystem();
};

void tst_receiverFontOnWine::theDefaultFontIsASansSerifFaceOfTheSystem()
{
    const QFont font = QApplication::font();
    const QFontInfo drawn(font);
    qInfo("the receiver's default font: %s, drawn in %s", qPrintable(font.family()),
          qPrintable(drawn.family()));
    QVERIFY2(hasOwnFace(font), qPrintable(drawn.family()));
    QCOMPARE(drawn.family(), sansSerifFamily());
}

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = ReceiverRun::makeApplication(true, argc, argv);
    tst_receiverFontOnWine test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_receiverFontOnWine.moc"
