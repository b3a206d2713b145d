// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ButtonAction.h"
#include "receiver/core/Receiver.h"
#include "receiver/core/keyNames.h"
#include "receiver/web/HttpRequest.h"
#include "receiver/web/PairingCrypto.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/WebRemote.h"
#include "support/core/FakeKeyMaker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <memory>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {

// URL-safe base64 without padding, the form in which nonces, proofs, MACs and keys travel and are
// kept: 32 bytes become 43 characters, with no = at the end.
QByteArray b64(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Characters outside the alphabet are skipped rather than reported, and an empty or missing text
// gives empty bytes. The tests rely on the latter when they check that a challenge came at all.
QByteArray unb64(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64UrlEncoding);
}

// QJsonObject writes its keys in sorted order, so a press built this way would begin with mac.
// Where the order of the page matters, press() fills in pageSpelling instead.
QByteArray compact(const QJsonObject &message)
{
    return QJsonDocument(message).toJson(QJsonDocument::Compact);
}

// What a page keeps after pairing.
struct Device
{
    // Given by the receiver in its answer to a pairing, and empty when the pairing was refused;
    // that is how the tests tell the two apart.
    QString id;
    // Worked out by the page itself and not sent. pair() fills it in even when the receiver
    // refused, so a key here does not prove a pairing.
    QByteArray key;
};

} // namespace

// A page's WebSocket written by hand on a plain TCP socket, so that it can
// come from any loopback address, send frames unmasked and record every
// frame it sent, to replay them elsewhere.
class RawPage : public QObject
{
  public:
    // Only starts the connection: the server runs in the same thread, so nothing moves until a
    // wait runs the event loop. An empty host or origin stands for the receiver's own address and
    // port, which is what a true page would send.
    RawPage(quint16 port, const QHostAddress &from = QHostAddress::LocalHost, const QByteArray &host = {},
            const QByteArray &origin = {})
    {
        connect(&socket, &QTcpSocket::readyRead, this, [this]() { read(); });
        if (!socket.bind(from))
            qWarning("cannot bind %s", qPrintable(from.toString()));
        socket.connectToHost(QHostAddress::LocalHost, port);
        const QByteArray own = "127.0.0.1:" + QByteArray::number(port);
        // The Sec-WebSocket-Key can be the same for each page, because read() looks at the status
        // line alone and does not check the accept value that answers it.
        head = "GET /ws HTTP/1.1\r\nHost: " + (host.isEmpty() ? own : host)
               + "\r\nOrigin: " + (origin.isEmpty() ? "http://" + own : origin)
               + "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n"
                 "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n";
        // The request is sent from the signal, since the constructor returns before the socket is
        // connected.
        connect(&socket, &QTcpSocket::connected, this, [this]() { socket.write(head); });
    }

    // Waiting for the close as well lets a refusal end the wait at once instead of after five
    // seconds. A page that was upgraded and then closed still counts as upgraded.
    bool upgraded()
    {
        return QTest::qWaitFor([this]() { return isUpgraded || closed(); }, 5000) && isUpgraded;
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    bool waitClosed()
    {
        return QTest::qWaitFor([this]() { return closed(); }, 15000);
    }

    // The next message from the receiver, or an empty one when none comes.
    QJsonObject next()
    {
        (void)QTest::qWaitFor([this]() { return !messages.isEmpty() || closed(); }, 5000);
        // The queue is looked at before the state of the socket, so the reason for a refusal can
        // still be read after the receiver has closed. An empty object yields empty strings in the
        // callers' chained lookups, so a missing answer fails their comparison.
        return messages.isEmpty() ? QJsonObject() : messages.takeFirst();
    }
    // The receiver's first message is its challenge, so this has to come before any other use of
    // next() on a page, or that message is taken for an answer. It is kept after the first call,
    // because the proof, the hello and each press of this connection are computed over it.
    QByteArray challenge()
    {
        if (challengeBytes.isEmpty())
            challengeBytes = unb64(next().value(QLatin1String("challenge")).toString());
        return challengeBytes;
    }

    // Writes one text frame as a browser would, or without the mask when a test wants a frame that
    // the protocol forbids to clients. The length has only the 7-bit and 16-bit forms here, so a
    // text must stay below 65536 bytes.
    void send(const QByteArray &text, bool masked = true)
    {
        QByteArray frame;
        // The final-fragment bit together with opcode 1, text: the message is whole in this one
        // frame.
        frame += char(0x81);
        const char maskBit = masked ? char(0x80) : char(0);
        // Up to 125 the length fits beside the mask bit. Above that, 126 announces two bytes of
        // length, high byte first: 300 is written as 126, 1, 44.
        if (text.size() < 126) {
            frame += char(maskBit | char(text.size()));
        } else {
            frame += char(maskBit | 126);
            frame += char(text.size() >> 8);
            frame += char(text.size() & 0xff);
        }
        QByteArray payload = text;
        // The four bytes of the mask go ahead of the payload, and byte i is combined with mask
        // byte i % 4. The receiver undoes it with the same XOR.
        if (masked) {
            const quint32 mask = QRandomGenerator::global()->generate();
            QByteArray key(4, '\0');
            qToBigEndian(mask, key.data());
            frame += key;
            for (qsizetype i = 0; i < payload.size(); ++i)
                payload[i] = char(payload[i] ^ key[i % 4]);
        }
        // The text is recorded before masking, so that it can be searched for secrets, and sent
        // again through another page under a fresh mask.
        sent << text;
        socket.write(frame + payload);
    }
    void send(const QJsonObject &message) { send(compact(message)); }

    // Pairs as the page does: a fresh nonce and a proof that the secret is known go out, the
    // secret itself does not. The device key comes from the same secret, challenge and nonce, so
    // both ends reach it without sending it.
    Device pair(const QByteArray &secret, const QString &name = QStringLiteral("Test phone"))
    {
        const QByteArray nonce = PairingCrypto::randomBytes(PairingCrypto::nonceBytes);
        // Calling challenge() here, before the send, takes the receiver's first message off the
        // queue; the next one is then the answer to the pairing.
        const QByteArray proof = PairingCrypto::pairProof(secret, challenge(), nonce);
        send(QJsonObject{{"pair", QJsonObject{{"nonce", QString::fromLatin1(b64(nonce))},
                                              {"proof", QString::fromLatin1(b64(proof))}}},
                         {"name", name}});
        // Kept so that a caller can read why a pairing was refused, as the returned Device only
        // shows an empty id.
        last = next();
        return Device{last.value(QLatin1String("paired")).toObject().value(QLatin1String("id")).toString(),
                      PairingCrypto::deviceKey(secret, challenge(), nonce)};
    }
    // Proves an earlier pairing on a new connection with a MAC over this connection's challenge.
    // The answer holds either ready, with the phone's name, or unpaired, with the reason.
    QJsonObject hello(const Device &device)
    {
        send(QJsonObject{{"hello", QJsonObject{{"id", device.id},
                                               {"mac", QString::fromLatin1(b64(PairingCrypto::helloMac(
                                                           device.key, challenge())))}}}});
        return next();
    }
    // A word of the presenter's console, signed as a press is.
    void console(const Device &device, quint64 n, const QByteArray &word, const QByteArray &key = {})
    {
        // A key given here replaces the device's own in the signature only, for a message that is
        // right in all but its MAC. The id is not sent: the connection was tied to its phone by
        // pair() or hello().
        const QByteArray mac =
            PairingCrypto::pressMac(key.isEmpty() ? device.key : key, challenge(), n, word);
        send(QJsonObject{{"console", QString::fromLatin1(word)},
                         {"n", static_cast<double>(n)},
                         {"mac", QString::fromLatin1(b64(mac))}});
    }
    // A press as the page's JSON.stringify writes it, its keys in its order.
    void press(const Device &device, quint64 n, const QByteArray &word, const QByteArray &challengeUsed = {})
    {
        // Word and counter are both signed and both sent in clear, so the receiver can compute the
        // same MAC from what it reads. Another challenge in challengeUsed gives the MAC that the
        // press would have had on another connection.
        const QByteArray mac = PairingCrypto::pressMac(
            device.key, challengeUsed.isEmpty() ? challenge() : challengeUsed, n, word);
        send(spelt(QByteArray(pageSpelling), word, QByteArray::number(n), b64(mac)));
    }
    // The text is built by hand and not from a QJsonObject, which would sort the keys. The
    // receiver treats this exact spelling differently from other JSON, so both ways need to be
    // reachable from the tests.
    static constexpr char pageSpelling[] = "{\"press\":\"%w\",\"n\":%n,\"mac\":\"%m\"}";
    // Fills a template: command2 and 2 give {"press":"command2","n":2,"mac":"..."}. A placeholder
    // that is absent is simply not replaced, which lets a row write its own word or counter while
    // the MAC is still filled in.
    static QByteArray spelt(QByteArray text, const QByteArray &word, const QByteArray &n,
                            const QByteArray &mac)
    {
        return text.replace("%w", word).replace("%n", n).replace("%m", mac);
    }

    // In the order sent. After pair(), entry 0 is the pairing message and entry 1 the first press.
    QList<QByteArray> sent;
    QJsonObject last;

  private:
    // TCP does not keep messages apart: one read may bring the HTTP answer together with the first
    // frames, or half a frame. Whatever is complete is taken off the front of the buffer, and the
    // rest waits for the next readyRead.
    void read()
    {
        buffer += socket.readAll();
        if (!isUpgraded) {
            // Until the blank line has come the head is incomplete and stays in the buffer. Its
            // four bytes are removed with it, so that frames start at position 0.
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            isUpgraded = buffer.startsWith("HTTP/1.1 101");
            buffer.remove(0, end + 4);
        }
        // Two bytes are the shortest frame header. Frames from a server carry no mask, so the
        // payload follows the length directly.
        while (buffer.size() >= 2) {
            const int opcode = buffer.at(0) & 0x0f;
            qsizetype length = buffer.at(1) & 0x7f;
            qsizetype at = 2;
            // The bytes 126, 0, 200 mean a length of 200 with the payload starting at 4. Without
            // the quint8 casts a byte above 127 could count as negative where char is signed.
            if (length == 126) {
                if (buffer.size() < 4)
                    return;
                length = (quint8(buffer.at(2)) << 8) | quint8(buffer.at(3));
                at = 4;
            }
            // The header is read again from the start when more bytes arrive, as nothing has been
            // removed yet.
            if (buffer.size() < at + length)
                return;
            // Frames of other kinds, pings and closes among them, are dropped without an answer. A
            // close is noticed by the state of the socket instead.
            if (opcode == 1)
                messages << QJsonDocument::fromJson(buffer.mid(at, length)).object();
            buffer.remove(0, at + length);
        }
    }

    QTcpSocket socket;
    QByteArray head;
    QByteArray buffer;
    QByteArray challengeBytes;
    // Read but not yet taken by next().
    QList<QJsonObject> messages;
    // Switches read() from the HTTP head to frames, and stays set after the connection has closed.
    bool isUpgraded = false;
};

// The browser remote in this process, the real receiver core and a fake key
// maker behind it, and real WebSockets in front of it on loopback, speaking
// as the page does.
class tst_webRemote : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void hmacIsRfc4231s_data();
    void hmacIsRfc4231s();
    void hkdfIsRfc5869s_data();
    void hkdfIsRfc5869s();
    void theProtocolsValuesAreThePagesToo();
    void aPairedPagePressesThroughTheReceiver();
    void theCodeForTypingPairsToo_data();
    void theCodeForTypingPairsToo();
    void thePhonesFileHoldsTheKeyAloneForItsUserAlone();
    void aKeyStillWorksAfterARestart();
    void aRecordedExchangeReplayedPressesNothing_data();
    void aRecordedExchangeReplayedPressesNothing();
    void aPressThatIsNotNewMakesNothingAndIsLoggedOnce_data();
    void aPressThatIsNotNewMakesNothingAndIsLoggedOnce();
    void aPressIsReadTheSameHoweverItIsSpelt_data();
    void aPressIsReadTheSameHoweverItIsSpelt();
    void aMacHoldsOnlyForItsWordAndCounter_data();
    void aMacHoldsOnlyForItsWordAndCounter();
    void aPageWithAWrongKeyIsRefused();
    void nothingPressesWithout_data();
    void nothingPressesWithout();
    void aForeignOriginIsRefused_data();
    void aForeignOriginIsRefused();
    void theHostIsThisComputersAddressInPlainForm_data();
    void theHostIsThisComputersAddressInPlainForm();
    void anUnmaskedFrameCloses();
    void aRemovedPhoneIsCutOffAtOnce();
    void wrongCodesRenewNothingAndWaitLongerEachTime();
    void codeGuessesFromEveryAddressTogetherAreLimited();
    void aPhonePairedByAnEarlierVersionIsAskedToPairAgain();
    void aPageThatIsNotPairedAsksForTheCode();
    void pressesOverTheRateAreDroppedAndLoggedOnce();
    void aLargeMessageCloses();
    void strangersHoldingConnectionsKeepNoPairedPhoneOut();
    void theOldestStrangerFromOneAddressMakesRoom();
    void aLargeHeadIsRefused();
    void thePageHasTheTwelveButtonsInOrder();
    void thePageServesItsScriptsAndNothingElse();
    void theAllowListAppliesToTheWebPort();
    void aPhonesFileThatIsNotARegularFileIsNotRead();
    void anUnreadablePhonesFileStopsNothing();
    void aPairingOnAFullDiskKeepsTheFileBefore();
    void thePointersWordsAreSignedAsPresses_data();
    void thePointersWordsAreSignedAsPresses();
    void anUnpairedPageHasNoConsole();
    void thePagesInFrontAreCounted();
    void aFloodOfPointsIsCut();

