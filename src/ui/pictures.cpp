// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ui/pictures.h"

#include "icons/tolvane16.xpm"
#include "icons/tolvane24.xpm"
#include "icons/tolvane48.xpm"
#include "icons/tolvane64.xpm"
#include "riverTrees.xpm"
#include "riverTrees@2x.xpm"
#include "tolvane.xpm"

#include <QApplication>
#include <QByteArrayView>
#include <QIconEngine>
#include <QPointer>
#include <QProxyStyle>
#include <array>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

// An icon that asks the style for itself when it is first drawn.
class DeferredIconEngine final : public QIconEngine
{
  public:
    DeferredIconEngine(QPointer<QStyle> style, QStyle::StandardPixmap picture)
        : style(std::move(style))
        , picture(picture)
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // The copy carries whatever has been made so far. A clone taken before the first use asks the
    // style on its own; one taken later shares the finished icon.
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }

  private:
    // Painting and size queries all come through here, so merely asking for the available sizes
    // makes the icon too. The style is asked once. If it has been destroyed by then, an empty icon
    // is kept as the answer and nothing is drawn.
    const QIcon &icon()
    {
        if (!made)
            made = style ? style->standardIcon(picture) : QIcon();
        return *made;
    }

    // Becomes null by itself when the style is destroyed, since an icon may outlive the style that
    // handed it out.
    QPointer<QStyle> style;
    QStyle::StandardPixmap picture;
    std::optional<QIcon> made;
};

class DeferredPicturesStyle final : public QProxyStyle
{
  public:
    // The engine is given baseStyle(), not this style. It asks again without an option, so given
    // this style it would get another deferred icon back and recurse without end.
    QIcon standardIcon(StandardPixmap picture, const QStyleOption *option,
                       const QWidget *widget) const override
    {
        // Without an option the picture depends on nothing that could
        // change before it is drawn.
        if (option == nullptr
            && (picture == SP_ToolBarHorizontalExtensionButton
                || picture == SP_ToolBarVerticalExtensionButton))
            return QIcon(new DeferredIconEngine(baseStyle(), picture));
        return QProxyStyle::standardIcon(picture, option, widget);
    }
};

// Ours are one character a pixel, each colour "None" or "#RRGGBB": read
// through a table of the 256 characters. Anything else is not ours to
// guess at.
std::optional<QImage> readPlainXpm(const char *const *xpm)
{
    // The first string holds width, height, number of colours and characters per pixel. One
    // character tells at most 256 colours apart, which is also the size of the tables below.
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(xpm[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || perPixel != 1
        || width <= 0 || height <= 0 || colours <= 0 || colours > 256)
        return std::nullopt;
    std::array<QRgb, 256> colourOf{};
    // Needed beside colourOf, where 0 is also the value of "None": this tells a transparent
    // character from one that no colour line names.
    std::array<bool, 256> known{};
    for (int i = 1; i <= colours; ++i) {
        const QByteArrayView line(xpm[i]);
        // In ". c #102030" the character is at 0, " c " at 1 to 3 and the colour from 4 on. The
        // length is tested first because sliced() must stay within the line.
        if (line.size() < 5 || line.sliced(1, 3) != QByteArrayView(" c "))
            return std::nullopt;
        const QByteArrayView colourText = line.sliced(4);
        QRgb colour = 0;
        if (colourText.size() == 7 && colourText.front() == '#') {
            bool ok = false;
            // Six hex digits under a full alpha byte: "#102030" becomes 0xff102030. Opaque and
            // fully transparent colours are the same premultiplied or not, so they go into the
            // image unchanged.
            colour = 0xff000000u | QByteArray(colourText.sliced(1).data(), 6).toUInt(&ok, 16);
            if (!ok)
                return std::nullopt;
        } else if (colourText.compare(QByteArrayView("None"), Qt::CaseInsensitive) != 0) {
            return std::nullopt;
        }
        // Plain char may be signed, and a character above 127 would then give a negative index.
        const auto code = static_cast<unsigned char>(line.front());
        colourOf[code] = colour;
        known[code] = true;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        // The rows follow the header and the colour lines: with 5 colours, row 0 is xpm[6].
        const char *row = xpm[1 + colours + y];
        auto *pixels = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto code = static_cast<unsigned char>(row[x]);
            // This also catches a row shorter than the width: its terminating zero is never a
            // known character, because a colour line cannot begin with one.
            if (!known[code])
                return std::nullopt;
            pixels[x] = colourOf[code];
        }
    }
    return image;
}

} // namespace

QImage imageFromXpm(const char *const *xpm)
{
    if (std::optional<QImage> plain = readPlainXpm(xpm))
        return *std::move(plain);
    // Converted so that both ways of reading hand back the same pixel format.
    return QImage(xpm).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Makes QPixmaps, so the application object must exist before this is called.
QIcon programIcon()
{
    QIcon icon;
    for (const char *const *picture :
         {tolvane16_xpm, tolvane24_xpm, tolvane_xpm, tolvane48_xpm, tolvane64_xpm})
        icon.addPixmap(QPixmap::fromImage(imageFromXpm(picture)));
    return icon;
}

// At 1.25 the 2x picture is smoothed from 64 down to 40 pixels; at 2 it is used as it is; at 3
// each pixel of the 1x picture becomes a 3 x 3 block, giving 96; at 4 the 2x picture is doubled to
// 128.
QPixmap riverTreesPicture(qreal devicePixelRatio)
{
    constexpr int side = 32;
    if (devicePixelRatio <= 1.0)
        return QPixmap::fromImage(imageFromXpm(riverTrees_xpm));

    const qreal whole = std::round(devicePixelRatio);
    const bool integral = qFuzzyCompare(devicePixelRatio, whole);
    // An odd ratio multiplies the 1x pixels evenly; an even one the 2x.
    QPixmap picture =
        QPixmap::fromImage(imageFromXpm(integral && int(whole) % 2 == 1 ? riverTrees_xpm : riverTrees2x_xpm));
    const int deviceSide = qRound(side * devicePixelRatio);
    if (picture.width() != deviceSide) {
        // Between whole ratios no pixel grid fits: smoothing beats pixels of
        // two different sizes.
        picture = picture.scaled(deviceSide, deviceSide, Qt::IgnoreAspectRatio,
                                 integral ? Qt::FastTransformation : Qt::SmoothTransformation);
    }
    // Taken from the rounded side, not from the ratio asked for, so the picture stays exactly 32
    // units wide in the layout: 1.33 gives 43 device pixels, and 43 / 32 = 1.34375.
    picture.setDevicePixelRatio(qreal(deviceSide) / side);
    return picture;
}

void useStyleWithDeferredPictures()
{
    // The application takes ownership of the style.
    QApplication::setStyle(new DeferredPicturesStyle);
}
