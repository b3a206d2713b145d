// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/wayland/SwayWindows.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Changes windows on sway, and names the one in front, through sway's IPC socket. Each question
// goes out on a fresh connection: ask sends it and parses the JSON that comes back, focusedWindow
// searches the returned tree, and run sends a command and checks its results. Between calls only
// the id of the window that Minimize put in the scratchpad is kept. Failures travel as
// std::runtime_error, which programInFront turns into an empty list.
constexpr std::uint32_t runCommand = 0;
constexpr std::uint32_t getTree = 4;
constexpr char magic[] = "i3-ipc";
// Without the closing null that sizeof counts: 6 bytes go on the wire, not 7.
constexpr std::size_t magicSize = sizeof magic - 1;

bool sendAll(int fd, const char *data, std::size_t size)
{
    while (size > 0) {
        // A connection closed by sway would otherwise raise SIGPIPE and end the program; with the
        // flag it is an error to return. One call may take only part of the data, hence the loop.
        const ssize_t sent = send(fd, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<std::size_t>(sent);
    }
    return true;
}

bool receiveAll(int fd, char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

// One request and its answer, on a connection of its own: sway answers
// each at once, and the receiver asks only when a button says so.
QJsonDocument ask(std::uint32_t type, const QByteArray &payload)
{
    const char *path = std::getenv("SWAYSOCK");
    if (!path || !*path)
        throw std::runtime_error("windows can only be changed on sway through its IPC socket, and SWAYSOCK "
                                 "is not set");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An equal length is too long as well: the copy below also writes the ending null.
    if (std::strlen(path) >= sizeof address.sun_path)
        throw std::runtime_error("sway's IPC socket path is too long");
    std::strcpy(address.sun_path, path);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
        if (fd >= 0)
            close(fd);
        throw std::runtime_error(std::string("cannot reach sway's IPC socket ") + path);
    }
    // Magic, length, type, then the payload, with the numbers in the machine's own byte order. The
    // length counts the payload alone: a getTree message has length 0 and is 14 bytes long.
    QByteArray message(magic, magicSize);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char *>(&length), sizeof length);
    message.append(reinterpret_cast<const char *>(&type), sizeof type);
    message.append(payload);
    char header[magicSize + 8];
    std::uint32_t answerLength = 0;
    QByteArray answer;
    bool done = sendAll(fd, message.constData(), static_cast<std::size_t>(message.size()))
                && receiveAll(fd, header, sizeof header) && std::memcmp(header, magic, magicSize) == 0;
    if (done) {
        std::memcpy(&answerLength, header + magicSize, sizeof answerLength);
        answer.resize(static_cast<qsizetype>(answerLength));
        done = receiveAll(fd, answer.data(), answerLength);
    }
    close(fd);
    if (!done)
        throw std::runtime_error("sway did not answer on its IPC socket");
    return QJsonDocument::fromJson(answer);
}

bool isWindow(const QJsonObject &node)
{
    // Workspaces and outputs are containers too; a program's window has
    // a process of its own.
    const QString type = node.value(QLatin1String("type")).toString();
    // A container that only groups others can have the type con too, but it has no pid, which
    // reads as 0.
    return (type == QLatin1String("con") || type == QLatin1String("floating_con"))
           && node.value(QLatin1String("pid")).toInt() > 0;
}

QJsonObject findFocused(const QJsonObject &node)
{
    // A focused workspace gives an empty object, the same as nothing found: no window is in front.
    if (node.value(QLatin1String("focused")).toBool())
        return isWindow(node) ? node : QJsonObject();
    for (const char *children : {"nodes", "floating_nodes"})
        for (const QJsonValue &child : node.value(QLatin1String(children)).toArray()) {
            const QJsonObject found = findFocused(child.toObject());
            if (!found.isEmpty())
                return found;
        }
    return {};
}

} // namespace

QJsonObject SwayWindows::focusedWindow()
{
    return findFocused(ask(getTree, {}).object());
}

void SwayWindows::run(const QString &command)
{
    const QJsonDocument answer = ask(runCommand, command.toUtf8());
    // sway gives a result for each command in the text; the first that failed throws with sway's
    // own words.
    for (const QJsonValue &result : answer.array())
        if (!result.toObject().value(QLatin1String("success")).toBool())
            throw std::runtime_error(
                "sway refused \"" + command.toStdString()
                + "\": " + result.toObject().value(QLatin1String("error")).toString().toStdString());
}

void SwayWindows::change(WindowAction action)
{
    if (action == WindowAction::Normal && minimized != 0) {
        const qint64 window = minimized;
        // Cleared before the try, so a window that cannot be brought back is tried only once.
        minimized = 0;
        // Gone from the scratchpad meanwhile (closed, or shown by hand):
        // then Normal means the window in front, as without a Minimize.
        try {
            // The comma keeps the con_id for the second command too. That one puts the window back
            // among the tiled ones, since the scratchpad makes its windows floating.
            run(QStringLiteral("[con_id=%1] scratchpad show, floating disable").arg(window));
            return;
        } catch (const std::runtime_error &) {
        }
    }
    const QJsonObject window = focusedWindow();
    if (window.isEmpty())
        throw std::runtime_error(action == WindowAction::Minimize && minimized != 0
                                     ? "no program's window is in front (the one minimized before is "
                                       "still kept for Normal)"
                                     : "no program's window is in front");
    // The commands name this id, so they reach the window found here even when the focus moves
    // meanwhile.
    const qint64 id = window.value(QLatin1String("id")).toInteger();
    switch (action) {
    case WindowAction::Minimize:
        run(QStringLiteral("[con_id=%1] move scratchpad").arg(id));
        // Noted only after sway agreed; a refused Minimize leaves the earlier id in place.
        minimized = id;
        break;
    case WindowAction::Maximize:
        run(QStringLiteral("[con_id=%1] fullscreen enable").arg(id));
        break;
    case WindowAction::Normal:
        run(QStringLiteral("[con_id=%1] fullscreen disable").arg(id));
        break;
    }
}

std::vector<std::string> SwayWindows::programInFront()
{
    QJsonObject window;
    try {
        window = focusedWindow();
    } catch (const std::runtime_error &) {
        return {};
    }
    std::vector<std::string> names;
    // Native Wayland windows have an app_id. For X11 ones it is null and reads as empty, and the
    // names come from the class and instance below.
    const QString appId = window.value(QLatin1String("app_id")).toString();
    if (!appId.isEmpty())
        names.push_back(appId.toStdString());
    const QJsonObject x11 = window.value(QLatin1String("window_properties")).toObject();
    for (const char *name : {"class", "instance"}) {
        const QString value = x11.value(QLatin1String(name)).toString();
        if (!value.isEmpty())
            names.push_back(value.toStdString());
    }
    return names;
}
