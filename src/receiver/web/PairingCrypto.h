// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// What the page and the receiver compute alike, so that neither the pairing
// secret nor the device key ever crosses the network: HMAC-SHA256 and
// HKDF-SHA256, and the four values made from them. The page's remote.js
// makes the same bytes with the same labels.
class PairingCrypto
{
  public:
    static constexpr int challengeBytes = 32;
    static constexpr int nonceBytes = 32;
    static constexpr int keyBytes = 32;
    static constexpr int macBytes = 32;

    static QByteArray hmacSha256(const QByteArray &key, const QByteArray &message);
    // RFC 5869: extract with the salt, then expand to length bytes.
    static QByteArray hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info,
                                 int length);

    // The secret as the page holds it: the QR code's text as it is, or the
    // typed code's letters in capitals.
    static QByteArray secretBytes(const QString &secret);
    // Proves the page knows the secret, bound to this connection's
    // challenge and the page's own nonce.
    static QByteArray pairProof(const QByteArray &secret, const QByteArray &challenge,
                                const QByteArray &nonce);
    // The device key both sides keep after pairing.
    static QByteArray deviceKey(const QByteArray &secret, const QByteArray &challenge,
                                const QByteArray &nonce);
    // Proves the page holds the key, for this connection alone.
    static QByteArray helloMac(const QByteArray &key, const QByteArray &challenge);
    // One press: the connection's challenge, its counter and its word.
    static QByteArray pressMac(const QByteArray &key, const QByteArray &challenge, quint64 counter,
                               const QByteArray &word);

    // Takes as long whatever the first difference.
    static bool same(const QByteArray &a, const QByteArray &b);
    static QByteArray randomBytes(int count);
};
