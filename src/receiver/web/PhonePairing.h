// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// A phone that may press the buttons: the page on it keeps a device token,
// and only the token's SHA-256 is kept here.
struct PairedPhone
{
    QString id; // the token's SHA-256, in hex: names the phone, opens nothing
    QString name;
    QDateTime paired;
};

// The phones paired with this receiver and the one-time secret that pairs
// the next: a long one for the QR code and a short code in letters for
// typing, both made anew after each use, after a few wrong tries and every
// few minutes. Kept in a file of the receiver's settings folder.
class PhonePairing : public QObject
{
    Q_OBJECT

  public:
    static constexpr int renewMilliseconds = 5 * 60 * 1000;
    // Wrong secrets tried before the secret is made anew.
    static constexpr int wrongTriesAllowed = 5;
    static constexpr int tokenBytes = 32;
    static constexpr int secretBytes = 20;
    static constexpr int codeLetters = 8;
    static constexpr int nameLetters = 40;
    static constexpr int maxPhones = 32;

    // Reads the phones kept at path; a missing file is no phone. Throws
    // TolvaneError when the file is there but cannot be read.
    explicit PhonePairing(const QString &path, QObject *parent = nullptr);

    // What the QR code carries, and the same for typing ("KXMT-RWPA").
    QString secret() const { return longSecret; }
    QString code() const;

    // Trades a secret or code for a new device token, pairing a phone of
    // that name; nullopt when the secret is not the one in force. Throws
    // TolvaneError when the phone cannot be kept.
    std::optional<QString> trade(const QString &offered, const QString &name);
    // The phone that holds this token, if it is paired.
    std::optional<PairedPhone> phoneOf(const QString &token) const;
    const QList<PairedPhone> &phones() const { return list; }
    // Unpairs it; its pages are cut off at once (phoneRemoved).
    void remove(const QString &id);
    // A new secret now, the old one no longer pairs.
    void renew();

    // The file where the phones are kept, beside the buttons' settings.
    static QString defaultPath();
    // What a page may call itself: printable, short, never empty.
    static QString cleanName(const QString &name);

  signals:
    void secretChanged();
    void phonesChanged();
    void phoneRemoved(const QString &id);
    // A wrong secret was offered often enough that it was made anew.
    void tooManyWrongSecrets();

  private:
    void save() const;

    QString path;
    QList<PairedPhone> list;
    QString longSecret;
    QString shortCode;
    int wrongTries = 0;
    QTimer renewTimer;
};
