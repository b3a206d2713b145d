// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/web/CodeGuessLimit.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

// A phone that may press the buttons: the page on it and this receiver
// each keep the device key they both made at pairing; it is never sent.
struct PairedPhone
{
    QString id; // random, names the phone, opens nothing
    QByteArray key;
    QString name;
    QDateTime paired;
    QDateTime lastUsed;
};

// The phones paired with this receiver and the one-time secret that pairs
// the next: a long one for the QR code and a short code in letters for
// typing, both made anew after each pairing and every few minutes, never
// for a wrong try. Kept in a file of the receiver's settings folder that
// only its user may read.
class PhonePairing : public QObject
{
    Q_OBJECT

  public:
    static constexpr int renewMilliseconds = 5 * 60 * 1000;
    static constexpr int secretBytes = 20;
    static constexpr int idBytes = 16;
    static constexpr int codeLetters = 8;
    static constexpr int nameLetters = 40;
    static constexpr int maxPhones = 32;

    enum class Outcome { Paired, Wrong, Wait, CannotKeep };
    struct Result
    {
        Outcome outcome = Outcome::Wrong;
        PairedPhone phone;
        qint64 waitMilliseconds = 0;
        QString problem;
    };

    // Reads the phones kept at path; a missing file is no phone. A file
    // that cannot be read lets no phone in and pairs none (problem() says
    // why), but never stops the receiver.
    explicit PhonePairing(const QString &path, QObject *parent = nullptr);

    // What the QR code carries, and the same for typing ("KXMT-RWPA").
    QString secret() const { return longSecret; }
    QString code() const;

    // Pairs the phone whose page proved that it knows the secret or the
    // code in force, for this connection's challenge and the page's nonce.
    Result pair(const QHostAddress &from, const QByteArray &challenge, const QByteArray &nonce,
                const QByteArray &proof, const QString &name);
    std::optional<PairedPhone> phoneOf(const QString &id) const;
    const QList<PairedPhone> &phones() const { return list; }
    // A paired phone connected now; kept for the window's list.
    void markUsed(const QString &id);
    // Unpairs it; its pages are cut off at once (phoneRemoved). Throws
    // TolvaneError when the file cannot be written: the phone stays.
    void remove(const QString &id);
    // A new secret now, the old one no longer pairs.
    void renew();

    // What is wrong with the phones file now, or nothing.
    QString problem() const { return fileProblem; }
    // Phones paired by an earlier version (a token, no key), taken out at start.
    int oldPhonesRemoved() const { return oldRemoved; }

    // The file where the phones are kept, beside the buttons' settings.
    static QString defaultPath();
    // What a page may call itself: printable, short, never empty.
    static QString cleanName(const QString &name);

  signals:
    void secretChanged();
    void phonesChanged();
    void phoneRemoved(const QString &id);
    void problemChanged();

  private:
    void load();
    // Throws TolvaneError; the file on disk is then the one before.
    void save() const;
    void setProblem(const QString &text);

    QString path;
    QList<PairedPhone> list;
    QString longSecret;
    QString shortCode;
    QString fileProblem;
    bool unreadable = false;
    int oldRemoved = 0;
    CodeGuessLimit guesses;
    QElapsedTimer clock;
    QTimer renewTimer;
};
