// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/HttpRequest.h"

#include <QtTest>

// The browser remote's strict reading of a request head: what a browser
// sends is taken, and whatever two readers could read two ways is refused.
class tst_httpRequest : public QObject
{
    Q_OBJECT

  private slots:
    void readsWhatABrowserSends();
    void refuses_data();
    void refuses();
    void findsWhereTheHeadEnds();
};

void tst_httpRequest::readsWhatABrowserSends()
{
    const HttpRequest request(
        "GET /ws?x=1 HTTP/1.1\r\nHost: 127.0.0.1:50002\r\nUpgrade: websocket\r\n"
        "Connection: keep-alive, Upgrade\r\nOrigin: http://127.0.0.1:50002\r\n"
        "Sec-WebSocket-Version: 13\r\nUser-Agent: Mozilla/5.0 (Linux; Android 14)\r\n\r\n");
    // Status 0 means the head was taken; a refused one carries an HTTP status instead, as in the
    // rows of refuses_data.
    QCOMPARE(request.status(), 0);
    QCOMPARE(request.method(), QByteArray("GET"));
    QCOMPARE(request.path(), QByteArray("/ws"));
    QCOMPARE(request.header("host"), QByteArray("127.0.0.1:50002"));
    // "upgrade" must be found as one item of the list "keep-alive, Upgrade", whatever its case.
    QVERIFY(request.headerHasToken("connection", "upgrade"));
    QVERIFY(request.headerHasToken("upgrade", "websocket"));
    QVERIFY(!request.hasHeader("cookie"));
}

void tst_httpRequest::refuses_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<int>("status");
    // The line brings its own line end, so the lone "\r\n" after it in the rows is the empty line
    // that ends the head.
    const QByteArray host = "Host: 127.0.0.1:50002\r\n";
    QTest::newRow("no host") << QByteArray("GET / HTTP/1.1\r\n\r\n") << 400;
    QTest::newRow("two hosts") << QByteArray("GET / HTTP/1.1\r\n" + host + host + "\r\n") << 400;
    QTest::newRow("two origins") << QByteArray("GET /ws HTTP/1.1\r\n" + host
                                               + "Origin: http://a\r\nOrigin: http://b\r\n\r\n")
                                 << 400;
    QTest::newRow("a post") << QByteArray("POST / HTTP/1.1\r\n" + host + "\r\n") << 405;
    QTest::newRow("a body") << QByteArray("GET / HTTP/1.1\r\n" + host + "Content-Length: 5\r\n\r\n") << 400;
    QTest::newRow("chunked") << QByteArray("GET / HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n")
                             << 400;
    QTest::newRow("a folded header") << QByteArray("GET / HTTP/1.1\r\n" + host + "X-A: b\r\n c\r\n\r\n")
                                     << 400;
    QTest::newRow("a space before the colon")
        << QByteArray("GET / HTTP/1.1\r\nHost : 127.0.0.1\r\n\r\n") << 400;
    QTest::newRow("a bare line feed") << QByteArray("GET / HTTP/1.1\n" + host + "\r\n") << 400;
    // The hex escape stops at the backslash after it; a digit or a letter from a to f there would
    // become part of the character.
    QTest::newRow("a control character")
        << QByteArray("GET / HTTP/1.1\r\n" + host + "X-A: b\x01\r\n\r\n") << 400;
    // QByteArray::trimmed() takes a vertical tab for white space, so a check made after trimming
    // would miss it.
    QTest::newRow("a vertical tab at a value's end")
        << QByteArray("GET / HTTP/1.1\r\nHost: 127.0.0.1\v\r\n\r\n") << 400;
    QTest::newRow("an absolute target")
        << QByteArray("GET http://127.0.0.1/ HTTP/1.1\r\n" + host + "\r\n") << 400;
    // The target starts with a slash, so a look at its first character alone would take it; read
    // as a URL reference it names the host "evil".
    QTest::newRow("a target for another server")
        << QByteArray("GET //evil/ HTTP/1.1\r\n" + host + "\r\n") << 400;
    QTest::newRow("HTTP/2 text") << QByteArray("GET / HTTP/2\r\n" + host + "\r\n") << 400;
    QTest::newRow("two spaces") << QByteArray("GET  / HTTP/1.1\r\n" + host + "\r\n") << 400;
    // The slash comes on top of maxTargetBytes letters: one byte over.
    QTest::newRow("a long target") << QByteArray("GET /" + QByteArray(HttpRequest::maxTargetBytes, 'a')
                                                 + " HTTP/1.1\r\n" + host + "\r\n")
                                   << 414;
    // With Host as the first, the loop brings the head to maxHeaders + 1 headers.
    QByteArray many = "GET / HTTP/1.1\r\n" + host;
    for (int i = 0; i < HttpRequest::maxHeaders; ++i)
        many += "X-" + QByteArray::number(i) + ": 1\r\n";
    QTest::newRow("too many headers") << QByteArray(many + "\r\n") << 431;
    // One long header beside Host, so that the size is over the limit and not the count.
    QTest::newRow("a head too large") << QByteArray(
        "GET / HTTP/1.1\r\n" + host + "X-A: " + QByteArray(HttpRequest::maxHeadBytes, 'a') + "\r\n\r\n")
                                      << 431;
}

void tst_httpRequest::refuses()
{
    QFETCH(QByteArray, head);
    QFETCH(int, status);
    QCOMPARE(HttpRequest(head).status(), status);
}

void tst_httpRequest::findsWhereTheHeadEnds()
{
    // The last line end only closes the Host line; with no empty line after it, the answer is -1.
    QCOMPARE(HttpRequest::headEnd("GET / HTTP/1.1\r\nHost: a\r\n"), -1);
    // The request line is 14 bytes and the two line ends are 4, so 18 is the offset of the "m" in
    // "more".
    QCOMPARE(HttpRequest::headEnd("GET / HTTP/1.1\r\n\r\nmore"), 18);
}

QTEST_APPLESS_MAIN(tst_httpRequest)
#include "tst_httpRequest.moc"
