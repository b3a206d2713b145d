// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/ProgramBindings.h"
#include "receiver/core/Receiver.h"
#include "receiver/core/ReceiverOptions.h"
#include "receiver/core/TrustList.h"
#include "receiver/run/LogSummary.h"
#include "receiver/run/WebDoor.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

class KeyMaker;
class KeysAskPanel;
class ReplaceableKeyMaker;
class KeyMakerWatch;
class LoginStart;
class QCoreApplication;
class frmReceiver;

// One run of the receiver, the same for the console and the window: it
// owns the key maker (or the dry run's, or the one that says why none can
// be made), the watch that ends the run with 5 when it is lost, the
// Receiver and its listening, the browser remote, the signals that stop it
// and, with a window, the window. Every way to the end goes through stop().
class ReceiverRun : public QObject
{
    Q_OBJECT

  public:
    using Print = std::function<void(const QString &text)>;

    // A window is shown unless --no-window, a request that only prints
    // (--help, --version, --print-config) or a session without a display
    // says no.
    static bool wantsWindow(int argc, char *argv[]);
    // The application object, made before any other Qt object: one that
    // windows need, or a plain one for the console.
    static std::unique_ptr<QCoreApplication> makeApplication(bool window, int &argc, char *argv[]);
    // The program from its command line to its exit status, printing to
    // the standard output and error.
    static int main(bool window);

    // out and err: the standard output and error, a line at a time.
    ReceiverRun(const ReceiverOptions &options, const ProgramBindings &bindings, const TrustList &trust,
                bool window, Print out, Print err);
    ~ReceiverRun() override;

    // Makes keys, listens, opens the browser remote, catches the signals,
    // shows the window and says so on the standard output. On the console
    // a door that cannot open ends the run: its exit status comes back.
    // The window stays and says why.
    std::optional<int> start();
    // Runs until stop(); returns its status.
    int exec();
    // The end of the run, said in the log: no key is made after it, the
    // remotes are let go and the ports are free; exec() returns status.
    void stop(int status, const QString &why);

    Receiver &receiver() { return *doors; }
    frmReceiver *window() const { return shown.get(); }

  private:
    void window_quitRequested();
    void watch_lost(const QString &why);
    void keysAsk_askAgainRequested();
    void makeKeys();
    void openDoors();
    void showWindow();
    void printStartLines();
    void log(const QString &peer, const QString &text);

    ReceiverOptions options;
    ProgramBindings bindings;
    TrustList trust;
    bool withWindow;
    Print out;
    Print err;
    LogSummary logLines;
    QStringList problems;
    std::unique_ptr<KeyMaker> keys;
    // keys, as the window's Ask again replaces what it makes them with.
    ReplaceableKeyMaker *replaceable = nullptr;
    // What the desktop asks, and whether the user said no at the start.
    QStringList keyNotices;
    bool keysRefused = false;
    // The window asks once it shows.
    bool keysPending = false;
    KeysAskPanel *keysAsk = nullptr;
    std::unique_ptr<KeyMakerWatch> watch;
    std::unique_ptr<Receiver> doors;
    WebDoor web;
    std::unique_ptr<LoginStart> loginStart;
    std::unique_ptr<frmReceiver> shown;
    int status = 0;
    bool stopped = false;
};