  private:
    void start(const AllowList &allowed = AllowList::localNetworks(), const QString &phonesPath = QString());
    void stop();
    // Sends the bytes as they are, so a request may be malformed or incomplete, and gives back all
    // that the server answered.
    QByteArray get(const QByteArray &request);
    QStringList madeTexts() const;
    qsizetype logged(const QString &part) const;
    void onlyAPairedPagesPressIsMade();
    QString phonesPath() const { return folder.filePath(QStringLiteral("phones.json")); }

    // One folder serves all the tests of the run, which is why init() has to remove the phones
    // file left by the test before.
    QTemporaryDir folder;
    FakeKeyMaker keys;
    QStringList logLines;
    // These three depend on one another: web uses pairing and calls receiver, and receiver uses
    // keys. Members are destroyed in reverse order, so the declarations must stay in this one.
    std::unique_ptr<Receiver> receiver;
    std::unique_ptr<PhonePairing> pairing;
    std::unique_ptr<WebRemote> web;
    // Zero only until the first start(); after that, the port of the browser remote.
    quint16 port = 0;
};

// Runs before each test function and before each row of its data, so every one begins with no
// paired phone, no made key and an empty log.
void tst_webRemote::init()
{
    // Assigned and not replaced, so the object that start() hands to the receiver is still the
    // member the tests look at.
    keys = FakeKeyMaker();
    logLines.clear();
    QFile::remove(phonesPath());
    // A new test takes any free port, while a stop() and start() within a test leaves the number
    // alone, so the remote comes back where it was.
    port = 0;
    start();
}

// Called after a failed test too, so no listening socket is carried into the next one.
void tst_webRemote::cleanup()
{
    stop();
}

// Builds the chain that a press goes through: web checks it, its callback passes the row to the
// receiver, and the receiver has the fake key maker record it. Tests call stop() first when they
// start again with another allow list or phones file.
void tst_webRemote::start(const AllowList &allowed, const QString &path)
{
    ReceiverOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    // Peer and text become one line, two spaces between, so logged() finds a part of either.
    const auto logLine = [this](const QString &peer, const QString &text) {
        logLines << peer + QLatin1String("  ") + text;
    };
    // Comes before the web remote, whose callback uses it for each press.
    receiver = std::make_unique<Receiver>(options, defaultButtonActions(), keys, logLine);
    receiver->listen();
    pairing = std::make_unique<PhonePairing>(path.isEmpty() ? phonesPath() : path);
    web = std::make_unique<WebRemote>(
        QHostAddress::LocalHost, port, allowed, *pairing,
        [this](const QString &source, std::size_t row) { receiver->press(source, row); }, logLine);
    web->listen();
    // Port 0 asks for any free port, so the real number is known only after listen().
    port = web->port();
}

void tst_webRemote::stop()
{
    // The user goes before what it uses: the web remote holds the pairing by reference and calls
    // the receiver.
    web.reset();
    pairing.reset();
    receiver.reset();
}

// Relies on the server closing the connection after its answer. An empty result means that no
// connection was seen or that it closed without a word; the words (still open) in front make a
// startsWith() check fail and show why.
QByteArray tst_webRemote::get(const QByteArray &request)
{
    // The server runs in this thread: wait through the event loop.
    QTcpSocket socket;
    QByteArray answer;
    connect(&socket, &QTcpSocket::readyRead, this, [&]() { answer += socket.readAll(); });
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&]() { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return QByteArray();
    socket.write(request);
    if (!QTest::qWaitFor([&]() { return socket.state() == QAbstractSocket::UnconnectedState; }, 5000))
        return QByteArray("(still open) ") + answer;
    return answer;
}

// One text for each thing made, in order: a key as PgDown, a window action as "window" and its
// number. Comparing the whole list also catches keys that should not be there.
QStringList tst_webRemote::madeTexts() const
{
    QStringList texts;
    for (const FakeKeyMaker::Made &made : keys.made)
        texts << (made.isKey ? keyStrokeText(made.stroke)
                             : QStringLiteral("window %1").arg(static_cast<int>(made.window)));
    return texts;
}

