// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/widgets/testMain.h"
#include "ui/pictures.h"

#include "icons/tolvane16.xpm"
#include "icons/tolvane24.xpm"
#include "icons/tolvane48.xpm"
#include "icons/tolvane64.xpm"
#include "riverTrees.xpm"
#include "riverTrees@2x.xpm"
#include "tolvane.xpm"

namespace {
// Two characters a pixel and a colour by name: what the table does not read.
const char *const twoCharacters[] = {"2 2 2 2", "aa c None", "bb c #102030", "aabb", "bbaa"};
// The first string gives width, height, number of colours and characters a pixel: here 2 by 1, two
// colours, one character each, so "ab" is a red pixel and then a white one.
const char *const namedColour[] = {"2 1 2 1", "a c red", "b c #FFFFFF", "ab"};
} // namespace

// The program's pictures, read by its own table, are pixel for pixel what
// Qt's XPM reader makes of the same arrays.
class tst_xpmPictures : public QObject
{
    Q_OBJECT

  private slots:
    // Qt Test pairs this with the slot of the same name without _data, and runs that slot once for
    // each row.
    void sameAsQtsReader_data();
    void sameAsQtsReader();
    void theIconHoldsEverySize();
};

void tst_xpmPictures::sameAsQtsReader_data()
{
    QTest::addColumn<const char *const *>("xpm");
    // The cast turns each array, whatever its length, into the column's exact pointer type, which
    // Qt Test checks when a row is filled.
    QTest::newRow("icon 16") << static_cast<const char *const *>(tolvane16_xpm);
    QTest::newRow("icon 24") << static_cast<const char *const *>(tolvane24_xpm);
    QTest::newRow("icon 32") << static_cast<const char *const *>(tolvane_xpm);
    QTest::newRow("icon 48") << static_cast<const char *const *>(tolvane48_xpm);
    QTest::newRow("icon 64") << static_cast<const char *const *>(tolvane64_xpm);
    QTest::newRow("trees") << static_cast<const char *const *>(riverTrees_xpm);
    QTest::newRow("trees 2x") << static_cast<const char *const *>(riverTrees2x_xpm);
    QTest::newRow("two characters a pixel") << static_cast<const char *const *>(twoCharacters);
    QTest::newRow("a colour by name") << static_cast<const char *const *>(namedColour);
}

void tst_xpmPictures::sameAsQtsReader()
{
    QFETCH(const char *const *, xpm);
    const QImage ours = imageFromXpm(xpm);
    // Qt's reader picks its format by the picture, so its image is brought to one format before
    // the two are compared.
    const QImage qts = QImage(xpm).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A null image has no pixels, and the loop below would then compare nothing.
    QVERIFY(!qts.isNull());
    QCOMPARE(ours.format(), qts.format());
    // The loop takes its bounds from Qt's image, so the sizes must agree before ours is read at
    // the same places.
    QCOMPARE(ours.size(), qts.size());
    QVERIFY(ours.hasAlphaChannel());
    for (int y = 0; y < qts.height(); ++y) {
        for (int x = 0; x < qts.width(); ++x) {
            if (ours.pixel(x, y) != qts.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3, Qt's %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(ours.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(qts.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

void tst_xpmPictures::theIconHoldsEverySize()
{
    QList<QSize> sizes;
    for (const int side : {16, 24, 32, 48, 64})
        sizes << QSize(side, side);
    // Lists compare in order: the icon must give its sizes from the smallest up, with none extra.
    QCOMPARE(programIcon().availableSizes(), sizes);
}

TOLVANE_TEST_MAIN(tst_xpmPictures)
#include "tst_xpmPictures.moc"
