// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/wayland/PortalKeyMaker.h"

#include "platform/wayland/linuxKeyCode.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusReply>
#include <QDBusVariant>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <cstdint>
#include <stdexcept>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <wayland-client.h>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString remoteDesktop = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
constexpr uint keyboardDevice = 1;
constexpr int shortAnswer = 10000;
// The desktop may ask the user first; a person takes their time.
constexpr int userAnswer = 180000;

std::string portalError(const QDBusMessage &reply)
{
    return reply.errorName().toStdString() + ": " + reply.errorMessage().toStdString();
}

} // namespace

bool PortalKeyMaker::offered()
{
    QDBusMessage ask = QDBusMessage::createMethodCall(
        portalService, portalPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    ask << remoteDesktop << QStringLiteral("AvailableDeviceTypes");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(ask, QDBus::Block, 5000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt() & keyboardDevice;
}

PortalKeyMaker::PortalKeyMaker()
    : bus(QDBusConnection::sessionBus())
{
    if (!bus.isConnected())
        throw std::runtime_error("there is no D-Bus session bus to reach the desktop's portal on");
    handles.ended = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    handles.watched = epoll_create1(EPOLL_CLOEXEC);
    epoll_event readable{};
    readable.events = EPOLLIN;
    readable.data.fd = handles.ended;
    epoll_ctl(handles.watched, EPOLL_CTL_ADD, handles.ended, &readable);
    // The keys go through the portal, yet a compositor that dies leaves the
    // portal's session standing: its end is seen on a connection of our own.
    handles.compositor = wl_display_connect(nullptr);
    if (handles.compositor) {
        readable.data.fd = wl_display_get_fd(handles.compositor);
        epoll_ctl(handles.watched, EPOLL_CTL_ADD, readable.data.fd, &readable);
    }
    portalWatch.setConnection(bus);
    portalWatch.addWatchedService(portalService);
    portalWatch.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    connect(&portalWatch, &QDBusServiceWatcher::serviceUnregistered, this,
            &PortalKeyMaker::portal_unregistered);

    QVariantMap created =
        request(QStringLiteral("CreateSession"), {},
                {{QStringLiteral("session_handle_token"), QStringLiteral("tolvane")}}, shortAnswer);
    session = created.value(QStringLiteral("session_handle")).toString();
    if (session.isEmpty())
        throw std::runtime_error("the desktop's portal made no remote desktop session");
    bus.connect(portalService, session, QStringLiteral("org.freedesktop.portal.Session"),
                QStringLiteral("Closed"), this, SLOT(session_Closed(QVariantMap)));
    request(QStringLiteral("SelectDevices"), {QVariant::fromValue(QDBusObjectPath(session))},
            {{QStringLiteral("types"), keyboardDevice}}, shortAnswer);
    const QVariantMap started = request(
        QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(session)), QString()}, {}, userAnswer);
    if (!(started.value(QStringLiteral("devices")).toUInt() & keyboardDevice))
        throw KeysRefused("the desktop allowed no keyboard to this remote desktop session");
    if (KWinWindows::offered(bus))
        kwin = std::make_unique<KWinWindows>(bus);
    // The first key of a new session can be lost on its way in: a Shift
    // tapped now takes that loss, before any real key.
    sinceStart.start();
    tapShift();
}

PortalKeyMaker::~PortalKeyMaker()
{
    if (!session.isEmpty() && endReason.empty())
        bus.call(QDBusMessage::createMethodCall(portalService, session,
                                                QStringLiteral("org.freedesktop.portal.Session"),
                                                QStringLiteral("Close")),
                 QDBus::Block, 2000);
}

PortalKeyMaker::Handles::~Handles()
{
    if (compositor)
        wl_display_disconnect(compositor);
    if (watched >= 0)
        close(watched);
    if (ended >= 0)
        close(ended);
}

QVariantMap PortalKeyMaker::request(const QString &method, QList<QVariant> arguments, QVariantMap options,
                                    int timeoutMs)
{
    // The portal answers on a request object whose path it makes from our
    // name and a token of ours: listen there before asking.
    const QString token = QStringLiteral("tolvane%1").arg(++tokenCount);
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    QString requestPath = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");
    bus.connect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                SLOT(request_Response(uint, QVariantMap)));
    answered = false;
    options.insert(QStringLiteral("handle_token"), token);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, remoteDesktop, method);
    arguments << options;
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, shortAnswer);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                       SLOT(request_Response(uint, QVariantMap)));
        throw std::runtime_error("the desktop's portal refused " + method.toStdString() + " ("
                                 + portalError(reply) + ")");
    }
    QEventLoop loop;
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    waiting = &loop;
    if (!answered && !portalGone)
        loop.exec();
    waiting = nullptr;
    bus.disconnect(portalService, requestPath, requestInterface, QStringLiteral("Response"), this,
                   SLOT(request_Response(uint, QVariantMap)));
    // A refusal closes the session too, and its Closed may come first: the
    // request's own answer says more.
    if (answered && response == 1)
        throw KeysRefused("the request to allow remote interaction was refused");
    if (!endReason.empty())
        throw std::runtime_error(endReason);
    if (!answered)
        throw std::runtime_error("the desktop's portal did not answer " + method.toStdString());
    if (response != 0)
        throw std::runtime_error("the desktop's portal could not " + method.toStdString());
    return results;
}