// Counts lines and not occurrences, for the tests where something may be logged only once however
// often it happens.
qsizetype tst_webRemote::logged(const QString &part) const
{
    return std::count_if(logLines.begin(), logLines.end(),
                         [&part](const QString &line) { return line.contains(part); });
}

// A press from a page paired now, after whatever was tried before it: when
// that is the only key made, nothing before it made one.
void tst_webRemote::onlyAPairedPagesPressIsMade()
{
    // Needs a list of made keys that is empty or was cleared, since it expects PgUp and nothing
    // else. A failed check returns from this function only, so it belongs at the end of a test.
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    QVERIFY2(!device.id.isEmpty(), compact(page.last).constData());
    page.press(device, 1, "command2");
    QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
}

// RFC 4231's test cases for HMAC-SHA-256 (5, a truncated one, left out).
void tst_webRemote::hmacIsRfc4231s_data()
{
    // Key and data are raw bytes; the MAC is in small hexadecimal letters, as toHex() writes it.
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("mac");
    QTest::newRow("4.2 test case 1")
        << QByteArray(20, '\x0b') << QByteArray("Hi There")
        << QByteArray("b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7");
    QTest::newRow("4.3 test case 2")
        << QByteArray("Jefe") << QByteArray("what do ya want for nothing?")
        << QByteArray("5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    QTest::newRow("4.4 test case 3")
        << QByteArray(20, '\xaa') << QByteArray(50, '\xdd')
        << QByteArray("773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe");
    QTest::newRow("4.5 test case 4")
        << QByteArray::fromHex("0102030405060708090a0b0c0d0e0f10111213141516171819") << QByteArray(50, '\xcd')
        << QByteArray("82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b");
    // SHA-256 works on blocks of 64 bytes. HMAC hashes a longer key first, here 131 bytes, and
    // pads a shorter one, so this row takes a different way from those above.
    QTest::newRow("4.7 test case 6, a key longer than a block")
        << QByteArray(131, '\xaa') << QByteArray("Test Using Larger Than Block-Size Key - Hash Key First")
        << QByteArray("60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    QTest::newRow("4.8 test case 7")
        << QByteArray(131, '\xaa')
        << QByteArray(
               "This is a test using a larger than block-size key and a larger than block-size data. The "
               "key needs to be hashed before being used by the HMAC algorithm.")
        << QByteArray("9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2");
}

void tst_webRemote::hmacIsRfc4231s()
{
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, mac);
    QCOMPARE(PairingCrypto::hmacSha256(key, data).toHex(), mac);
}

// RFC 5869's test cases with SHA-256.
void tst_webRemote::hkdfIsRfc5869s_data()
{
    QTest::addColumn<QByteArray>("ikm");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<QByteArray>("okm");
    // Eighty bytes each: 00 to 4f, 60 to af and b0 to ff.
    QByteArray longIkm, longSalt, longInfo;
    for (int i = 0; i < 80; ++i) {
        longIkm += char(i);
        longSalt += char(0x60 + i);
        longInfo += char(0xb0 + i);
    }
    QTest::newRow("A.1 basic") << QByteArray(22, '\x0b') << QByteArray::fromHex("000102030405060708090a0b0c")
                               << QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9")
                               << QByteArray(
                                      "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf"
                                      "34007208d5b887185865");
    QTest::newRow("A.2 longer inputs and outputs")
        << longIkm << longSalt << longInfo
        << QByteArray(
               "b11e398dc80327a1c8e7f78c596a49344f012eda2d4efad8a050cc4c19afa97c59045a99cac7827271cb41c65e"
               "590e09da3275600c2f09b8367793a9aca3db71cc30c58179ec3e87c14c01d5c1f3434f1d87");
    QTest::newRow("A.3 no salt, no info")
        << QByteArray(22, '\x0b') << QByteArray() << QByteArray()
        << QByteArray("8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d9d201395faa4b61a96c8");
}

void tst_webRemote::hkdfIsRfc5869s()
{
    QFETCH(QByteArray, ikm);
    QFETCH(QByteArray, salt);
    QFETCH(QByteArray, info);
    QFETCH(QByteArray, okm);
    // The length to derive comes from the expected text, two digits to a byte: 84 digits ask for
    // 42 bytes. That is more than the 32 of one SHA-256 result, so the joining of blocks is tested
    // as well.
    QCOMPARE(PairingCrypto::hkdfSha256(ikm, salt, info, static_cast<int>(okm.size() / 2)).toHex(), okm);
}

// The same inputs give the same bytes in the page's pairingCrypto.js,
// which the browser test checks against these figures.
void tst_webRemote::theProtocolsValuesAreThePagesToo()
{
    // Challenge and nonce are fixed here, as random ones would give no figures to compare with.
    const QByteArray challenge(32, '\x01');
    const QByteArray nonce(32, '\x02');
    // A code typed in small letters is put in capitals and loses its dash, so the eight letters
    // are what is signed.
    const QByteArray secret = PairingCrypto::secretBytes(QStringLiteral("kxmt-rwpa"));
    QCOMPARE(secret, QByteArray("KXMTRWPA"));
    // The long secret keeps its case, its dashes and its underscore: they are characters of
    // URL-safe base64, and changing one would make another secret.
    QCOMPARE(PairingCrypto::secretBytes(QStringLiteral("Ab-cd_efgh-ijklmnopqrstuvwxy")),
             QByteArray("Ab-cd_efgh-ijklmnopqrstuvwxy"));
    // The hello and press figures below are computed with this key, so a change in how it is
    // derived shows in them too.
    const QByteArray key = PairingCrypto::deviceKey(secret, challenge, nonce);
    QCOMPARE(PairingCrypto::pairProof(secret, challenge, nonce).toHex(),
             QByteArray("8722e0b48878b167c71f849fe64c46f4975eb9d5cf57f0d108340e407b412e36"));
    QCOMPARE(key.toHex(), QByteArray("a55350c02dced5c788cde46517e28264ee695977ea63fecedab4534e315d8537"));
    QCOMPARE(PairingCrypto::helloMac(key, challenge).toHex(),
             QByteArray("f5d6816ac977e418729f341351667edda7b06ce3729ef78f60adb2fd7fa25483"));
    // Counter 7 and the word both enter the MAC, so this also fixes how the two are put together.
    QCOMPARE(PairingCrypto::pressMac(key, challenge, 7, "command1").toHex(),
             QByteArray("935ba18e2e7dee5c7183c5b51632747f10f6f7d37d986105d0d74676485c9a87"));
}

void tst_webRemote::aPairedPagePressesThroughTheReceiver()
{
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    QCOMPARE(page.last.value(QLatin1String("paired")).toObject().value(QLatin1String("name")).toString(),
             QStringLiteral("Test phone"));
    quint64 n = 0;
    // The counters run from 1 to 5. Five presses leave only four entries below, because command12
    // has no action.
    for (const char *word : {"command1", "command2", "command8", "command9", "command12"})
        page.press(device, ++n, word);
    // command8 is Music On; Quit Slideshow does nothing by default.
    QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "PgUp", "Media Play", "window 0"}));
    // That last press makes nothing, so its log line is the only sign that it was read.
    QTRY_VERIFY(logLines.last().contains(QLatin1String("command12 Quit Slideshow: does nothing")));
    QVERIFY(logLines.last().contains(QLatin1String("\"Test phone\"")));
}

void tst_webRemote::theCodeForTypingPairsToo_data()
{
    QTest::addColumn<bool>("smallLetters");
    QTest::addColumn<bool>("dash");
    QTest::newRow("as shown") << false << true;
    QTest::newRow("in small letters, no dash") << true << false;
}

void tst_webRemote::theCodeForTypingPairsToo()
{
    QFETCH(bool, smallLetters);
    QFETCH(bool, dash);
    // Taken from the pairing and then changed as someone typing it might: capitals to small
    // letters, the dash left out.
    QString code = pairing->code();
    if (smallLetters)
        code = code.toLower();
    if (!dash)
        code.remove(QLatin1Char('-'));
    RawPage page(port);
    // secretBytes() undoes both changes, so each row signs with the same bytes as the code that is
    // shown. The code is a second secret, in force beside the longer one from secret().
    const Device device = page.pair(PairingCrypto::secretBytes(code));
    QVERIFY(!device.id.isEmpty());
    page.press(device, 1, "command2");
    QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
}

