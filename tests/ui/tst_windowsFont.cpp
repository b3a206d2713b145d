// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/testMain.h"
#include "ui/windowsFont.h"

#include <QFontDatabase>
#include <QFontInfo>

// Where the face that the windows name is missing, they are drawn in a
// sans-serif face of the system, never in whatever the toolkit falls back to.
class tst_windowsFont : public QObject
{
    Q_OBJECT

  private slots:
    void cleanup();
    void fallbackIsTheFirstFaceTheSystemHas_data();
    void fallbackIsTheFirstFaceTheSystemHas();
    void aMissingDefaultFaceIsReplaced_data();
    void aMissingDefaultFaceIsReplaced();

  private:
    QFont startingFont = QApplication::font();
};

void tst_windowsFont::cleanup()
{
    QApplication::setFont(startingFont);
}

void tst_windowsFont::fallbackIsTheFirstFaceTheSystemHas_data()
{
    if (!QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans")))
        QSKIP("The DejaVu faces are what the test suite measures with.");
    QTest::addColumn<QStringList>("families");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("missing ones are passed over")
        << QStringList{"No Such Face 1", "No Such Face 2", "DejaVu Sans"} << "DejaVu Sans";
    QTest::newRow("the first one the system has")
        << QStringList{"No Such Face 1", "DejaVu Sans", "DejaVu Serif"} << "DejaVu Sans";
}

void tst_windowsFont::fallbackIsTheFirstFaceTheSystemHas()
{
    QFETCH(QStringList, families);
    QFETCH(QString, chosen);
    QCOMPARE(sansSerifFamily(families), chosen);
}

void tst_windowsFont::aMissingDefaultFaceIsReplaced_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QFont::StyleHint>("hint");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a face the system lacks")
        << QStringLiteral("No Such Face 1234") << QFont::AnyStyle << false;
    // As Wine's dialog font comes where its face is missing.
    QTest::newRow("a face the system lacks, that falls back to a serif one")
        << QStringLiteral("No Such Face 1234") << QFont::Serif << false;
    if (QFontDatabase::hasFamily(QStringLiteral("DejaVu Sans Mono")))
        QTest::newRow("a face the system has")
            << QStringLiteral("DejaVu Sans Mono") << QFont::AnyStyle << true;
}

void tst_windowsFont::aMissingDefaultFaceIsReplaced()
{
    QFETCH(QString, family);
    QFETCH(QFont::StyleHint, hint);
    QFETCH(bool, kept);
    QFont font(family, 11);
    font.setStyleHint(hint);
    QApplication::setFont(font);
    useSansSerifDefaultFont();
    const QFont now = QApplication::font();
    QCOMPARE(now.pointSize(), 11);
    if (kept) {
        QCOMPARE(now.family(), family);
        return;
    }
    const QString drawn = QFontInfo(now).family();
    QVERIFY2(sansSerifFamilies.contains(drawn) || drawn == sansSerifFamily(), qPrintable(drawn));
    // The windows' own face stands in by the same rule where it is missing.
    QVERIFY2(sansSerifFamilies.contains(findWindowsFamily()) || findWindowsFamily() == sansSerifFamily(),
             qPrintable(findWindowsFamily()));
}

TOLVANE_TEST_MAIN(tst_windowsFont)
#include "tst_windowsFont.moc"
