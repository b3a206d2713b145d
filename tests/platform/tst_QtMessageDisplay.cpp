// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtMessageDisplay.h"
#include "support/widgets/ModalBoxCatcher.h"
#include "support/widgets/testMain.h"

// Raises a message through QtMessageDisplay and checks the box that a user would have seen. The
// data function pairs a requested icon and title with the icon and title expected on screen, and
// the test runs once for each row. The catcher has to exist before show is called; its record of
// the boxes it saw is then compared with the row once show has returned.
class tst_QtMessageDisplay : public QObject
{
    Q_OBJECT

  private slots:
    void showsPromptIconAndTitleUntilDismissed_data();
    void showsPromptIconAndTitleUntilDismissed();
};

void tst_QtMessageDisplay::showsPromptIconAndTitleUntilDismissed_data()
{
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("shownIcon");
    QTest::addColumn<QString>("shownTitle");
    QTest::newRow("critical") << int(MessageIcon::Critical) << "Connect" << int(QMessageBox::Critical)
                              << "Connect";
    QTest::newRow("exclamation") << int(MessageIcon::Exclamation) << "Forward" << int(QMessageBox::Warning)
                                 << "Forward";
    QTest::newRow("information") << int(MessageIcon::Information) << "Communications"
                                 << int(QMessageBox::Information) << "Communications";
    // An empty title does not stay empty: the box is expected to fall back to "Tolvane".
    QTest::newRow("no icon, no title")
        << int(MessageIcon::None) << "" << int(QMessageBox::NoIcon) << "Tolvane";
}

void tst_QtMessageDisplay::showsPromptIconAndTitleUntilDismissed()
{
    QFETCH(int, icon);
    QFETCH(QString, title);
    QFETCH(int, shownIcon);
    QFETCH(QString, shownTitle);
    ModalBoxCatcher catcher;
    QtMessageDisplay messages;
    // Markup from a peer or the system is shown as it stands.
    messages.show(QStringLiteral("<b>Connection closed.</b>"), MessageIcon(icon), title);
    // A failing QCOMPARE leaves the test, so at(0) below is reached only when there is an entry to
    // look at.
    QCOMPARE(catcher.seen.size(), 1);
    QCOMPARE(catcher.seen.at(0).text, QStringLiteral("<b>Connection closed.</b>"));
    QCOMPARE(catcher.seen.at(0).format, Qt::PlainText);
    QCOMPARE(int(catcher.seen.at(0).icon), shownIcon);
    QCOMPARE(catcher.seen.at(0).title, shownTitle);
    QVERIFY(catcher.seen.at(0).modal);
}

TOLVANE_TEST_MAIN(tst_QtMessageDisplay)
#include "tst_QtMessageDisplay.moc"