void tst_webRemote::thePhonesFileHoldsTheKeyAloneForItsUserAlone()
{
    // Both are copied before the pairing, because a successful one replaces them.
    const QString secret = pairing->secret();
    const QString code = pairing->code();
    RawPage page(port);
    const Device device = page.pair(secret.toLatin1());
    QVERIFY(!device.id.isEmpty());
    QFile file(phonesPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    // The key is kept in the same base64 that b64() writes, so it can be looked for as text.
    QVERIFY(kept.contains(b64(device.key)));
    QVERIFY(!kept.contains(secret.toLatin1()));
    // The code is looked for with its dash and without, since either would give it away.
    QVERIFY(!kept.contains(code.toLatin1()) && !kept.contains(QString(code).remove('-').toLatin1()));
    QVERIFY(kept.contains("Test phone"));
#if defined(Q_OS_UNIX)
    // Masks out the owner's bits, so all that is asked is that group and others can neither read
    // nor write.
    QCOMPARE(file.permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
#endif
    // Nothing sent holds the secret, the code or the key.
    for (const QByteArray &sent : std::as_const(page.sent)) {
        // sent holds the texts before masking; in the masked frames a search would find nothing.
        QVERIFY(!sent.contains(secret.toLatin1()) && !sent.contains(b64(device.key)));
        QVERIFY(!sent.contains(code.toLatin1()) && !sent.contains(device.key.toHex()));
    }
    // Used once: a new secret is in force, and no log line tells either.
    QVERIFY(pairing->secret() != secret);
    // Checks the used secret and the one that took its place, over all lines since the start of
    // the test.
    for (const QString &line : std::as_const(logLines)) {
        QVERIFY2(!line.contains(secret) && !line.contains(code), qPrintable(line));
        QVERIFY2(!line.contains(pairing->secret()) && !line.contains(QString::fromLatin1(b64(device.key))),
                 qPrintable(line));
    }
}

void tst_webRemote::aKeyStillWorksAfterARestart()
{
    Device device;
    {
        RawPage page(port);
        device = page.pair(pairing->secret().toLatin1());
    }
    // Read before the restart, to compare with the time that the hello below sets.
    const QDateTime before = pairing->phones().first().lastUsed;
    // The new PhonePairing has only the file to go by, so a hello that succeeds after this used
    // the key kept on disk.
    stop();
    start();
    RawPage page(port);
    QCOMPARE(page.hello(device).value(QLatin1String("ready")).toString(), QStringLiteral("Test phone"));
    // The counter begins again at 1, because it counts within one connection and this is a new
    // one.
    page.press(device, 1, "command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
    // Its last use is kept for the window.
    QVERIFY(pairing->phones().first().lastUsed >= before);
    // A second reader of the same file shows that the time was written, and not only changed in
    // memory.
    PhonePairing again(phonesPath());
    QCOMPARE(again.phones().first().lastUsed, pairing->phones().first().lastUsed);
}

void tst_webRemote::aRecordedExchangeReplayedPressesNothing_data()
{
    QTest::addColumn<QString>("recorded");
    QTest::newRow("a pairing and its presses") << QStringLiteral("pairing");
    QTest::newRow("a connection of a paired phone and its presses") << QStringLiteral("connection");
}

// What a listener on the network saw, sent again word for word from
// another socket, makes no key and gets no key.
void tst_webRemote::aRecordedExchangeReplayedPressesNothing()
{
    QFETCH(QString, recorded);
    // Filled with the plain messages of one connection: a pairing or a hello first, then its two
    // presses.
    QList<QByteArray> record;
    {
        RawPage page(port);
        Device device = page.pair(pairing->secret().toLatin1());
        if (recorded == QLatin1String("connection")) {
            // A second connection of the same phone, so the record holds a hello and no pairing.
            RawPage again(port);
            QCOMPARE(again.hello(device).value(QLatin1String("ready")).toString(),
                     QStringLiteral("Test phone"));
            again.press(device, 1, "command1");
            again.press(device, 2, "command2");
            record = again.sent;
            QTRY_COMPARE(keys.made.size(), 2);
        } else {
            page.press(device, 1, "command1");
            page.press(device, 2, "command2");
            record = page.sent;
        }
        // Both presses have to be through before the sockets go, or a late one could look like a
        // result of the replay.
        QTRY_COMPARE(keys.made.size(), 2);
    }
    // From here on any key in the list comes from the replay or from the check at the end.
    keys.made.clear();
    RawPage replay(port);
    // The new connection has a challenge of its own, and the recorded proofs and MACs were made
    // over the old one. Reading it first also leaves the refusal as the next message.
    QVERIFY(!replay.challenge().isEmpty());
    for (const QByteArray &message : std::as_const(record))
        replay.send(message);
    QVERIFY(!replay.next().value(QLatin1String("unpaired")).toString().isEmpty());
    QVERIFY(replay.waitClosed());
    // Replaying the pairing must not add a second phone either.
    QCOMPARE(pairing->phones().size(), 1);
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::aPressThatIsNotNewMakesNothingAndIsLoggedOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("logLine");
    QTest::newRow("a press replayed")
        << QStringLiteral("replayed") << QStringLiteral("replayed or out of order");
    QTest::newRow("a lower counter") << QStringLiteral("lower") << QStringLiteral("replayed or out of order");
    QTest::newRow("a wrong MAC") << QStringLiteral("wrong MAC") << QStringLiteral("a press with a wrong MAC");
    QTest::newRow("another connection's MAC")
        << QStringLiteral("elsewhere") << QStringLiteral("a press with a wrong MAC");
}

void tst_webRemote::aPressThatIsNotNewMakesNothingAndIsLoggedOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, logLine);
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    // Starting at 5 leaves room below for the lower counters.
    page.press(device, 5, "command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
    // Three tries each, so that logging once can be told from logging every time.
    for (int i = 0; i < 3; ++i) {
        if (kind == QLatin1String("replayed")) {
            // Entry 0 is the pairing, so entry 1 is the press with counter 5, sent again exactly
            // as it was.
            page.send(page.sent.at(1));
        } else if (kind == QLatin1String("lower")) {
            // Counters 4, 3 and 2, correctly signed, so only their order is against them.
            page.press(device, 4 - i, "command2");
        } else if (kind == QLatin1String("wrong MAC")) {
            // Counters 6, 7 and 8 are new, and the key alone is wrong.
            page.press(Device{device.id, QByteArray(32, 'k')}, 6 + i, "command2");
        } else {
            // The right key and new counters, signed over a challenge that is not this
            // connection's.
            page.press(device, 6 + i, "command2", QByteArray(32, 'c'));
        }
    }
    // The next true press still counts, and shows that the others were read.
    page.press(device, 10, "command3");
    // F5 comes from command3. A PgUp between the two would mean that one of the tries had been
    // taken.
    QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "F5"}));
    QCOMPARE(logged(logLine), 1);
    QVERIFY(!page.closed());
}

// The page's own spelling is read without a JSON document; every other one
// goes through it, and each comes to what the JSON says.
void tst_webRemote::aPressIsReadTheSameHoweverItIsSpelt_data()
{
    // A row gives a template for spelt(), whether a key comes of it, and the log line expected if
    // not.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("made");
    QTest::addColumn<QString>("logLine");
    const QByteArray page = RawPage::pageSpelling;
    QTest::newRow("as the page writes it") << page << true << QString();
    QTest::newRow("its keys in another order")
        << QByteArray(R"({"mac":"%m","n":%n,"press":"%w"})") << true << QString();
    QTest::newRow("with spaces") << QByteArray(R"( { "press" : "%w" , "n" : %n , "mac" : "%m" } )") << true
                                 << QString();
    QTest::newRow("its word escaped")
        << QByteArray(R"({"press":"command\u0032","n":%n,"mac":"%m"})") << true << QString();
    QTest::newRow("its counter with a fraction of nothing")
        << QByteArray(R"({"press":"%w","n":%n.0,"mac":"%m"})") << true << QString();
    // The counter 2 becomes 02, which is not a JSON number, so the whole message fails to parse.
    QTest::newRow("its counter with a leading zero") << QByteArray(R"({"press":"%w","n":0%n,"mac":"%m"})")
                                                     << false << QStringLiteral("a message it does not take");
    // This is 2^53 + 1. A double rounds it to 9007199254740992, so the counter read would not be
    // the one written.
    QTest::newRow("its counter past what a double holds exactly")
        << QByteArray(R"({"press":"%w","n":9007199254740993,"mac":"%m"})") << false
        << QStringLiteral("a press without its counter");
    QTest::newRow("its counter 0") << QByteArray(R"({"press":"%w","n":0,"mac":"%m"})") << false
                                   << QStringLiteral("a press without its counter");
    QTest::newRow("its counter as text") << QByteArray(R"({"press":"%w","n":"%n","mac":"%m"})") << false
                                         << QStringLiteral("a press without its counter");
    QTest::newRow("a word in capitals") << QByteArray(R"({"press":"COMMAND2","n":%n,"mac":"%m"})") << false
                                        << QStringLiteral("a press of no button");
    QTest::newRow("a word of no button") << QByteArray(R"({"press":"command99","n":%n,"mac":"%m"})") << false
                                         << QStringLiteral("a press of no button");
    // The x follows the 43 characters of the MAC, so the text no longer stands for the right 32
    // bytes.
    QTest::newRow("its MAC cut short")
        << QByteArray(R"({"press":"%w","n":%n,"mac":"%m"})").replace("%m", "%mx") << false
        << QStringLiteral("a press with a wrong MAC");
    // Plus and slash belong to standard base64; the URL-safe form has - and _ in their place.
    QTest::newRow("its MAC in standard base64") << QByteArray(R"({"press":"%w","n":%n,"mac":"+/%m"})")
                                                << false << QStringLiteral("a press with a wrong MAC");
    QTest::newRow("something after it")
        << page + "x" << false << QStringLiteral("a message it does not take");
}

