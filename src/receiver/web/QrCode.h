// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// A QR code as its square of modules, made by libqrencode. The receiver's
// window paints it; a receiver without a window prints it as text.
class QrCode
{
  public:
    // Modules of light border that a reader needs around the code.
    static constexpr int quietZone = 4;

    // Throws TolvaneError when the text does not fit into a QR code.
    explicit QrCode(const QByteArray &text);

    // Modules along each side, without the quiet zone.
    int size() const { return side; }
    bool isDark(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < side && y < side
               && dark[static_cast<std::size_t>(y) * static_cast<std::size_t>(side)
                       + static_cast<std::size_t>(x)];
    }

    // For a terminal that writes light text on a dark ground, as most do:
    // the light modules are drawn, two rows to a line in half blocks, with
    // the quiet zone around. asciiOnly draws "##" for each light module, for
    // a console that cannot show the blocks.
    QString terminalText(bool asciiOnly = false) const;

  private:
    int side = 0;
    std::vector<bool> dark;
};
