// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/core/ButtonAction.h"
#include "receiver/web/HttpRequest.h"
#include "receiver/core/keyNames.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/core/Receiver.h"
#include "receiver/web/WebRemote.h"
#include "support/core/FakeKeyMaker.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QtTest>
#include <memory>

// The browser remote in this process, the real receiver core and a fake key
// maker behind it, and real WebSockets in front of it on loopback, speaking
// as the page does.
class tst_webRemote : public QObject
{
    Q_OBJECT

  private slots:
    void init();
    void cleanup();
    void aPairedPagePressesThroughTheReceiver();
    void theCodeForTypingPairsToo_data();
    void theCodeForTypingPairsToo();
    void aPairingKeepsOnlyTheTokensHash();
    void aTokenStillWorksAfterARestart();
    void nothingPressesWithout_data();
    void nothingPressesWithout();
    void aForeignOriginIsRefused_data();
    void aForeignOriginIsRefused();
    void aRemovedPhoneIsCutOffAtOnce();
    void wrongSecretsMakeANewOne();
    void pressesOverTheRateAreDroppedAndLoggedOnce();
    void aLargeMessageCloses();
    void connectionsFromOneAddressAreLimited();
    void aLargeHeadIsRefused();
    void thePageHasTheTwelveButtonsInOrder();
    void theAllowListAppliesToTheWebPort();

  private:
    void start(const AllowList &allowed = AllowList::localNetworks());
    void stop();
    std::unique_ptr<QWebSocket> open(const QString &origin = QString(), const QString &host = QString());
    QJsonObject reply(QWebSocket &socket);
    void send(QWebSocket &socket, const QJsonObject &message);
    QString pair(QWebSocket &socket, const QString &secret);
    QByteArray get(const QByteArray &request);
    QStringList madeTexts() const;
    void onlyAPairedPagesPressIsMade();

    QTemporaryDir folder;
    FakeKeyMaker keys;
    QStringList logLines;
    QList<QJsonObject> replies;
    std::unique_ptr<Receiver> receiver;
    std::unique_ptr<PhonePairing> pairing;
    std::unique_ptr<WebRemote> web;
    quint16 port = 0;
};

void tst_webRemote::init()
{
    keys = FakeKeyMaker();
    logLines.clear();
    QFile::remove(folder.filePath(QStringLiteral("phones.json")));
    port = 0;
    start();
}

void tst_webRemote::cleanup()
{
    stop();
}

void tst_webRemote::start(const AllowList &allowed)
{
    ReceiverOptions options;
    options.address = QHostAddress::LocalHost;
    options.port = 0;
    const auto logLine = [this](const QString &peer, const QString &text) {
        logLines << peer + QLatin1String("  ") + text;
    };
    receiver = std::make_unique<Receiver>(options, defaultButtonActions(), keys, logLine);
    receiver->listen();
    pairing = std::make_unique<PhonePairing>(folder.filePath(QStringLiteral("phones.json")));
    web = std::make_unique<WebRemote>(
        QHostAddress::LocalHost, port, allowed, *pairing,
        [this](const QString &source, std::size_t row) { receiver->press(source, row); }, logLine);
    web->listen();
    port = web->port();
}

void tst_webRemote::stop()
{
    web.reset();
    pairing.reset();
    receiver.reset();
}

std::unique_ptr<QWebSocket> tst_webRemote::open(const QString &origin, const QString &host)
{
    const QString own = QStringLiteral("127.0.0.1:%1").arg(port);
    auto socket = std::make_unique<QWebSocket>(origin.isEmpty() ? QStringLiteral("http://") + own : origin);
    connect(socket.get(), &QWebSocket::textMessageReceived, this,
            [this](const QString &text) { replies << QJsonDocument::fromJson(text.toUtf8()).object(); });
    QNetworkRequest request(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(port)));
    if (!host.isEmpty())
        request.setRawHeader("Host", host.toLatin1());
    socket->open(request);
    return socket;
}