void tst_webRemote::aPressIsReadTheSameHoweverItIsSpelt()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, made);
    QFETCH(QString, logLine);
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    // Shows that the connection works and uses up counter 1, so the row's message goes with 2.
    page.press(device, 1, "command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
    // The MAC is the right one for command2 and counter 2 in each row, whatever the template says,
    // so a refusal can only come from the spelling.
    page.send(RawPage::spelt(text, "command2", "2",
                             b64(PairingCrypto::pressMac(device.key, page.challenge(), 2, "command2"))));
    if (made) {
        QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "PgUp"}));
        QVERIFY(!page.closed());
        return;
    }
    // The log line is waited for first: it shows that the message has been read and turned down
    // before the next press goes out.
    QTRY_COMPARE(logged(logLine), 1);
    // Whether it closed or not, nothing came of it.
    page.press(device, 3, "command3");
    QTest::qWait(0);
    // Some of these messages close the connection and others do not. Either the page is closed, or
    // the press with counter 3 has made the second key.
    QTRY_VERIFY(page.closed() || madeTexts().size() == 2);
    QCOMPARE(madeTexts().first(), QStringLiteral("PgDown"));
    QVERIFY(!madeTexts().contains(QStringLiteral("PgUp")));
}

// Once a press is made, the MAC of each button's press with the next
// counter is made ahead; a press is still taken only with the MAC of its
// own word, counter and connection.
void tst_webRemote::aMacHoldsOnlyForItsWordAndCounter_data()
{
    // macWord and macCounter are what is signed, n is the counter sent, and the word sent is
    // command2 in each row.
    QTest::addColumn<QByteArray>("macWord");
    QTest::addColumn<quint64>("macCounter");
    QTest::addColumn<quint64>("n");
    QTest::addColumn<bool>("made");
    QTest::newRow("the next counter, another word")
        << QByteArray("command2") << quint64(2) << quint64(2) << true;
    // A counter need not be the next one, only higher than the last: 7 after 1 is taken.
    QTest::newRow("a counter skipped") << QByteArray("command2") << quint64(7) << quint64(7) << true;
    QTest::newRow("the MAC of another word") << QByteArray("command1") << quint64(2) << quint64(2) << false;
    QTest::newRow("the MAC of the counter after")
        << QByteArray("command2") << quint64(3) << quint64(2) << false;
    // Signed for 7 and sent as 2. If the receiver took any MAC valid for a later counter, this row
    // would make a key.
    QTest::newRow("the MAC of a later counter, sent as the next")
        << QByteArray("command2") << quint64(7) << quint64(2) << false;
}

void tst_webRemote::aMacHoldsOnlyForItsWordAndCounter()
{
    QFETCH(QByteArray, macWord);
    QFETCH(quint64, macCounter);
    QFETCH(quint64, n);
    QFETCH(bool, made);
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    page.press(device, 1, "command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
    // Computed apart from the message below, so that the two can disagree.
    const QByteArray mac = PairingCrypto::pressMac(device.key, page.challenge(), macCounter, macWord);
    page.send(RawPage::spelt(QByteArray(RawPage::pageSpelling), "command2", QByteArray::number(n), b64(mac)));
    // Higher than any n in the rows, so this press counts in each of them and shows that the one
    // before was dealt with.
    page.press(device, 20, "command3");
    const QStringList expected = made ? QStringList{"PgDown", "PgUp", "F5"} : QStringList{"PgDown", "F5"};
    QTRY_COMPARE(madeTexts(), expected);
    QCOMPARE(logged(QStringLiteral("a press with a wrong MAC")), made ? 0 : 1);
}

void tst_webRemote::aPageWithAWrongKeyIsRefused()
{
    Device device;
    {
        RawPage page(port);
        device = page.pair(pairing->secret().toLatin1());
    }
    // One bit of the key is turned while the id stays that of a paired phone.
    device.key[0] = char(device.key[0] ^ 1);
    RawPage page(port);
    // The same answer as for an id that is not known, so the page does not learn which of the two
    // was wrong; the log does tell.
    QCOMPARE(page.hello(device).value(QLatin1String("unpaired")).toString(), QStringLiteral("unknown-key"));
    QVERIFY(page.waitClosed());
    QCOMPARE(logged(QStringLiteral("a page with a wrong device key")), 1);
    QVERIFY(keys.made.isEmpty());
}

void tst_webRemote::nothingPressesWithout_data()
{
    // The names of the rows finish the name of the test, as in: nothing presses without any key.
    QTest::addColumn<QString>("hello");
    QTest::newRow("any key") << QString();
    QTest::newRow("a phone paired here") << QStringLiteral("unknown id");
    QTest::newRow("the secret in force") << QStringLiteral("stale secret");
}

void tst_webRemote::nothingPressesWithout()
{
    QFETCH(QString, hello);
    RawPage page(port);
    QVERIFY(!page.challenge().isEmpty());
    if (hello == QLatin1String("unknown id")) {
        QCOMPARE(page.hello(Device{QString(32, QLatin1Char('a')), QByteArray(32, 'k')})
                     .value(QLatin1String("unpaired"))
                     .toString(),
                 QStringLiteral("unknown-key"));
    } else if (hello == QLatin1String("stale secret")) {
        // Read before it is used up. The first page pairs with it, which puts a new secret in
        // force, and the second page then tries the old one.
        const QByteArray used = pairing->secret().toLatin1();
        RawPage first(port);
        QVERIFY(!first.pair(used).id.isEmpty());
        page.pair(used);
        QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("wrong-code"));
    } else {
        // A press as the very first message, with neither a pairing nor a hello before it.
        page.press(Device{QString(), QByteArray(32, 'k')}, 1, "command1");
        QCOMPARE(page.next().value(QLatin1String("unpaired")).toString(), QStringLiteral("not-paired"));
    }
    QVERIFY(page.waitClosed());
    keys.made.clear();
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::aForeignOriginIsRefused_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("host");
    // %1 stands for the port, which is known only once init() has run. The row with port 1 names
    // another port on purpose.
    QTest::newRow("a page elsewhere") << QStringLiteral("http://evil.example") << QString();
    QTest::newRow("the same address, another port") << QStringLiteral("http://127.0.0.1:1") << QString();
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:%1") << QString();
    // Host and origin agree with each other here, so comparing the two is not enough: the host
    // must also be an address of this computer.
    QTest::newRow("a name made to point here")
        << QStringLiteral("http://rebound.example:%1") << QStringLiteral("rebound.example:%1");
}

void tst_webRemote::aForeignOriginIsRefused()
{
    QFETCH(QString, origin);
    QFETCH(QString, host);
    // arg() is used only where there is a %1 to replace, as Qt warns otherwise. An empty host
    // makes RawPage send the true one.
    RawPage page(port, QHostAddress::LocalHost,
                 (host.contains(QLatin1String("%1")) ? host.arg(port) : host).toLatin1(),
                 (origin.contains(QLatin1String("%1")) ? origin.arg(port) : origin).toLatin1());
    QVERIFY(!page.upgraded());
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::theHostIsThisComputersAddressInPlainForm_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<bool>("taken");
    QTest::newRow("the address") << QStringLiteral("127.0.0.1:%1") << true;
    QTest::newRow("localhost") << QStringLiteral("localhost:%1") << true;
    QTest::newRow("hexadecimal") << QStringLiteral("0x7f.1:%1") << false;
    QTest::newRow("one number") << QStringLiteral("2130706433:%1") << false;
    QTest::newRow("octal") << QStringLiteral("0177.0.0.1:%1") << false;
    QTest::newRow("two parts") << QStringLiteral("127.1:%1") << false;
    QTest::newRow("another computer's address") << QStringLiteral("1.2.3.4:%1") << false;
    // A port of 40000 would be sent as 040000, the same number but not the same text.
    QTest::newRow("the port with a leading zero") << QStringLiteral("127.0.0.1:0%1") << false;
}

void tst_webRemote::theHostIsThisComputersAddressInPlainForm()
{
    QFETCH(QString, host);
    QFETCH(bool, taken);
    const QByteArray name = host.arg(port).toLatin1();
    // The host is tried twice, with a plain request for the page and then with a WebSocket, since
    // both must follow the same rule.
    const QByteArray answer = get("GET / HTTP/1.1\r\nHost: " + name + "\r\n\r\n");
    QCOMPARE(answer.startsWith("HTTP/1.1 200 OK"), taken);
    if (!taken)
        QVERIFY2(answer.startsWith("HTTP/1.1 403"), answer.constData());
    // The origin is made from the same name, so the two match and the form of the host alone
    // decides.
    RawPage page(port, QHostAddress::LocalHost, name, "http://" + name);
    QCOMPARE(page.upgraded(), taken);
}

