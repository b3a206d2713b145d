// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/PhonePairing.h"

#include "platform/TolvaneError.h"
#include "receiver/core/replaceFile.h"
#include "receiver/web/PairingCrypto.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// No I, L or O: nothing to mistake for a digit on a phone's keyboard.
constexpr char codeAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
// Less the string's closing zero: 23 letters.
constexpr int codeAlphabetSize = sizeof codeAlphabet - 1;
// load() reads no more than this 1 MiB, so a huge file cannot fill the memory; one cut short in
// its JSON is reported as not a list.
constexpr qint64 maxFileBytes = 1 << 20;

// The URL alphabet without padding; load() must decode the keys with the same alphabet.
QString base64(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace

// The clock starts first because pair() times the guesses by it. renew() makes the first secrets
// and starts the timer, so there is a secret to pair with from the start, even when the file could
// not be read.
PhonePairing::PhonePairing(const QString &path, QObject *parent)
    : QObject(parent)
    , path(path)
{
    clock.start();
    load();
    renewTimer.setInterval(renewMilliseconds);
    connect(&renewTimer, &QTimer::timeout, this, &PhonePairing::renew);
    renew();
}

void PhonePairing::load()
{
    const QFileInfo info(path);
    // A missing file is simply an empty list. A link that leads nowhere also does not exist, but
    // it goes on to be reported below.
    if (!info.exists() && !info.isSymLink())
        return;
    // Taken as unreadable until it has been parsed: each early return leaves this set, and pair()
    // then refuses instead of writing over a file whose phones are not known.
    unreadable = true;
    // A FIFO or a device would hold the start up, or never end.
    if (!info.isFile()) {
        setProblem(QStringLiteral("%1 is not a regular file: no phone is let in or paired until it is "
                                  "replaced")
                       .arg(path));
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setProblem(QStringLiteral("%1 cannot be read: %2; no phone is let in or paired until it can")
                       .arg(path, file.errorString()));
        return;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.read(maxFileBytes), &error);
    // Closed before a rewrite below: Windows replaces no file that is open.
    file.close();
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        setProblem(QStringLiteral("%1 is not a list of paired phones; remove it to pair again").arg(path));
        return;
    }
    unreadable = false;
    // An object without "phones" gives an empty array, thus no phones and no problem.
    for (const QJsonValue &value : document.object().value(QStringLiteral("phones")).toArray()) {
        const QJsonObject phone = value.toObject();
        const QByteArray key = QByteArray::fromBase64(
            phone.value(QStringLiteral("key")).toString().toLatin1(), QByteArray::Base64UrlEncoding);
        const QString id = phone.value(QStringLiteral("id")).toString();
        // The id is written in hex, two digits for each byte. An entry that does not fit is
        // skipped alone, and the next save leaves it out of the file.
        if (key.size() != PairingCrypto::keyBytes || id.size() != 2 * idBytes) {
            // A phone paired by an earlier version kept a token that anyone
            // listening could have seen: it must pair again.
            if (phone.contains(QStringLiteral("tokenSha256")))
                ++oldRemoved;
            continue;
        }
        list.append(
            {id, key, cleanName(phone.value(QStringLiteral("name")).toString()),
             QDateTime::fromString(phone.value(QStringLiteral("paired")).toString(), Qt::ISODate),
             QDateTime::fromString(phone.value(QStringLiteral("lastUsed")).toString(), Qt::ISODateWithMs)});
    }
    // Written only when old phones were dropped, so an ordinary start leaves the file alone. If it
    // fails, they stay in the file and are counted again at the next start.
    if (oldRemoved > 0) {
        try {
            save();
        } catch (const TolvaneError &failure) {
            setProblem(failure.description());
        }
    }
}

// Shown in two halves for easier reading, ABCDEFGH as ABCD-EFGH; PairingCrypto::secretBytes()
// takes the dash out again.
QString PhonePairing::code() const
{
    return shortCode.left(codeLetters / 2) + QLatin1Char('-') + shortCode.mid(codeLetters / 2);
}

// Both secrets change together, so that the QR code and the typed code shown belong to the same
// moment.
void PhonePairing::renew()
{
    longSecret = base64(PairingCrypto::randomBytes(secretBytes));
    shortCode.clear();
    // Rejection sampling: every letter equally likely.
    while (shortCode.size() < codeLetters) {
        const auto byte = static_cast<unsigned char>(PairingCrypto::randomBytes(1).at(0));
        // 256 % 23 is 3, so bytes 253 to 255 are drawn again; otherwise the first three letters
        // would come up more often. Byte 25 gives 25 % 23 = 2, the letter C.
        if (byte < 256 - 256 % codeAlphabetSize)
            shortCode += QLatin1Char(codeAlphabet[byte % codeAlphabetSize]);
    }
    // Starts the interval afresh, so a secret renewed by a pairing also lasts its full time.
    renewTimer.start();
    emit secretChanged();
}

