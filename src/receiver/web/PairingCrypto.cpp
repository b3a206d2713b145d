// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/PairingCrypto.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QtEndian>

namespace {

// Each value has a label of its own, so that no one value can stand for another.
QByteArray labelled(const char *label, const QByteArray &rest)
{
    // The zero byte ends the label, so a label and its data cannot be read as a longer label with
    // less data.
    return QByteArray(label) + '\0' + rest;
}

} // namespace

// Qt takes the message first and the key second, the other way round from here.
QByteArray PairingCrypto::hmacSha256(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QByteArray PairingCrypto::hkdfSha256(const QByteArray &ikm, const QByteArray &salt, const QByteArray &info,
                                     int length)
{
    const QByteArray prk = hmacSha256(salt.isEmpty() ? QByteArray(macBytes, '\0') : salt, ikm);
    QByteArray okm;
    QByteArray block;
    // Each block is made from the one before, the info and a counter that starts at 1. A length of
    // 40 takes two rounds, 64 bytes cut to 40. The counter is a single byte, so length must not
    // pass 255 * 32 = 8160.
    for (int i = 1; okm.size() < length; ++i) {
        block = hmacSha256(prk, block + info + static_cast<char>(i));
        okm += block;
    }
    return okm.left(length);
}

// "abcd-efgh" and "ABCD EFGH" both become "ABCDEFGH", the form in which the code is kept. Anything
// that is not eight letters with only dashes and spaces between is taken as it stands, since the
// QR code's text depends on its capitals.
QByteArray PairingCrypto::secretBytes(const QString &secret)
{
    QByteArray letters;
    // Eight letters and up to four dashes or spaces fit in 12; a longer text is not a typed code.
    if (secret.size() > 12)
        return secret.toUtf8();
    for (const QChar c : secret) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            letters += static_cast<char>(c.toUpper().toLatin1());
        else if (c != QLatin1Char('-') && !c.isSpace())
            return secret.toUtf8();
    }
    return letters.size() == 8 ? letters : secret.toUtf8();
}

QByteArray PairingCrypto::pairProof(const QByteArray &secret, const QByteArray &challenge,
                                    const QByteArray &nonce)
{
    return hmacSha256(secret, labelled("tolvane pair 1", challenge + nonce));
}

QByteArray PairingCrypto::deviceKey(const QByteArray &secret, const QByteArray &challenge,
                                    const QByteArray &nonce)
{
    // The secret is the key material, while challenge and nonce are the salt, so pairing again
    // with the same secret still gives another key.
    return hkdfSha256(secret, challenge + nonce, "tolvane device key 1", keyBytes);
}

QByteArray PairingCrypto::helloMac(const QByteArray &key, const QByteArray &challenge)
{
    return hmacSha256(key, labelled("tolvane hello 1", challenge));
}

QByteArray PairingCrypto::pressMac(const QByteArray &key, const QByteArray &challenge, quint64 counter,
                                   const QByteArray &word)
{
    // Always eight bytes, highest first, whatever the machine: 258 ends in 01 02. The fixed width
    // keeps the counter from running into the word.
    QByteArray count(8, '\0');
    qToBigEndian(counter, count.data());
    return hmacSha256(key, labelled("tolvane press 1", challenge + count + word));
}

// Differences are gathered over the whole length instead of returning at the first one. Only
// unequal lengths return early, and they tell nothing about the content.
bool PairingCrypto::same(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return differ == 0;
}

QByteArray PairingCrypto::randomBytes(int count)
{
    // May start uninitialized because generate() writes every byte, from the system's own
    // generator.
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}