void tst_webRemote::anUnmaskedFrameCloses()
{
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    const QByteArray mac = PairingCrypto::pressMac(device.key, page.challenge(), 1, "command1");
    // Everything else about this press is right, its MAC and counter included, so only the missing
    // mask can be the reason for the close. WebSocket clients have to mask every frame.
    page.send(compact(QJsonObject{{"press", "command1"}, {"n", 1}, {"mac", QString::fromLatin1(b64(mac))}}),
              false);
    QVERIFY(page.waitClosed());
    QVERIFY(keys.made.isEmpty());
}

void tst_webRemote::aRemovedPhoneIsCutOffAtOnce()
{
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    // Set up before remove(), which emits the signal before it returns.
    QSignalSpy changed(pairing.get(), &PhonePairing::phonesChanged);
    pairing->remove(pairing->phones().first().id);
    QCOMPARE(changed.size(), 1);
    QVERIFY(pairing->phones().isEmpty());
    // No press gets in between: it is cut off inside remove().
    page.press(device, 1, "command1");
    // The notice of the removal is the answer, not one to the press.
    QCOMPARE(page.next().value(QLatin1String("unpaired")).toString(), QStringLiteral("removed"));
    QVERIFY(page.waitClosed());
    QVERIFY(keys.made.isEmpty());
    RawPage again(port);
    // A removed phone is afterwards like one that was never paired: its key no longer opens a
    // connection.
    QCOMPARE(again.hello(device).value(QLatin1String("unpaired")).toString(), QStringLiteral("unknown-key"));
}

// Guessing the typed code renews nothing, so nobody else's pairing fails;
// the guesser waits twice as long after each wrong code.
void tst_webRemote::wrongCodesRenewNothingAndWaitLongerEachTime()
{
    const QString secret = pairing->secret();
    const QString code = pairing->code();
    // Has to stay at zero through the wrong guess and the refused try after it.
    QSignalSpy renewed(pairing.get(), &PhonePairing::secretChanged);
    {
        RawPage page(port);
        page.pair("ABCDEFGH");
        QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("wrong-code"));
    }
    {
        // At once again from there: not even tried, the right code neither.
        RawPage page(port);
        // The right code, from the address that has just guessed wrong. The answer is wait and not
        // a pairing, so the waiting time cannot be used to find out whether a code is right.
        page.pair(PairingCrypto::secretBytes(code));
        QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("wait"));
        // Told to the page in whole seconds: the first wrong code costs 1000 milliseconds.
        QCOMPARE(page.last.value(QLatin1String("wait")).toInt(), 1);
    }
    QCOMPARE(renewed.size(), 0);
    QCOMPARE(pairing->secret(), secret);
    QCOMPARE(pairing->code(), code);
    // The longer waits are tested on a limit of its own, with the time passed in, so the test does
    // not have to sit them out.
    CodeGuessLimit limit;
    const QHostAddress from(QStringLiteral("127.0.0.9"));
    // Each wrong code doubles the wait, from 1 to 32 seconds. The next step would be 64, but 60 is
    // the most, and it stays there.
    for (qint64 expected : {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000}) {
        limit.wrong(from, 1000000);
        QCOMPARE(limit.waitFor(from, 1000000), expected);
    }
    // Another address is not held up, and the QR code pairs from anywhere.
    {
        RawPage page(port, QHostAddress(QStringLiteral("127.0.0.2")));
        QVERIFY(!page.pair(PairingCrypto::secretBytes(code)).id.isEmpty());
    }
    RawPage page(port);
    // secret() is read anew, because the pairing just before has replaced it. This page comes from
    // the address that guessed wrong, which does not matter for the long secret.
    QVERIFY(!page.pair(pairing->secret().toLatin1()).id.isEmpty());
}

void tst_webRemote::codeGuessesFromEveryAddressTogetherAreLimited()
{
    for (int i = 0; i < CodeGuessLimit::overallBurst; ++i) {
        RawPage page(port, QHostAddress(QStringLiteral("127.0.1.%1").arg(i + 1)));
        page.pair("ABCDEFGH");
        QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("wrong-code"));
    }
    RawPage late(port, QHostAddress(QStringLiteral("127.0.2.1")));
    // The right code from an address that has not guessed yet: it has to wait because of the
    // others.
    late.pair(PairingCrypto::secretBytes(pairing->code()));
    QCOMPARE(late.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("wait"));
    QCOMPARE(late.last.value(QLatin1String("wait")).toInt(),
             static_cast<int>(CodeGuessLimit::overallMillisecondsPerGuess / 1000));
    RawPage scanned(port, QHostAddress(QStringLiteral("127.0.2.1")));
    // The long secret is outside this limit too, so guessers cannot keep someone with the QR code
    // from pairing.
    QVERIFY(!scanned.pair(pairing->secret().toLatin1()).id.isEmpty());
}

void tst_webRemote::aPhonePairedByAnEarlierVersionIsAskedToPairAgain()
{
    // The file must be in place before the PhonePairing that reads it is made.
    stop();
    QFile old(phonesPath());
    QVERIFY(old.open(QIODevice::WriteOnly));
    // An entry of the older form, with the hash of a token where a device key is expected.
    old.write(R"({"phones":[{"tokenSha256":")" + QByteArray(64, 'a')
              + R"(","name":"Old phone","paired":"2026-01-01T10:00:00Z"}]})");
    old.close();
    start();
    QCOMPARE(pairing->oldPhonesRemoved(), 1);
    QVERIFY(pairing->phones().isEmpty());
    QVERIFY(old.open(QIODevice::ReadOnly));
    // The old entry is gone from the file and not only from the list in memory.
    QVERIFY(!old.readAll().contains("Old phone"));
    RawPage page(port);
    QVERIFY(!page.challenge().isEmpty());
    // The first message of an older page, which sends its token. It is told to pair again rather
    // than that its key is unknown.
    page.send(QJsonObject{{"token", QString(43, QLatin1Char('A'))}, {"name", "Old phone"}});
    QCOMPARE(page.next().value(QLatin1String("unpaired")).toString(), QStringLiteral("pair-again"));
    QVERIFY(page.waitClosed());
    QCOMPARE(logged(QStringLiteral("asked to pair again")), 1);
}

// Only then is the pairing printed again: someone is there to scan it.
void tst_webRemote::aPageThatIsNotPairedAsksForTheCode()
{
    QSignalSpy wanted(web.get(), &WebRemote::pairingWanted);
    RawPage page(port);
    QVERIFY(!page.challenge().isEmpty());
    // Connecting and getting the challenge is not enough; the page has to ask.
    QCOMPARE(wanted.size(), 0);
    page.send(QJsonObject{{"ask", "pair"}});
    QCOMPARE(page.next().value(QLatin1String("unpaired")).toString(), QStringLiteral("no-key"));
    QCOMPARE(wanted.size(), 1);
}

void tst_webRemote::pressesOverTheRateAreDroppedAndLoggedOnce()
{
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    // Three times the limit, so that even if the presses fall into two different seconds some of
    // them are dropped.
    const int sent = 3 * WebRemote::pressesPerSecond;
    for (int i = 1; i <= sent; ++i)
        page.press(device, i, "command2");
    // The log is used to know when enough has been read: at least one second's worth of presses
    // and one line about the limit.
    QTRY_VERIFY(logged(QStringLiteral("command2")) + logged(QStringLiteral("in a second"))
                >= WebRemote::pressesPerSecond + 1);
    // They may straddle a second; never more than two seconds' worth.
    QVERIFY(keys.made.size() >= WebRemote::pressesPerSecond);
    QVERIFY(keys.made.size() <= 2 * WebRemote::pressesPerSecond);
    // The 20 is written out here, so it has to be changed together with
    // WebRemote::pressesPerSecond. A line for each second that overflows means one or two of them.
    const qsizetype limitLines = logged(QStringLiteral("more than 20 times in a second"));
    QVERIFY(limitLines >= 1 && limitLines <= 2);
}

void tst_webRemote::aLargeMessageCloses()
{
    RawPage page(port);
    QVERIFY(!page.pair(pairing->secret().toLatin1()).id.isEmpty());
    // The filling alone is as long as the limit, so the JSON around it takes the message over. The
    // page is paired, so size is the only thing against it.
    page.send(QByteArray("{\"press\":\"command1\",\"x\":\"") + QByteArray(WebRemote::maxMessageBytes, 'x')
              + "\"}");
    QVERIFY(page.waitClosed());
    onlyAPairedPagesPressIsMade();
}