// Tries the long secret, then the typed code under the guess limit, and on a match keeps the new
// phone. The list, the file and the secrets change only on success; Paired is the only outcome
// that carries a phone.
PhonePairing::Result PhonePairing::pair(const QHostAddress &from, const QByteArray &challenge,
                                        const QByteArray &nonce, const QByteArray &proof, const QString &name)
{
    Result result;
    QByteArray secret = longSecret.toLatin1();
    // The QR code's 160 bits cannot be guessed: it is always checked.
    bool right = PairingCrypto::same(proof, PairingCrypto::pairProof(secret, challenge, nonce));
    if (!right) {
        const qint64 now = clock.elapsed();
        // Asked before the code is compared: during the wait even a right code is answered with
        // Wait, and the try is not counted as wrong.
        result.waitMilliseconds = guesses.waitFor(from, now);
        if (result.waitMilliseconds > 0) {
            result.outcome = Outcome::Wait;
            return result;
        }
        secret = shortCode.toLatin1();
        right = PairingCrypto::same(proof, PairingCrypto::pairProof(secret, challenge, nonce));
        if (!right) {
            guesses.wrong(from, now);
            result.outcome = Outcome::Wrong;
            return result;
        }
    }
    guesses.right(from);
    // The proof was right, but a save now would replace phones that could not be read.
    if (unreadable) {
        result.outcome = Outcome::CannotKeep;
        result.problem = fileProblem;
        return result;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The key comes from whichever secret matched, the one the page holds as well; it is not sent,
    // so deriving it from the other would leave the two sides with different keys.
    const PairedPhone phone{QString::fromLatin1(PairingCrypto::randomBytes(idBytes).toHex()),
                            PairingCrypto::deviceKey(secret, challenge, nonce), cleanName(name), now, now};
    // The oldest phone makes room: a list that only grows would be a way to
    // fill the settings file.
    const QList<PairedPhone> before = list;
    if (list.size() >= maxPhones)
        list.removeFirst();
    list.append(phone);
    try {
        // Saved before any signal is sent. On failure the list goes back to what the file holds,
        // and the secret is not renewed, so the same code can be used again.
        save();
    } catch (const TolvaneError &failure) {
        list = before;
        setProblem(failure.description());
        result.outcome = Outcome::CannotKeep;
        result.problem = failure.description();
        return result;
    }
    setProblem(QString());
    // Said only now that the file has the new list; the phone taken out is the first of the list
    // as it was before.
    if (before.size() >= maxPhones)
        emit phoneRemoved(before.first().id);
    // A secret pairs one phone: the next needs the new one.
    renew();
    emit phonesChanged();
    result.outcome = Outcome::Paired;
    result.phone = phone;
    return result;
}

// Returns a copy, which stays as it is when the list changes later.
std::optional<PairedPhone> PhonePairing::phoneOf(const QString &id) const
{
    for (const PairedPhone &phone : list)
        if (phone.id == id)
            return phone;
    return std::nullopt;
}

// An unknown id changes nothing. Unlike remove(), a failed save is not thrown but kept as the
// problem.
void PhonePairing::markUsed(const QString &id)
{
    for (PairedPhone &phone : list) {
        if (phone.id != id)
            continue;
        // Put back if the save fails, so that memory and file agree.
        const QDateTime before = phone.lastUsed;
        phone.lastUsed = QDateTime::currentDateTimeUtc();
        try {
            save();
            setProblem(QString());
        } catch (const TolvaneError &failure) {
            // The phone still steers; only its last use is not kept.
            phone.lastUsed = before;
            setProblem(failure.description());
        }
        emit phonesChanged();
        return;
    }
}

// An unknown id does nothing and sends no signal. A failed save is both kept as the problem and
// thrown on to the caller, with the phone still paired.
void PhonePairing::remove(const QString &which)
{
    // A copy: the caller's may be the very entry taken out below.
    const QString id = which;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list.at(i).id != id)
            continue;
        const PairedPhone removed = list.takeAt(i);
        try {
            save();
        } catch (const TolvaneError &failure) {
            // Back at its old place: pair() takes the first entry for the oldest, so the order
            // must hold.
            list.insert(i, removed);
            setProblem(failure.description());
            throw;
        }
        setProblem(QString());
        // Sent after the save, so no listener lets go of a phone that is still in the file.
        emit phoneRemoved(id);
        emit phonesChanged();
        return;
    }
}

// Writes the whole list each time and throws when it cannot; each caller then restores its own
// change. load() reads the same names and date formats: whole seconds for paired, milliseconds for
// lastUsed.
void PhonePairing::save() const
{
    QJsonArray phones;
    for (const PairedPhone &phone : list)
        phones.append(QJsonObject{{QStringLiteral("id"), phone.id},
                                  {QStringLiteral("key"), base64(phone.key)},
                                  {QStringLiteral("name"), phone.name},
                                  {QStringLiteral("paired"), phone.paired.toString(Qt::ISODate)},
                                  {QStringLiteral("lastUsed"), phone.lastUsed.toString(Qt::ISODateWithMs)}});
    const QByteArray text = QJsonDocument(QJsonObject{{QStringLiteral("phones"), phones}}).toJson();
    // Put in place whole, or not at all: the file before stays.
    replaceFile(path, text, QStringLiteral("the paired phones"), true);
}

// The same text again sends no signal, so a save that fails in the same way at each use is
// reported once. An empty text clears the problem.
void PhonePairing::setProblem(const QString &text)
{
    if (text == fileProblem)
        return;
    fileProblem = text;
    emit problemChanged();
}

QString PhonePairing::defaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/tolvane-receiver-phones.json");
}

// Used for names from pages and from the file alike. Runs of blanks and line breaks become one
// space, then unprintable characters and surrogates are dropped, which takes out emoji: a name of
// nothing else becomes "Phone". Only characters that are kept count towards nameLetters.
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
