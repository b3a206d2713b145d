// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/Receiver.h"
#include "receiver/window/frmTrustPrompt.h"

#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

class LoginStart;
class PhonePairing;
class WebRemote;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;

// The receiver's window: where to connect, who steers, the last buttons and
// what each did, the trusted remotes, Pause, start at login and Quit. Closing
// it leaves the receiver running in the tray; Quit ends it.
class frmReceiver : public QWidget
{
    Q_OBJECT

  public:
    static constexpr int pressesShown = 6;

    // program: the path that "Start when I log in" starts. problem: why no
    // keys can be made or nothing listens, or empty.
    frmReceiver(Receiver &receiver, LoginStart &loginStart, const QString &program, const QString &problem);
    ~frmReceiver() override;

    frmTrustPrompt &trustPrompt() { return *prompt; }
    // A problem found after the window was made, such as a door that
    // would not open.
    void showProblem(const QString &text);
    // The browser remote's page, and its pairing behind "Pair a phone":
    // the screen may be the one the audience sees, so the code shows only
    // when asked for, and goes once a phone has paired.
    void showBrowserRemote(const WebRemote &web, PhonePairing &pairing);
    QSystemTrayIcon *tray() const { return trayIcon.get(); }

  signals:
    // Quit, from the window or the tray: the program ends.
    void quitRequested();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void receiver_remoteChanged(const QString &replaced);
    void receiver_pressHandled(const QString &source, std::size_t row, const QString &outcome);
    void receiver_promptNeeded(const QString &address);
    void receiver_promptWithdrawn(const QString &address);
    void receiver_trustChanged();
    void prompt_Answered(const QString &address, TrustAnswer answer);
    void chkPause_Toggled(bool on);
    void chkLoginStart_Toggled(bool on);
    void lstTrusted_SelectionChanged();
    void cmdRemove_Click();
    void cmdQuit_Click();
    void mnuShow_Click();
    void trayIcon_Activated(QSystemTrayIcon::ActivationReason reason);
    void cmdPairPhone_Click();
    void pairing_SecretChanged();
    void pairing_PhonesChanged();
    void pairing_problemChanged();
    void lstPhones_SelectionChanged();
    void cmdRemovePhone_Click();

    void showState();
    void showAddress();
    void addHistory(const QString &text);
    void askNext();
    void showPairingCode();
    void showPhones();

    Receiver &receiver;
    LoginStart &loginStart;
    QString program;
    QLabel *lblAddress;
    QLabel *lblPort;
    QLabel *lblOtherAddresses;
    QLabel *lblState;
    QLabel *lblProblem;
    QListWidget *lstPresses;
    QListWidget *lstTrusted;
    QPushButton *cmdRemove;
    QCheckBox *chkPause;
    QCheckBox *chkLoginStart;
    QPushButton *cmdQuit;
    QLabel *lblBrowserRemote;
    QPushButton *cmdPairPhone;
    QLabel *picPairingCode;
    QLabel *lblPairingAddress;
    QGroupBox *fraPhones;
    QListWidget *lstPhones;
    QPushButton *cmdRemovePhone;
    const WebRemote *web = nullptr;
    PhonePairing *phonePairing = nullptr;
    QMenu *mnuTray;
    std::unique_ptr<QSystemTrayIcon> trayIcon;
    std::unique_ptr<frmTrustPrompt> prompt;
};
