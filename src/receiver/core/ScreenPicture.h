// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QTimer>
#include <vector>

class ScreenCapture;

// What the audience sees, for the phones: a JPEG about a phone's width.
struct Picture
{
    QByteArray jpeg;
    QSize size;
    // The picture's text alternative: the program in front and its title.
    QString description;
    // Counts up with each new picture.
    quint64 number = 0;
};
Q_DECLARE_METATYPE(Picture)

// The screen's picture, made only when asked for and only anew when the
// screen has changed: a grab costs the slideshow computer little, the
// scaling and the JPEG more, and the network most.
class ScreenPicture : public QObject
{
    Q_OBJECT

  public:
    static constexpr int pictureWidth = 640;
    static constexpr int maxBytes = 60 * 1024;
    // How often the screen is compared while a page looks at it.
    static constexpr int watchInterval = 500;

    explicit ScreenPicture(ScreenCapture &capture, QObject *parent = nullptr);

    // Looks now: changed() when the screen differs from the last picture.
    void look();
    // A key has been made: the slideshow draws its next slide in the next
    // moments, so it looks now and a few times soon after.
    void lookAfterPress();
    // Compares the screen every watchInterval while on; never while off.
    void watch(bool on);
    bool watching() const { return watchTimer.isActive(); }

    const Picture &latest() const { return picture; }
    // How many times it has grabbed the screen.
    int grabs() const { return grabCount; }

    // The screen scaled to a phone and written as a JPEG of at most maxBytes.
    static QByteArray encode(const QImage &screen, QSize *size = nullptr);

  signals:
    void changed(const Picture &picture);

  private:
    void watchTimer_timeout();
    void pressTimer_timeout();

    ScreenCapture &capture;
    QTimer watchTimer;
    QTimer pressTimer;
    std::size_t pressLook = 0;
    QImage last;
    Picture picture;
    int grabCount = 0;
};
