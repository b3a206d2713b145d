// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/KeyMaker.h"
#include "platform/KeysRefused.h"
#include "platform/wayland/KWinWindows.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <stdexcept>

// KeyMaker on GNOME and KDE Plasma: keys through the desktop's
// RemoteDesktop portal (org.freedesktop.portal.RemoteDesktop), on a session
// opened once, when the receiver starts, so that a desktop that asks the
// user asks then and not in the middle of a talk. Needs a running Qt event
// loop's application object; its answers come as D-Bus signals.
struct wl_display;

class PortalKeyMaker final : public QObject, public KeyMaker
{
    Q_OBJECT

  public:
    // Opens the session: CreateSession, SelectDevices (the keyboard), Start.
    // Throws std::runtime_error when there is no portal with RemoteDesktop,
    // when the user refuses (KeysRefused), or when no answer comes.
    PortalKeyMaker();
    ~PortalKeyMaker() override;
    PortalKeyMaker(const PortalKeyMaker &) = delete;
    PortalKeyMaker &operator=(const PortalKeyMaker &) = delete;

    // The user said no to the desktop's question: KeysRefused.

    // Whether the session bus has a portal that offers keyboards through
    // RemoteDesktop, asked without opening a session (which would ask the user).
    static bool offered();

    void press(const KeyStroke &stroke) override;
    // KDE: through KWin's scripting; GNOME: its default shortcuts
    // (Super+Up, Super+Down, Super+H; Alt+Tab after Minimize).
    void changeWindow(WindowAction action) override;
    // Known on KDE only: GNOME tells no program which window is in front.
    std::vector<std::string> programInFront() override;
    int connectionHandle() const override;
    void checkConnection() override;

  private slots:
    // Qt D-Bus connects signals by their signature only, so these are slots.
    void request_Response(uint response, const QVariantMap &results);
    void session_Closed(const QVariantMap &details);

  private:
    void portal_unregistered();
    // Calls one of RemoteDesktop's requests and waits for its Response.
    QVariantMap request(const QString &method, QList<QVariant> arguments, QVariantMap options, int timeoutMs);
    void sendKey(unsigned code, bool down);
    // Takes the loss of a new session's first key event.
    void tapShift();
    void end(const char *why);

    QDBusConnection bus;
    QDBusServiceWatcher portalWatch;
    QString session;
    // The answer to the request being waited for.
    QEventLoop *waiting = nullptr;
    bool answered = false;
    bool portalGone = false;
    uint response = 0;
    QVariantMap results;
    // Let go also when the constructor throws (a refusal, no answer): each
    // Ask again would otherwise leave a connection and two descriptors behind.
    struct Handles
    {
        Handles() = default;
        Handles(const Handles &) = delete;
        Handles &operator=(const Handles &) = delete;
        ~Handles();
        // Readable when the session has ended (checkConnection says why).
        int ended = -1;
        // The compositor, watched only: the portal's session outlives it.
        wl_display *compositor = nullptr;
        // Readable when either of those has something to say.
        int watched = -1;
    };
    Handles handles;
    std::string endReason;
    int tokenCount = 0;
    std::unique_ptr<KWinWindows> kwin;
    bool minimizedByShortcut = false;
    bool tappedBeforeFirstKey = false;
    QElapsedTimer sinceStart;
    static constexpr qint64 settleTime = 500; // ms
};
