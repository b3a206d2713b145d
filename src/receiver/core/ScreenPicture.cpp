// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ScreenPicture.h"

#include "platform/ScreenCapture.h"

#include <QBuffer>
#include <QImageWriter>
#include <array>

namespace {
// After a press: when a slideshow has usually drawn its next slide, its
// transitions included (milliseconds after the press, one after another).
const std::array<int, 4> afterPress = {40, 80, 150, 300};

// Gives empty bytes when the writer fails, which encode() treats like a picture that is too large.
QByteArray writeJpeg(const QImage &image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.setOptimizedWrite(true);
    if (!writer.write(image))
        return {};
    return bytes;
}
} // namespace

ScreenPicture::ScreenPicture(ScreenCapture &capture, QObject *parent)
    : QObject(parent)
    , capture(capture)
{
    watchTimer.setInterval(watchInterval);
    pressTimer.setSingleShot(true);
    connect(&watchTimer, &QTimer::timeout, this, &ScreenPicture::watchTimer_timeout);
    connect(&pressTimer, &QTimer::timeout, this, &ScreenPicture::pressTimer_timeout);
}

QByteArray ScreenPicture::encode(const QImage &screen, QSize *size)
{
    QImage scaled =
        screen.width() > pictureWidth ? screen.scaledToWidth(pictureWidth, Qt::SmoothTransformation) : screen;
    scaled = scaled.convertToFormat(QImage::Format_RGB888);
    // A busy slide (a photograph, noise) needs a lower quality to fit; a
    // slide that fits at none is halved until it does.
    for (;;) {
        // The best quality comes first and the first result within maxBytes is returned, so lower
        // ones are tried only when needed.
        for (const int quality : {75, 60, 45, 30, 20}) {
            const QByteArray bytes = writeJpeg(scaled, quality);
            if (!bytes.isEmpty() && bytes.size() <= maxBytes) {
                if (size)
                    *size = scaled.size();
                return bytes;
            }
        }
        // Ends the loop when nothing fits: a width of 640 goes to 320, 160, 80 and 40, and failing
        // at 40 returns empty bytes.
        if (scaled.width() < 64)
            return {};
        scaled = scaled.scaledToWidth(scaled.width() / 2, Qt::SmoothTransformation);
    }
}

void ScreenPicture::look()
{
    // With no last picture to compare against, the screen is grabbed whatever mayHaveChanged()
    // says.
    if (!capture.mayHaveChanged() && !last.isNull())
        return;
    ++grabCount;
    QImage screen = capture.grab();
    if (screen.isNull() || screen == last)
        return;
    Picture next;
    next.jpeg = encode(screen, &next.size);
    // Leaving before last is set keeps a screen that could not be encoded from counting as already
    // shown.
    if (next.jpeg.isEmpty())
        return;
    last = std::move(screen);
    const FrontWindow front = capture.front();
    if (front.program.isEmpty() && front.title.isEmpty())
        next.description = QStringLiteral("The screen");
    else if (front.program.isEmpty() || front.title.isEmpty())
        next.description = QStringLiteral("The screen: %1").arg(front.program + front.title);
    else
        next.description = QStringLiteral("The screen: %1, \u201c%2\u201d").arg(front.program, front.title);
    // Taken from the previous picture, so the first is 1, and numbering goes on after
    // watch(false), which clears only last.
    next.number = picture.number + 1;
    picture = std::move(next);
    emit changed(picture);
}

// Another press during the series restarts it from the first delay, because starting a running
// timer resets it.
void ScreenPicture::lookAfterPress()
{
    look();
    pressLook = 0;
    pressTimer.start(afterPress[0]);
}

void ScreenPicture::watch(bool on)
{
    // Repeated calls with true change nothing; the first looks at once instead of waiting a full
    // interval.
    if (on && !watchTimer.isActive()) {
        watchTimer.start();
        look();
    } else if (!on) {
        watchTimer.stop();
        pressTimer.stop();
        // Whoever looks next is sent a picture, changed or not.
        last = QImage();
    }
}

void ScreenPicture::watchTimer_timeout()
{
    look();
}

void ScreenPicture::pressTimer_timeout()
{
    look();
    // The table counts from the press but the timer from its last firing, so the differences are
    // used: 40, then 40, 70 and 150 ms.
    if (++pressLook < afterPress.size())
        pressTimer.start(afterPress[pressLook] - afterPress[pressLook - 1]);
}
