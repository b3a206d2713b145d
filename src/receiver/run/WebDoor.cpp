// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/run/WebDoor.h"

#include "platform/TolvaneError.h"
#include "receiver/core/ButtonAction.h"
#include "receiver/core/ScreenPictureSetting.h"
#include "receiver/run/ScreenCaptureOnUse.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/WebRemote.h"
#include "receiver/window/PhonePairingPanel.h"
#include "receiver/window/PresenterConsole.h"
#include "receiver/window/PresenterConsolePanel.h"
#include "receiver/window/frmReceiver.h"

#include <QApplication>

// Opens the browser remote and ties it to the receiver, to the presenter's console where a display
// exists, and to the receiver's window. open() makes the pairing first, then the remote that
// refers to it, and only once the remote listens does openConsole() connect it to the console. A
// press on a page goes to receiver.press(), while pointing and pictures pass between remote and
// console as signals. showIn() comes after open() and adds panels only for the parts that exist.
// The order of the members matters: they are destroyed in reverse, so the console goes before the
// capture it uses and the remote before its pairing.
struct WebDoor::Parts
{
    std::unique_ptr<PhonePairing> pairing;
    std::unique_ptr<WebRemote> web;
    std::unique_ptr<ScreenCapture> capture;
    std::unique_ptr<PresenterConsole> console;
    ScreenPictureSetting setting;
};

void WebDoor::openConsole(const ReceiverOptions &options, Receiver &receiver)
{
    Parts &parts = *this->parts;
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    parts.capture = std::make_unique<ScreenCaptureOnUse>();
    parts.console = std::make_unique<PresenterConsole>(*parts.capture, options.screenToPhones);
    WebRemote *web = parts.web.get();
    PresenterConsole *console = parts.console.get();
    web->setScreenShown(options.screenToPhones);
    QObject::connect(web, &WebRemote::pointed, console, &PresenterConsole::pointAt);
    QObject::connect(web, &WebRemote::lifted, console, &PresenterConsole::lift);
    QObject::connect(web, &WebRemote::lookingChanged, console, &PresenterConsole::setLooking);
    QObject::connect(console, &PresenterConsole::showScreenChanged, web, &WebRemote::setScreenShown);
    QObject::connect(console, &PresenterConsole::pictureChanged, web, [web](const Picture &picture) {
        web->sendPicture(picture.jpeg, picture.description, picture.size, picture.number);
    });
    QObject::connect(&receiver, &Receiver::pressHandled, console, [console]() { console->pressMade(); });
}

// Refuses nothing, whatever the options say: the browser remote is part of this build.
void WebDoor::check(const ReceiverOptions &) {}

WebDoor::WebDoor()
    : parts(std::make_unique<Parts>())
{
}

// Defined here because Parts is complete only in this file, and unique_ptr needs the whole type to
// delete it.
WebDoor::~WebDoor() = default;

void WebDoor::open(const ReceiverOptions &options, Receiver &receiver, const Receiver::LogLine &log,
                   const Print &out, const Print &err)
{
    if (!options.web)
        return;
    // A phones file that cannot be read or written stops no key: it is said
    // in the log (and the window), and pairing waits until it is mended.
    parts->pairing = std::make_unique<PhonePairing>(PhonePairing::defaultPath());
    PhonePairing *pairing = parts->pairing.get();
    // Asked once by hand, as the constructor reads the phones file before anyone can be connected
    // to problemChanged.
    if (!pairing->problem().isEmpty())
        log(QStringLiteral("-"), pairing->problem());
    // An empty problem means the trouble is over; that change is not logged.
    QObject::connect(pairing, &PhonePairing::problemChanged, pairing, [pairing, log]() {
        if (!pairing->problem().isEmpty())
            log(QStringLiteral("-"), pairing->problem());
    });
    if (pairing->oldPhonesRemoved() > 0)
        log(QStringLiteral("-"), QStringLiteral("%1 phones paired by an earlier version were removed: each "
                                                "is asked to pair again")
                                     .arg(pairing->oldPhonesRemoved()));
    parts->web = std::make_unique<WebRemote>(
        options.webAddress, options.webPort, options.allowed, *parts->pairing,
        [&receiver](const QString &source, std::size_t row) { receiver.press(source, row); }, log);
    try {
        parts->web->listen();
    } catch (const ListenFailure &failure) {
        // A remote that was asked for by name must open or the caller hears of it; otherwise the
        // failure is only printed.
        if (options.webGiven)
            throw;
        // Its default port taken need not keep the remote's own door shut.
        err(QStringLiteral("tolvane-receiver: %1; going on without it").arg(failure.message));
        // A null remote is what isOpen(), startLine() and showIn() take as shut.
        parts->web.reset();
        return;
    }
    openConsole(options, receiver);
    if (options.pair) {
        // A Windows console may not have the half blocks in its code page.
#if defined(Q_OS_WIN)
        constexpr bool asciiOnly = true;
#else
        constexpr bool asciiOnly = false;
#endif
        WebRemote *web = parts->web.get();
        // Printed again only when a new secret is in force and a page that
        // is not paired is open: someone is there to scan it.
        auto printed = std::make_shared<QString>();
        // The connection below keeps a copy of this lambda, so the printed secret is shared: the
        // direct call marks it as printed for the copy too, and the first pairingWanted does not
        // print the same code twice.
        const auto printPairing = [web, pairing, printed, out]() {
            if (*printed == pairing->secret())
                return;
            *printed = pairing->secret();
            out(web->pairingText(asciiOnly));
        };
        QObject::connect(web, &WebRemote::pairingWanted, web, printPairing);
        printPairing();
    }
}

bool WebDoor::isOpen() const
{
    return parts->web != nullptr;
}

QString WebDoor::startLine(const ReceiverOptions &options) const
{
    if (!parts->web)
        return QString();
    // The port fills %1, then the two-argument arg() fills %2 and %3 in one go, so a percent sign
    // in the address is not taken for a place to fill. "Above" holds because open() has already
    // printed the pairing text when options.pair is set.
    return QStringLiteral("Browser remote on port %1: open %2 on a phone; %3")
        .arg(parts->web->port())
        .arg(parts->web->pageAddress(), options.pair
                                            ? QStringLiteral("pair it with the address or QR code above")
                                            : QStringLiteral("pair it first (--pair shows how)"));
}

void WebDoor::showIn(frmReceiver &window)
{
    if (parts->web)
        PhonePairingPanel::showIn(window, *parts->web, *parts->pairing);
    if (!parts->console)
        return;
    try {
        // When the settings cannot be read the setting keeps its defaults, the window says why,
        // and the panel is still shown.
        parts->setting = ScreenPictureSetting(buttonSettingsPath());
    } catch (const TolvaneError &error) {
        window.showProblem(error.description());
    }
    // The saved setting can only turn the picture on: when it says no, what the options chose
    // stays.
    if (parts->setting.showToPhones())
        parts->console->setShowScreen(true);
    PresenterConsolePanel::showIn(window, *parts->console, parts->setting);
}

void WebDoor::close()
{
    // The console goes first, while the remote its signals lead to still exists.
    parts->console.reset();
    parts->web.reset();
}
