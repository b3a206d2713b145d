// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/web/PairingCrypto.h"
#include "receiver/web/PhonePairing.h"

// What a phone's page does with the QR code's secret, without the network:
// the window's tests pair phones this way.
inline bool pairedWithTheQrCode(PhonePairing &pairing, const QString &name)
{
    const QByteArray challenge = PairingCrypto::randomBytes(PairingCrypto::challengeBytes);
    const QByteArray nonce = PairingCrypto::randomBytes(PairingCrypto::nonceBytes);
    const QByteArray proof = PairingCrypto::pairProof(pairing.secret().toLatin1(), challenge, nonce);
    return pairing.pair(QHostAddress::LocalHost, challenge, nonce, proof, name).outcome
           == PhonePairing::Outcome::Paired;
}
