// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

// The windows' layout tables are in twips, 15 to a pixel at 96 dots per
// inch; each place is converted once, where its control is made.
struct Twips
{
    int left;
    int top;
    int width;
    int height;
};

constexpr int twipsPerPixel = 15;

constexpr int toPixels(int twips)
{
    return twips / twipsPerPixel;
}

constexpr QRect toPixels(Twips place)
{
    return QRect(toPixels(place.left), toPixels(place.top), toPixels(place.width), toPixels(place.height));
}