// Eight addresses each holding eight connections that say nothing fill
// every place for strangers; a paired phone still gets in and presses.
void tst_webRemote::strangersHoldingConnectionsKeepNoPairedPhoneOut()
{
    Device device;
    {
        RawPage page(port);
        device = page.pair(pairing->secret().toLatin1());
    }
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int address = 0; address < 8; ++address) {
        for (int i = 0; i < WebRemote::maxConnectionsPerAddress; ++i) {
            held.push_back(std::make_unique<QTcpSocket>());
            QVERIFY(held.back()->bind(QHostAddress(QStringLiteral("127.0.3.%1").arg(address + 1))));
            held.back()->connectToHost(QHostAddress::LocalHost, port);
            // Waits through the event loop, which also lets the server take the connections one by
            // one; which stranger counts as the oldest depends on that order.
            QTRY_COMPARE(held.back()->state(), QAbstractSocket::ConnectedState);
        }
    }
    // Guards the figures of this test: if a limit changes and the places are no longer all filled,
    // the rest would prove nothing.
    QCOMPARE(static_cast<int>(held.size()), WebRemote::maxConnections);
    QTest::qWait(0);
    RawPage page(port);
    // At first the page is a stranger like the others and needs one of their places. It leaves
    // their count when its hello is accepted.
    QCOMPARE(page.hello(device).value(QLatin1String("ready")).toString(), QStringLiteral("Test phone"));
    page.press(device, 1, "command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
    // The oldest stranger made room for it.
    QTRY_COMPARE(held.front()->state(), QAbstractSocket::UnconnectedState);
    // Logged once, when the first of them is sent away.
    QCOMPARE(logged(QStringLiteral("connections that have shown no key is the limit")), 1);
    // Once shown its key, strangers coming after it cannot push it out.
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, port);
        QTRY_COMPARE(held.back()->state(), QAbstractSocket::ConnectedState);
    }
    // One of them filled the last place; the other three each sent an old one away.
    QTRY_VERIFY(held.at(3)->state() == QAbstractSocket::UnconnectedState);
    // The page's arrival cost entry 0 its place, and the last three strangers cost entries 1, 2
    // and 3, so entry 4 is now the oldest and has to be still there.
    QCOMPARE(held.at(4)->state(), QAbstractSocket::ConnectedState);
    QVERIFY(!page.closed());
    page.press(device, 2, "command2");
    QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "PgUp"}));
}

void tst_webRemote::theOldestStrangerFromOneAddressMakesRoom()
{
    std::vector<std::unique_ptr<QTcpSocket>> held;
    // Two more than one address may hold, so exactly two have to go.
    for (int i = 0; i < WebRemote::maxConnectionsPerAddress + 2; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, port);
        // This blocks without running the server, yet it succeeds: the system completes the
        // connection while it waits to be accepted.
        QVERIFY(held.back()->waitForConnected(5000));
    }
    // The oldest two make room for the newest two, instead of the newest being turned away.
    QTRY_VERIFY(held.at(0)->state() == QAbstractSocket::UnconnectedState
                && held.at(1)->state() == QAbstractSocket::UnconnectedState);
    for (std::size_t i = 2; i < held.size(); ++i)
        QCOMPARE(held.at(i)->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(logged(QStringLiteral("connections from one address that have shown no key is the limit")), 1);
    held.clear();
    // The places come free once the server has noticed the closes, so the request is repeated
    // until it is answered.
    QTRY_VERIFY(get("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n")
                    .startsWith("HTTP/1.1 200 OK"));
}

void tst_webRemote::aLargeHeadIsRefused()
{
    // There is no blank line at the end, so the head never becomes complete. The refusal has to
    // come from its length while it is still being read.
    const QByteArray answer = get("GET / HTTP/1.1\r\nX-A: " + QByteArray(2 * HttpRequest::maxHeadBytes, 'a'));
    QVERIFY2(answer.startsWith("HTTP/1.1 431"), answer.constData());
}

void tst_webRemote::thePageHasTheTwelveButtonsInOrder()
{
    const QByteArray answer =
        get("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n");
    QVERIFY(answer.startsWith("HTTP/1.1 200 OK"));
    QVERIFY(answer.contains("Content-Security-Policy: default-src 'none'"));
    qsizetype at = 0;
    for (const char *caption : {"Forward", "Back", "Start", "Stop", "Slower", "Faster", "Music On",
                                "Music Off", "Minimize", "Maximize", "Normal", "Quit Slideshow"}) {
        // Each search starts where the one before ended, so a caption in the wrong place is not
        // found and gives -1.
        at = answer.indexOf(QByteArray(">") + caption + "</button>", at);
        QVERIFY2(at > 0, caption);
    }
    // The id counts the buttons from 0 and the word from 1, so the same button is Command7 and
    // command8.
    QVERIFY(answer.contains("id=\"Command7\" data-word=\"command8\" accesskey=\"m\">Music On</button>"));
    // The page must load nothing from elsewhere, so no full address may stand in it.
    QVERIFY(!answer.contains("http://") && !answer.contains("https://"));
}

void tst_webRemote::thePageServesItsScriptsAndNothingElse()
{
    // Ends the request as well: the blank line after the host closes the head.
    const QByteArray host = "\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n";
    for (const char *path :
         {"/remote.js", "/pairingCrypto.js", "/vendor/noble-hashes/hmac.js", "/vendor/noble-hashes/hkdf.js",
          "/vendor/noble-hashes/sha2.js", "/vendor/noble-hashes/_md.js", "/vendor/noble-hashes/_u64.js",
          "/vendor/noble-hashes/utils.js"}) {
        const QByteArray answer = get(QByteArray("GET ") + path + " HTTP/1.1" + host);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 OK"), path);
        QVERIFY2(answer.contains("Content-Type: text/javascript"), path);
    }
    // A neighbouring file, the folder itself, a path that climbs out with two dots, and a name
    // that only begins like a served one.
    for (const char *path : {"/vendor/noble-hashes/LICENSE", "/vendor/noble-hashes/", "/vendor/../remote.js",
                             "/vendor/noble-hashes/hmac.js.map"})
        QVERIFY2(get(QByteArray("GET ") + path + " HTTP/1.1" + host).startsWith("HTTP/1.1 404"), path);
}

void tst_webRemote::theAllowListAppliesToTheWebPort()
{
    stop();
    AllowList elsewhere;
    // Loopback is not in this range, so the test's own connections are the ones to be refused. The
    // result of parseRange() is used unchecked because the text is fixed and valid.
    elsewhere.add(*AllowList::parseRange(QStringLiteral("10.0.0.0/8")));
    start(elsewhere);
    // Not even an error page: the connection is closed without a byte.
    QCOMPARE(get("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n"), QByteArray());
    RawPage page(port);
    QVERIFY(!page.upgraded());
    QVERIFY(logLines.last().contains(
        QLatin1String("browser remote refused: not in the allowed addresses (10.0.0.0/8)")));
    QVERIFY(keys.made.isEmpty());
}

// A FIFO would hold the start up with the port already taken.
void tst_webRemote::aPhonesFileThatIsNotARegularFileIsNotRead()
{
#if !defined(Q_OS_UNIX)
    QSKIP("no FIFOs here");
#else
    stop();
    const QString fifo = folder.filePath(QStringLiteral("fifo.json"));
    QVERIFY(mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
    // That this returns at all is part of the test, since opening a FIFO to read waits until
    // someone writes to it.
    start(AllowList::localNetworks(), fifo);
    QVERIFY2(pairing->problem().contains(QLatin1String("is not a regular file")),
             qPrintable(pairing->problem()));
    RawPage page(port);
    page.pair(pairing->secret().toLatin1());
    // The phone's key could not be kept, so the page is told so and not paired for this run alone.
    QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("cannot-keep"));
    // The FIFO is still there and was not replaced by an ordinary file when the pairing was tried.
    QVERIFY(QFileInfo(fifo).isReadable() && !QFileInfo(fifo).isFile());
    // The remote's own door still steers.
    receiver->press(QStringLiteral("test"), 0);
    QCOMPARE(madeTexts(), QStringList{"PgDown"});
#endif
}

void tst_webRemote::anUnreadablePhonesFileStopsNothing()
{
    stop();
    QFile broken(phonesPath());
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("not a list");
    broken.close();
    start();
    // A file that cannot be understood is reported as a problem, and the remote still starts.
    QVERIFY(pairing->problem().contains(QLatin1String("is not a list of paired phones")));
    RawPage page(port);
    page.pair(pairing->secret().toLatin1());
    QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("cannot-keep"));
    QVERIFY(broken.open(QIODevice::ReadOnly));
    // The refused pairing has not written over the file, so whatever it held can still be rescued
    // by hand.
    QCOMPARE(broken.readAll(), QByteArray("not a list"));
}

