// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QRect>

// Layouts are given in twips, as the designs were drawn: 15 twips a pixel at
// 96 dots per inch.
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
