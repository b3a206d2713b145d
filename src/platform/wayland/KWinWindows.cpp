// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/wayland/KWinWindows.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <stdexcept>

namespace {

// Changes windows on KDE Plasma by handing KWin small scripts over D-Bus, and learns the window in
// front from one script that stays loaded there. That script calls windowActivated on an object
// exported on the same bus, and change and programInFront act on what the slot noted. Such calls
// arrive only while events are processed, so both process pending events first. Every script goes
// through runScript, which writes it to a file, loads it and runs it.
const QString kwinService = QStringLiteral("org.kde.KWin");
const QString ourPath = QStringLiteral("/org/tolvane/KWinWindows");

// JavaScript's own quoting of a text.
QString quoted(const QString &text)
{
    QString result = text;
    // Backslashes come first: done second, this would also double the one put before a quote, and
    // the quote would end the text early. So a"b becomes "a\"b".
    result.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + result + QLatin1Char('"');
}

} // namespace

bool KWinWindows::offered(const QDBusConnection &bus)
{
    // A bus that is not connected has no interface object to ask, hence the order.
    return bus.isConnected() && bus.interface()->isServiceRegistered(kwinService).value();
}

KWinWindows::KWinWindows(const QDBusConnection &bus)
    : bus(bus)
{
    // Exported before the script runs: its last line reports the active window at once, and that
    // call needs an object to reach.
    if (!this->bus.registerObject(ourPath, this, QDBusConnection::ExportScriptableSlots))
        throw std::runtime_error("cannot take KWin's answers on the session bus");
    // Tells us each window that becomes active, and the one that is now.
    const QString call = QStringLiteral("callDBus(%1, %2, \"org.tolvane.KWinWindows\", ")
                             .arg(quoted(bus.baseService()), quoted(ourPath));
    // Both places of %1 take the same opening of the call, with our bus name and path in it; each
    // branch adds the method and its four arguments.
    runScript(QStringLiteral("watch"),
              QStringLiteral("function tell(c) {\n"
                             "    if (c)\n"
                             "        %1\"windowActivated\", String(c.internalId), String(c.resourceClass), "
                             "String(c.resourceName), c.normalWindow && !c.minimized);\n"
                             "    else\n"
                             "        %1\"windowActivated\", \"\", \"\", \"\", false);\n"
                             "}\n"
                             "workspace.clientActivated.connect(tell);\n"
                             "tell(workspace.activeClient);\n")
                  .arg(call),
              true);
}

KWinWindows::~KWinWindows()
{
    // A kept script would stay loaded in KWin after we are gone. The answers are not looked at,
    // and each wait ends after two seconds.
    for (const QString &name : keptScripts)
        bus.call(QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"),
                                                QStringLiteral("org.kde.kwin.Scripting"),
                                                QStringLiteral("unloadScript"))
                     << name,
                 QDBus::Block, 2000);
    bus.unregisterObject(ourPath);
}

void KWinWindows::runScript(const QString &name, const QString &text, bool kept)
{
    // The counter makes each name new within this object: tolvane-watch-1, then perhaps
    // tolvane-minimize-2. The file, the loading and the unloading all use it.
    const QString pluginName = QStringLiteral("tolvane-%1-%2").arg(name).arg(++scriptCount);
    const QString path = scripts.filePath(pluginName + QStringLiteral(".js"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write KWin's script");
    file.close();
    const QString scripting = QStringLiteral("org.kde.kwin.Scripting");
    const QDBusMessage loaded =
        bus.call(QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"), scripting,
                                                QStringLiteral("loadScript"))
                     << path << pluginName,
                 QDBus::Block, 5000);
    // An error reply carries a text, which reads as 0 here and would pass for an id, so the
    // reply's type is tested as well.
    const int id = loaded.arguments().value(0).toInt();
    if (loaded.type() != QDBusMessage::ReplyMessage || id < 0)
        throw std::runtime_error("KWin did not take the window's script");
    const QDBusMessage ran =
        bus.call(QDBusMessage::createMethodCall(kwinService, QStringLiteral("/%1").arg(id),
                                                QStringLiteral("org.kde.kwin.Script"), QStringLiteral("run")),
                 QDBus::Block, 5000);
    if (ran.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("KWin did not run the window's script");
    if (kept) {
        keptScripts.push_back(pluginName);
        return;
    }
    // A script has run all of itself by the time run() answers.
    bus.call(QDBusMessage::createMethodCall(kwinService, QStringLiteral("/Scripting"), scripting,
                                            QStringLiteral("unloadScript"))
                 << pluginName,
             QDBus::Block, 5000);
}

void KWinWindows::windowActivated(const QString &id, const QString &resourceClass,
                                  const QString &resourceName, bool normal)
{
    frontId = id;
    // A window that is minimized or not a normal one is no program's window here. Its names are
    // still noted below, but programInFront holds them back.
    frontIsProgram = normal && !id.isEmpty();
    frontNames.clear();
    for (const QString &name : {resourceClass, resourceName})
        if (!name.isEmpty() && !frontNames.contains(name))
            frontNames << name;
}

void KWinWindows::change(WindowAction action)
{
    // What KWin said last may still be on its way.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // A window closed meanwhile leaves c null, and the line added to this search then does
    // nothing; no error comes back.
    const QString window = QStringLiteral("var c = null;\n"
                                          "for (const w of workspace.clientList())\n"
                                          "    if (String(w.internalId) == %1)\n"
                                          "        c = w;\n");
    if (action == WindowAction::Normal && !minimized.isEmpty()) {
        runScript(QStringLiteral("normal"),
                  window.arg(quoted(minimized))
                      + QStringLiteral("if (c) {\n    c.minimized = false;\n"
                                       "    workspace.activeClient = c;\n}\n"),
                  false);
        // Reached only when the script ran, so a failure keeps the id for another try. A window
        // closed meanwhile is forgotten here too.
        minimized.clear();
        return;
    }
    if (!frontIsProgram)
        throw std::runtime_error(
            action == WindowAction::Minimize && !minimized.isEmpty()
                ? "no program's window is in front (the one minimized before is still kept "
                  "for Normal)"
                : "no program's window is in front");
    switch (action) {
    case WindowAction::Minimize:
        runScript(QStringLiteral("minimize"),
                  window.arg(quoted(frontId)) + QStringLiteral("if (c) c.minimized = true;\n"), false);
        minimized = frontId;
        // The record names the window just put away until KWin reports another; this keeps a
        // second change from reaching it.
        frontIsProgram = false;
        break;
    case WindowAction::Maximize:
        runScript(QStringLiteral("maximize"),
                  window.arg(quoted(frontId)) + QStringLiteral("if (c) c.setMaximize(true, true);\n"), false);
        break;
    case WindowAction::Normal:
        runScript(QStringLiteral("normal"),
                  window.arg(quoted(frontId)) + QStringLiteral("if (c) c.setMaximize(false, false);\n"),
                  false);
        break;
    }
}

std::vector<std::string> KWinWindows::programInFront()
{
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    std::vector<std::string> names;
    if (frontIsProgram)
        for (const QString &name : frontNames)
            names.push_back(name.toStdString());
    return names;
}
