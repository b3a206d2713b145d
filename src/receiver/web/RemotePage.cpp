// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/web/RemotePage.h"

#include "words/commandTable.h"

#include <QFile>

namespace {

QByteArray resource(const char *name)
{
    QFile file(QStringLiteral(":/web/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the program lacks its page file %s", name);
    return file.readAll();
}

QByteArray escaped(const QByteArray &text)
{
    return QString::fromUtf8(text).toHtmlEscaped().toUtf8();
}

// One real button for each row of the table, in its order, named by its
// caption; the letter after "&" is its access key, as in Tolvane's window.
QByteArray buttons()
{
    QByteArray html;
    for (const CommandRow &row : commandTable) {
        QByteArray caption(row.caption);
        const qsizetype amp = caption.indexOf('&');
        QByteArray key;
        if (amp >= 0 && amp + 1 < caption.size()) {
            key = caption.mid(amp + 1, 1).toLower();
            caption.remove(amp, 1);
        }
        html += "<button type=\"button\" class=\"command\" id=\"" + escaped(row.control) + "\" data-word=\""
                + escaped(row.word) + "\""
                + (key.isEmpty() ? QByteArray() : " accesskey=\"" + escaped(key) + "\"") + ">"
                + escaped(caption) + "</button>\n";
    }
    return html;
}

} // namespace

QByteArray RemotePage::html()
{
    QByteArray page = resource("remote.html");
    page.replace("<!--BUTTONS-->", buttons());
    return page;
}

std::optional<RemotePage::File> RemotePage::file(const QByteArray &path)
{
    if (path == "/")
        return File{"text/html; charset=utf-8", html()};
    if (path == "/remote.css")
        return File{"text/css; charset=utf-8", resource("remote.css")};
    // The scripts: the page's own, and the hashes vendored beside them.
    static const char *const scripts[] = {
        "remote.js",
        "pairingCrypto.js",
        "presenterConsole.js",
        "talkTimer.js",
        "vendor/noble-hashes/_md.js",
        "vendor/noble-hashes/_u64.js",
        "vendor/noble-hashes/hkdf.js",
        "vendor/noble-hashes/hmac.js",
        "vendor/noble-hashes/sha2.js",
        "vendor/noble-hashes/utils.js",
    };
    for (const char *script : scripts)
        if (path == QByteArray("/") + script)
            return File{"text/javascript; charset=utf-8", resource(script)};
    return std::nullopt;
}
