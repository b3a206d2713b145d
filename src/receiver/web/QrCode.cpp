// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/QrCode.h"

#include "platform/TolvaneError.h"

#include <memory>
#include <qrencode.h>

QrCode::QrCode(const QByteArray &text)
{
    // Medium error correction: a phone held at an angle to a projected
    // screen still reads it, and the address stays a small code.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char *>(text.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        throw TolvaneError(QStringLiteral("the pairing address does not fit into a QR code"));
    side = code->width;
    dark.resize(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    // libqrencode hands back one byte per module, row by row, and only its lowest bit tells dark
    // from light; the other bits are masked off. isDark() relies on the same y * side + x order.
    for (std::size_t i = 0; i < dark.size(); ++i)
        dark[i] = (code->data[i] & 1) != 0;
}

QString QrCode::terminalText(bool asciiOnly) const
{
    const int first = -quietZone;
    const int end = side + quietZone;
    QString text;
    if (asciiOnly) {
        for (int y = first; y < end; ++y) {
            for (int x = first; x < end; ++x)
                text += isDark(x, y) ? QStringLiteral("  ") : QStringLiteral("##");
            text += QLatin1Char('\n');
        }
        return text;
    }
    // One text line covers rows y and y + 1. The side of a QR code is odd, so the last line has no
    // second row: with side 21 the rows run from -4 to 24, 29 in all on 15 lines, and the check
    // against end leaves the lower half of the last line blank.
    for (int y = first; y < end; y += 2) {
        for (int x = first; x < end; ++x) {
            const bool upper = !isDark(x, y);
            const bool lower = y + 1 < end && !isDark(x, y + 1);
            text += upper ? (lower ? QChar(0x2588) : QChar(0x2580)) : (lower ? QChar(0x2584) : QChar(' '));
        }
        text += QLatin1Char('\n');
    }
    return text;
}