// Run by the test tst_webRemote_fullDisk, with TOLVANE_FULL_DISK naming a
// folder on a small file system of the test's own.
void tst_webRemote::aPairingOnAFullDiskKeepsTheFileBefore()
{
    const QString full = qEnvironmentVariable("TOLVANE_FULL_DISK");
    if (full.isEmpty())
        QSKIP("no full disk here: tst_webRemote_fullDisk makes one");
    stop();
    const QString path = full + QStringLiteral("/phones.json");
    // Clears what an earlier run may have left in that folder, which init() does not know about.
    QFile::remove(path);
    start(AllowList::localNetworks(), path);
    // Paired while there is still room, to have a file worth keeping and a phone that must go on
    // working.
    Device first;
    {
        RawPage page(port);
        first = page.pair(pairing->secret().toLatin1(), QStringLiteral("First phone"));
        QVERIFY(!first.id.isEmpty());
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    // Fill what is left.
    QFile filler(full + QStringLiteral("/filler"));
    QVERIFY(filler.open(QIODevice::WriteOnly));
    const QByteArray block(4096, 'x');
    // write() may only fill QFile's buffer and succeed on a full disk; it is flush() that then
    // fails and ends the loop.
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    filler.close();
    QSignalSpy problem(pairing.get(), &PhonePairing::problemChanged);
    RawPage page(port);
    page.pair(pairing->secret().toLatin1(), QStringLiteral("Second phone"));
    QCOMPARE(page.last.value(QLatin1String("unpaired")).toString(), QStringLiteral("cannot-keep"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    // The second phone must not stay in memory either, or it would work until the next start and
    // then be gone.
    QCOMPARE(pairing->phones().size(), 1);
    QCOMPARE(problem.size(), 1);
    QVERIFY(pairing->problem().contains(QLatin1String("the paired phones cannot be kept in")));
    QCOMPARE(logged(QStringLiteral("cannot pair: the paired phones cannot be kept in")), 1);
    // The success line must not appear for a pairing that was undone.
    QCOMPARE(logged(QStringLiteral("paired the phone \"Second phone\"")), 0);
    // The phone paired before still steers.
    RawPage again(port);
    // A hello also sets the time of last use, and this one has to succeed although the disk is
    // full.
    QCOMPARE(again.hello(first).value(QLatin1String("ready")).toString(), QStringLiteral("First phone"));
    again.press(first, 1, "command1");
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
}

void tst_webRemote::thePointersWordsAreSignedAsPresses_data()
{
    // An empty kind means that the word is taken, and seen is then the signal expected. Otherwise
    // kind says how the message goes wrong, and seen is a part of the log line.
    QTest::addColumn<QByteArray>("word");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("seen");
    QTest::newRow("a point") << QByteArray("point:0.2500,0.7500") << QString() << QStringLiteral("0.25 0.75");
    // Both ends of the range from 0 to 1 are allowed, and whole numbers without a point are read
    // too.
    QTest::newRow("the corners") << QByteArray("point:1,0") << QString() << QStringLiteral("1 0");
    QTest::newRow("a lift") << QByteArray("lift") << QString() << QStringLiteral("lift");
    QTest::newRow("a wrong MAC") << QByteArray("point:0.5,0.5") << QStringLiteral("wrong MAC")
                                 << QStringLiteral("with a wrong MAC");
    QTest::newRow("a counter gone back") << QByteArray("point:0.5,0.5") << QStringLiteral("replayed")
                                         << QStringLiteral("replayed or out of order");
    // Correctly signed, but 1.5 lies outside the range. Such a word closes the connection, while a
    // wrong MAC or an old counter only drops the message.
    QTest::newRow("beyond the screen") << QByteArray("point:1.5,0.5") << QStringLiteral("closed")
                                       << QStringLiteral("a console message it does not take");
    QTest::newRow("no number") << QByteArray("point:x,0.5") << QStringLiteral("closed")
                               << QStringLiteral("a console message it does not take");
    QTest::newRow("a word it does not take") << QByteArray("click") << QStringLiteral("closed")
                                             << QStringLiteral("a console message it does not take");
}

void tst_webRemote::thePointersWordsAreSignedAsPresses()
{
    QFETCH(QByteArray, word);
    QFETCH(QString, kind);
    QFETCH(QString, seen);
    QSignalSpy pointed(web.get(), &WebRemote::pointed);
    QSignalSpy lifted(web.get(), &WebRemote::lifted);
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    QVERIFY(!device.id.isEmpty());
    if (kind == QLatin1String("wrong MAC")) {
        // A random key signs the word, so its MAC does not match that of the paired phone.
        page.console(device, 1, word, PairingCrypto::randomBytes(32));
    } else if (kind == QLatin1String("replayed")) {
        // The lift uses counter 2, and the point that follows carries 2 again with a MAC that is
        // right for it.
        page.console(device, 2, "lift");
        QTRY_COMPARE(lifted.count(), 1);
        page.console(device, 2, word);
    } else {
        page.console(device, 1, word);
    }
    if (kind.isEmpty() && word == "lift") {
        QTRY_COMPARE(lifted.count(), 1);
    } else if (kind.isEmpty()) {
        QTRY_COMPARE(pointed.count(), 1);
        const QPointF point = pointed.first().first().toPointF();
        // Numbers are printed without trailing zeros, so 0.2500 in the word is 0.25 here.
        QCOMPARE(QStringLiteral("%1 %2").arg(point.x()).arg(point.y()), seen);
    } else {
        QTRY_VERIFY2(logged(seen) == 1, qPrintable(logLines.join(QLatin1Char('\n'))));
        if (kind == QLatin1String("closed"))
            QVERIFY(page.waitClosed());
        // Nothing moved, whatever came after.
        page.press(device, 10, "command1");
        // The press shows whether the connection was kept: it makes a key after a dropped message
        // and none after a close.
        QTRY_COMPARE(madeTexts().size(), kind == QLatin1String("closed") ? 0 : 1);
        QCOMPARE(pointed.count(), 0);
    }
}

void tst_webRemote::anUnpairedPageHasNoConsole()
{
    QSignalSpy pointed(web.get(), &WebRemote::pointed);
    QSignalSpy looking(web.get(), &WebRemote::lookingChanged);
    RawPage page(port);
    page.challenge();
    // The MAC is only a filler: without a pairing or hello there is no key to check it with.
    page.send(QJsonObject{{"console", "visible"}, {"n", 1}, {"mac", "AAAA"}});
    QCOMPARE(page.next().value(QLatin1String("unpaired")).toString(), QStringLiteral("not-paired"));
    QVERIFY(page.waitClosed());
    // The word visible must not count a page that has shown no key.
    QCOMPARE(looking.count(), 0);
    QCOMPARE(pointed.count(), 0);
    QCOMPARE(web->pagesLooking(), 0);
}

void tst_webRemote::thePagesInFrontAreCounted()
{
    QSignalSpy looking(web.get(), &WebRemote::lookingChanged);
    // Held by pointer so that it can go away in the middle of the test.
    auto first = std::make_unique<RawPage>(port);
    const Device device = first->pair(pairing->secret().toLatin1());
    // Without a display there is no console: the page is told so.
    first->console(device, 1, "visible");
    QCOMPARE(first->next().value(QLatin1String("screen")).toString(), QStringLiteral("none"));
    QCOMPARE(web->pagesLooking(), 1);
    QCOMPARE(looking.count(), 1);
    // The pages in front are told of a change at once, without asking. With a display that is not
    // shown the word is off, and none is left for having no display.
    web->setScreenShown(false);
    QCOMPARE(first->next().value(QLatin1String("screen")).toString(), QStringLiteral("off"));
    RawPage second(port);
    QCOMPARE(second.hello(device).value(QLatin1String("ready")).toString(), QStringLiteral("Test phone"));
    // The same phone on a second connection, with its counter at 1 again. Pages are counted, not
    // phones, so this makes two.
    second.console(device, 1, "visible");
    QTRY_COMPARE(web->pagesLooking(), 2);
    QCOMPARE(second.next().value(QLatin1String("screen")).toString(), QStringLiteral("off"));
    second.console(device, 2, "hidden");
    QTRY_COMPARE(web->pagesLooking(), 1);
    // A page in front that goes away is no longer counted.
    first.reset();
    QTRY_COMPARE(web->pagesLooking(), 0);
    QCOMPARE(looking.last().first().toInt(), 0);
}

void tst_webRemote::aFloodOfPointsIsCut()
{
    QSignalSpy pointed(web.get(), &WebRemote::pointed);
    QSignalSpy lifted(web.get(), &WebRemote::lifted);
    RawPage page(port);
    const Device device = page.pair(pairing->secret().toLatin1());
    quint64 n = 0;
    for (int i = 0; i < 3 * WebRemote::pointsPerSecond; ++i)
        page.console(device, ++n, "point:0.5,0.5");
    // The lift is sent last and must get through although the points before it were over the
    // limit. Once it has arrived, all the points have been read and can be counted.
    page.console(device, ++n, "lift");
    QTRY_COMPARE(lifted.count(), 1);
    // The points may fall into two seconds, each with its own allowance, so up to twice the limit
    // can pass.
    QVERIFY2(pointed.count() <= WebRemote::pointsPerSecond * 2, qPrintable(QString::number(pointed.count())));
    QVERIFY(pointed.count() >= WebRemote::pointsPerSecond);
}

// No window is needed here, so the tests run without a display; the event loop that the sockets
// and waits depend on is still there.
QTEST_GUILESS_MAIN(tst_webRemote)
#include "tst_webRemote.moc"
