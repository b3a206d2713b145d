// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/PhonePairing.h"

#include "platform/TolvaneError.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

// No I, L or O: nothing to mistake for a digit on a phone's keyboard.
constexpr char codeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr int codeAlphabetSize = sizeof codeAlphabet - 1;

QByteArray systemRandomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    QRandomGenerator::system()->generate(bytes.begin(), bytes.end());
    return bytes;
}

QString hashOf(const QString &token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// Takes as long whatever the first difference, so that the time of a wrong
// try tells nothing about the secret.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char differ = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return differ == 0;
}

// What a person types may be in small letters, with a dash or blanks.
QByteArray plainCode(const QString &text)
{
    QByteArray code;
    for (const QChar c : text)
        if (c.isLetter())
            code += static_cast<char>(c.toUpper().toLatin1());
    return code;
}

} // namespace

PhonePairing::PhonePairing(const QString &path, QObject *parent)
    : QObject(parent)
    , path(path)
{
    QFile file(path);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw TolvaneError(QStringLiteral("%1 cannot be read: %2").arg(path, file.errorString()));
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(file.read(1 << 20), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            throw TolvaneError(
                QStringLiteral("%1 is not a list of paired phones; remove it to pair again").arg(path));
        for (const QJsonValue &value : document.object().value(QStringLiteral("phones")).toArray()) {
            const QJsonObject phone = value.toObject();
            const QString id = phone.value(QStringLiteral("tokenSha256")).toString();
            if (id.size() != 64)
                continue;
            list.append(
                {id, cleanName(phone.value(QStringLiteral("name")).toString()),
                 QDateTime::fromString(phone.value(QStringLiteral("paired")).toString(), Qt::ISODate)});
        }
    }
    renewTimer.setInterval(renewMilliseconds);
    connect(&renewTimer, &QTimer::timeout, this, &PhonePairing::renew);
    renew();
}

QString PhonePairing::code() const
{
    return shortCode.left(codeLetters / 2) + QLatin1Char('-') + shortCode.mid(codeLetters / 2);
}

void PhonePairing::renew()
{
    longSecret =
        QString::fromLatin1(systemRandomBytes(secretBytes)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    shortCode.clear();
    // Rejection sampling: every letter equally likely.
    while (shortCode.size() < codeLetters) {
        const auto byte = static_cast<unsigned char>(systemRandomBytes(1).at(0));
        if (byte < 256 - 256 % codeAlphabetSize)
            shortCode += QLatin1Char(codeAlphabet[byte % codeAlphabetSize]);
    }
    wrongTries = 0;
    renewTimer.start();
    emit secretChanged();
}

std::optional<QString> PhonePairing::trade(const QString &offered, const QString &name)
{
    const QByteArray asSent = offered.toLatin1();
    const bool right =
        (offered.size() == longSecret.size() && sameSecret(asSent, longSecret.toLatin1()))
        || (plainCode(offered).size() == codeLetters && sameSecret(plainCode(offered), shortCode.toLatin1()));
    if (!right) {
        if (++wrongTries >= wrongTriesAllowed) {
            emit tooManyWrongSecrets();
            renew();
        }
        return std::nullopt;
    }
    const QString token =
        QString::fromLatin1(systemRandomBytes(tokenBytes)
                                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // The oldest phone makes room: a list that only grows would be a way to
    // fill the settings file.
    if (list.size() >= maxPhones) {
        const QString oldest = list.first().id;
        list.removeFirst();
        emit phoneRemoved(oldest);
    }
    list.append({hashOf(token), cleanName(name), QDateTime::currentDateTimeUtc()});
    try {
        save();
    } catch (const TolvaneError &) {
        list.removeLast();
        throw;
    }
    renew();
    emit phonesChanged();
    return token;
}

std::optional<PairedPhone> PhonePairing::phoneOf(const QString &token) const
{
    if (token.isEmpty() || token.size() > 2 * tokenBytes)
        return std::nullopt;
    const QByteArray id = hashOf(token).toLatin1();
    for (const PairedPhone &phone : list)
        if (sameSecret(id, phone.id.toLatin1()))
            return phone;
    return std::nullopt;
}

void PhonePairing::remove(const QString &id)
{
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id != id)
            continue;
        list.removeAt(i);
        save();
        emit phoneRemoved(id);
        emit phonesChanged();
        return;
    }
}

void PhonePairing::save() const
{
    QJsonArray phones;
    for (const PairedPhone &phone : list)
        phones.append(QJsonObject{{QStringLiteral("tokenSha256"), phone.id},
                                  {QStringLiteral("name"), phone.name},
                                  {QStringLiteral("paired"), phone.paired.toString(Qt::ISODate)}});
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw TolvaneError(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("phones"), phones}}).toJson());
    if (!file.commit())
        throw TolvaneError(QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString()));
}

QString PhonePairing::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tolvane-receiver-phones.json");
}

QString PhonePairing::cleanName(const QString &name)
{
    QString clean;
    for (const QChar c : name.simplified()) {
        if (clean.size() >= nameLetters)
            break;
        if (c.isPrint() && !c.isSurrogate())
            clean += c;
    }
    return clean.isEmpty() ? QStringLiteral("Phone") : clean;
}