void tst_webRemote::send(QWebSocket &socket, const QJsonObject &message)
{
    QTRY_COMPARE(socket.state(), QAbstractSocket::ConnectedState);
    socket.sendTextMessage(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact)));
}

QJsonObject tst_webRemote::reply(QWebSocket &)
{
    const int before = static_cast<int>(replies.size());
    if (!QTest::qWaitFor([&]() { return replies.size() > before; }, 5000))
        return QJsonObject();
    return replies.last();
}

QString tst_webRemote::pair(QWebSocket &socket, const QString &secret)
{
    replies.clear();
    send(socket, {{"pair", secret}, {"name", "Test phone"}});
    if (!QTest::qWaitFor([&]() { return !replies.isEmpty(); }, 5000))
        return QString();
    return replies.isEmpty() ? QString() : replies.first().value(QLatin1String("paired")).toString();
}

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

QStringList tst_webRemote::madeTexts() const
{
    QStringList texts;
    for (const FakeKeyMaker::Made &made : keys.made)
        texts << (made.isKey ? keyStrokeText(made.stroke)
                             : QStringLiteral("window %1").arg(static_cast<int>(made.window)));
    return texts;
}

// A press from a page paired now, after whatever was tried before it: when
// that is the only key made, nothing before it made one.
void tst_webRemote::onlyAPairedPagesPressIsMade()
{
    auto page = open();
    QVERIFY(!pair(*page, pairing->secret()).isEmpty());
    send(*page, {{"press", "command2"}});
    QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
}

void tst_webRemote::aPairedPagePressesThroughTheReceiver()
{
    auto page = open();
    QVERIFY(!pair(*page, pairing->secret()).isEmpty());
    for (const char *word : {"command1", "command2", "command8", "command9", "command12"})
        send(*page, {{"press", word}});
    // command8 is Music On; Quit Slideshow does nothing by default.
    QTRY_COMPARE(madeTexts(), (QStringList{"PgDown", "PgUp", "Media Play", "window 0"}));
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
    QString code = pairing->code();
    if (smallLetters)
        code = code.toLower();
    if (!dash)
        code.remove(QLatin1Char('-'));
    auto page = open();
    QVERIFY(!pair(*page, code).isEmpty());
    send(*page, {{"press", "command2"}});
    QTRY_COMPARE(madeTexts(), QStringList{"PgUp"});
}

void tst_webRemote::aPairingKeepsOnlyTheTokensHash()
{
    const QString secret = pairing->secret();
    auto page = open();
    const QString token = pair(*page, secret);
    QCOMPARE(QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding).size(),
             PhonePairing::tokenBytes);
    QFile file(folder.filePath(QStringLiteral("phones.json")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray kept = file.readAll();
    QVERIFY(!kept.contains(token.toLatin1()));
    QVERIFY(kept.contains(QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256).toHex()));
    QVERIFY(kept.contains("Test phone"));
#if defined(Q_OS_UNIX)
    // For its owner alone, though it holds no token.
    QCOMPARE(file.permissions()
                 & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                    | QFileDevice::WriteOther),
             QFileDevice::Permissions());
#endif
    QCOMPARE(pairing->phones().size(), 1);
    // Used once: a new secret is in force, and no log line tells either.
    QVERIFY(pairing->secret() != secret);
    for (const QString &line : std::as_const(logLines)) {
        QVERIFY2(!line.contains(token) && !line.contains(secret), qPrintable(line));
        QVERIFY2(!line.contains(pairing->secret()), qPrintable(line));
    }
}

void tst_webRemote::aTokenStillWorksAfterARestart()
{
    QString token;
    {
        auto page = open();
        token = pair(*page, pairing->secret());
    }
    stop();
    start();
    auto page = open();
    replies.clear();
    send(*page, {{"token", token}, {"name", "Test phone"}});
    QCOMPARE(reply(*page).value(QLatin1String("ready")).toString(), QStringLiteral("Test phone"));
    send(*page, {{"press", "command1"}});
    QTRY_COMPARE(madeTexts(), QStringList{"PgDown"});
}