void PortalKeyMaker::request_Response(uint answer, const QVariantMap &answerResults)
{
    answered = true;
    response = answer;
    results = answerResults;
    if (waiting)
        waiting->quit();
}

void PortalKeyMaker::session_Closed(const QVariantMap &)
{
    // While a request waits, its own answer follows and is waited for, a
    // little while.
    QEventLoop *request = waiting;
    waiting = nullptr;
    end("the desktop ended the remote desktop session");
    waiting = request;
    if (waiting)
        QTimer::singleShot(2000, waiting, &QEventLoop::quit);
}

void PortalKeyMaker::portal_unregistered()
{
    portalGone = true;
    end("the desktop's portal went away");
}

void PortalKeyMaker::end(const char *why)
{
    if (!endReason.empty())
        return;
    endReason = why;
    const std::uint64_t one = 1;
    if (handles.ended >= 0)
        (void)!write(handles.ended, &one, sizeof one);
    if (waiting)
        waiting->quit();
}

void PortalKeyMaker::sendKey(unsigned code, bool down)
{
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, remoteDesktop,
                                                       QStringLiteral("NotifyKeyboardKeycode"));
    call << QVariant::fromValue(QDBusObjectPath(session)) << QVariantMap() << static_cast<int>(code)
         << static_cast<uint>(down ? 1 : 0);
    // Each event waits for its answer: the portal may handle calls side by
    // side, and events sent without waiting were seen out of order at the
    // desktop (a Shift left held, keys lost).
    const QDBusMessage reply = bus.call(call, QDBus::Block, shortAnswer);
    if (reply.type() != QDBusMessage::ReplyMessage)
        throw std::runtime_error("the desktop's portal refused the key (" + portalError(reply) + ")");
}

void PortalKeyMaker::press(const KeyStroke &stroke)
{
    if (!endReason.empty())
        throw std::runtime_error(endReason);
    // A busy desktop drops what comes before its new keyboard is in place,
    // and says nothing of when it is: a key right after Start (Ask again,
    // then a press at once) waits for the moment a desktop needs, and a
    // second tap takes the first-key loss there.
    if (!tappedBeforeFirstKey) {
        const qint64 left = settleTime - sinceStart.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(left));
        tapShift();
        tappedBeforeFirstKey = true;
    }
    sendStroke(stroke, [this](unsigned code, bool down) { sendKey(code, down); });
}

void PortalKeyMaker::tapShift()
{
    sendKey(linuxModifierCode(KeyModifier::Shift), true);
    sendKey(linuxModifierCode(KeyModifier::Shift), false);
}

void PortalKeyMaker::changeWindow(WindowAction action)
{
    if (kwin) {
        kwin->change(action);
        return;
    }
    const QString desktop = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    if (!desktop.contains(QLatin1String("GNOME"), Qt::CaseInsensitive))
        throw std::runtime_error("windows are changed on GNOME and KDE Plasma only; bind the button to this "
                                 "desktop's own shortcut in the settings file");
    // GNOME's own shortcuts. It cannot say which window is in front, so
    // this reaches whatever has the focus; a window it minimized comes back
    // only by Alt+Tab, which brings back the window used last.
    switch (action) {
    case WindowAction::Minimize:
        press({Key('H'), KeyModifier::Meta});
        minimizedByShortcut = true;
        break;
    case WindowAction::Maximize:
        press({Key::Up, KeyModifier::Meta});
        break;
    case WindowAction::Normal:
        if (minimizedByShortcut) {
            press({Key::Tab, KeyModifier::Alt});
            minimizedByShortcut = false;
        } else {
            press({Key::Down, KeyModifier::Meta});
        }
        break;
    }
}

std::vector<std::string> PortalKeyMaker::programInFront()
{
    return kwin ? kwin->programInFront() : std::vector<std::string>{};
}

int PortalKeyMaker::connectionHandle() const
{
    return handles.watched;
}

void PortalKeyMaker::checkConnection()
{
    if (!endReason.empty())
        throw std::runtime_error(endReason);
    if (!handles.compositor)
        return;
    // The compositor sends this connection nothing but its end.
    while (wl_display_prepare_read(handles.compositor) != 0)
        wl_display_dispatch_pending(handles.compositor);
    if (wl_display_read_events(handles.compositor) < 0
        || wl_display_dispatch_pending(handles.compositor) < 0) {
        endReason = "the Wayland compositor went away";
        throw std::runtime_error(endReason);
    }
}
