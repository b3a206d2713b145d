// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHostAddress>
#include <QSet>
#include <QString>
#include <QStringList>

// The remotes that the user has said yes to, by address. "Always" lasts: it
// is kept in the [Trusted] section of the receiver's settings file, beside
// the buttons. "Allow once" and "Refuse" last until the receiver stops.
class TrustList
{
  public:
    enum class Verdict { Trusted, Refused, Unknown };

    TrustList() = default;
    // Reads the [Trusted] section of the file, if there is one. Throws
    // TolvaneError when an entry there is no address.
    explicit TrustList(const QString &settingsPath);

    // From the command line: trusted while the receiver runs, not saved.
    void addGiven(const QHostAddress &address);

    Verdict verdict(const QHostAddress &address) const;
    // No address trusted for good, neither in the file nor on the command line.
    bool isEmpty() const { return saved.isEmpty() && given.isEmpty(); }
    // The lasting ones, in the order they were trusted.
    QStringList remotes() const;

    void allowOnce(const QHostAddress &address);
    // Both throw TolvaneError when the settings file cannot be written; the
    // list in force changes all the same.
    void allowAlways(const QHostAddress &address);
    void remove(const QString &addressText);
    void refuse(const QHostAddress &address);

    // "192.168.1.23": the form kept and shown, IPv4 for a mapped address.
    static QString key(const QHostAddress &address);

  private:
    void save() const;

    QString path;
    QStringList saved;
    QStringList given;
    QSet<QString> once;
    QSet<QString> refused;
};