void tst_webRemote::nothingPressesWithout_data()
{
    QTest::addColumn<QString>("hello");
    QTest::newRow("any token") << QString();
    QTest::newRow("a valid token") << QStringLiteral("wrong token");
    QTest::newRow("the secret in force") << QStringLiteral("stale secret");
}

void tst_webRemote::nothingPressesWithout()
{
    QFETCH(QString, hello);
    auto page = open();
    replies.clear();
    if (hello == QLatin1String("wrong token")) {
        send(*page, {{"token", QString(43, QLatin1Char('A'))}});
        QCOMPARE(reply(*page).value(QLatin1String("unpaired")).toString(), QStringLiteral("unknown-token"));
    } else if (hello == QLatin1String("stale secret")) {
        const QString used = pairing->secret();
        auto first = open();
        QVERIFY(!pair(*first, used).isEmpty());
        replies.clear();
        send(*page, {{"pair", used}});
        QCOMPARE(reply(*page).value(QLatin1String("unpaired")).toString(), QStringLiteral("wrong-secret"));
    } else {
        send(*page, {{"press", "command1"}});
        QCOMPARE(reply(*page).value(QLatin1String("unpaired")).toString(), QStringLiteral("not-paired"));
    }
    QTRY_COMPARE(page->state(), QAbstractSocket::UnconnectedState);
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::aForeignOriginIsRefused_data()
{
    QTest::addColumn<QString>("origin");
    QTest::addColumn<QString>("host");
    QTest::newRow("a page elsewhere") << QStringLiteral("http://evil.example") << QString();
    QTest::newRow("the same address, another port") << QStringLiteral("http://127.0.0.1:1") << QString();
    QTest::newRow("https") << QStringLiteral("https://127.0.0.1:%1") << QString();
    QTest::newRow("a name made to point here")
        << QStringLiteral("http://rebound.example:%1") << QStringLiteral("rebound.example:%1");
}

void tst_webRemote::aForeignOriginIsRefused()
{
    QFETCH(QString, origin);
    QFETCH(QString, host);
    auto page = open(origin.contains(QLatin1String("%1")) ? origin.arg(port) : origin,
                     host.contains(QLatin1String("%1")) ? host.arg(port) : host);
    QSignalSpy connected(page.get(), &QWebSocket::connected);
    QTRY_VERIFY(page->state() == QAbstractSocket::UnconnectedState);
    QCOMPARE(connected.size(), 0);
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::aRemovedPhoneIsCutOffAtOnce()
{
    auto page = open();
    QVERIFY(!pair(*page, pairing->secret()).isEmpty());
    QSignalSpy changed(pairing.get(), &PhonePairing::phonesChanged);
    pairing->remove(pairing->phones().first().id);
    QCOMPARE(changed.size(), 1);
    QVERIFY(pairing->phones().isEmpty());
    // No press gets in between: it is cut off inside remove().
    page->sendTextMessage(QStringLiteral("{\"press\":\"command1\"}"));
    QTRY_COMPARE(page->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(replies.last().value(QLatin1String("unpaired")).toString(), QStringLiteral("removed"));
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::wrongSecretsMakeANewOne()
{
    const QString secret = pairing->secret();
    QSignalSpy tooMany(pairing.get(), &PhonePairing::tooManyWrongSecrets);
    for (int i = 0; i < PhonePairing::wrongTriesAllowed; ++i) {
        auto page = open();
        replies.clear();
        send(*page, {{"pair", QStringLiteral("ABCD-EFGH")}});
        QCOMPARE(reply(*page).value(QLatin1String("unpaired")).toString(), QStringLiteral("wrong-secret"));
    }
    QCOMPARE(tooMany.size(), 1);
    auto late = open();
    replies.clear();
    send(*late, {{"pair", secret}});
    QCOMPARE(reply(*late).value(QLatin1String("unpaired")).toString(), QStringLiteral("wrong-secret"));
}

void tst_webRemote::pressesOverTheRateAreDroppedAndLoggedOnce()
{
    auto page = open();
    QVERIFY(!pair(*page, pairing->secret()).isEmpty());
    const int sent = 3 * WebRemote::pressesPerSecond;
    for (int i = 0; i < sent; ++i)
        page->sendTextMessage(QStringLiteral("{\"press\":\"command2\"}"));
    QTRY_VERIFY(std::count_if(logLines.begin(), logLines.end(),
                              [](const QString &line) {
                                  return line.contains(QLatin1String("command2"))
                                         || line.contains(QLatin1String("in a second"));
                              })
                >= WebRemote::pressesPerSecond + 1);
    // They may straddle a second; never more than two seconds' worth.
    QVERIFY(keys.made.size() >= WebRemote::pressesPerSecond);
    QVERIFY(keys.made.size() <= 2 * WebRemote::pressesPerSecond);
    const auto limitLines = std::count_if(logLines.begin(), logLines.end(), [](const QString &line) {
        return line.contains(QLatin1String("more than 20 times in a second"));
    });
    QVERIFY(limitLines >= 1 && limitLines <= 2);
}

void tst_webRemote::aLargeMessageCloses()
{
    auto page = open();
    QVERIFY(!pair(*page, pairing->secret()).isEmpty());
    page->sendTextMessage(QStringLiteral("{\"press\":\"command1\",\"x\":\"%1\"}")
                              .arg(QString(WebRemote::maxMessageBytes, QLatin1Char('x'))));
    QTRY_COMPARE(page->state(), QAbstractSocket::UnconnectedState);
    onlyAPairedPagesPressIsMade();
}

void tst_webRemote::connectionsFromOneAddressAreLimited()
{
    std::vector<std::unique_ptr<QTcpSocket>> held;
    for (int i = 0; i < WebRemote::maxConnectionsPerAddress + 2; ++i) {
        held.push_back(std::make_unique<QTcpSocket>());
        held.back()->connectToHost(QHostAddress::LocalHost, port);
        QVERIFY(held.back()->waitForConnected(5000));
    }
    QTRY_VERIFY(
        std::count_if(held.begin(), held.end(),
                      [](const auto &socket) { return socket->state() == QAbstractSocket::UnconnectedState; })
        == 2);
    const auto limitLines = std::count_if(logLines.begin(), logLines.end(), [](const QString &line) {
        return line.contains(QLatin1String("connections from one address at once is the limit"));
    });
    QCOMPARE(limitLines, 1);
    // Once they go, the address may come again.
    held.clear();
    QTRY_VERIFY(get("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n")
                    .startsWith("HTTP/1.1 200 OK"));
}

void tst_webRemote::aLargeHeadIsRefused()
{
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
        at = answer.indexOf(QByteArray(">") + caption + "</button>", at);
        QVERIFY2(at > 0, caption);
    }
    QVERIFY(answer.contains("id=\"Command7\" data-word=\"command8\" accesskey=\"m\">Music On</button>"));
    QVERIFY(!answer.contains("http://") && !answer.contains("https://"));
}

void tst_webRemote::theAllowListAppliesToTheWebPort()
{
    stop();
    AllowList elsewhere;
    elsewhere.add(*AllowList::parseRange(QStringLiteral("10.0.0.0/8")));
    start(elsewhere);
    QCOMPARE(get("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port) + "\r\n\r\n"), QByteArray());
    auto page = open();
    QTRY_COMPARE(page->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(logLines.last().contains(
        QLatin1String("browser remote refused: not in the allowed addresses (10.0.0.0/8)")));
    QVERIFY(keys.made.isEmpty());
}

QTEST_GUILESS_MAIN(tst_webRemote)
#include "tst_webRemote.moc"
