// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/Receiver.h"
#include "receiver/window/frmTrustPrompt.h"

#include <QSystemTrayIcon>
#include <QWidget>
#include <memory>

class LoginStart;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The receiver's window: where to connect, who steers, the last buttons and
// what each did, the trusted remotes, Pause, start at login and Quit. Closing
// it leaves the receiver running in the tray; Quit ends it. It fits the
// screen in every state: what does not fit scrolls, and Quit stays in view.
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
    // A part of the window of its own, such as the browser remote's, placed
    // under the state and taken over by the window.
    void addPart(QWidget *part);
    // Made once the window has first been painted; null before, and where
    // the desktop has no tray.
    QSystemTrayIcon *tray() const { return trayIcon.get(); }
    // A label of the window or of a part whose text can be selected with
    // the mouse once the window has first been painted (as it looks the
    // same either way, the first paint need not make its text document).
    static void selectableOnceShown(QLabel *label);

  signals:
    // Quit, from the window or the tray: the program ends.
    void quitRequested();

  protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

  private:
    void buildWindow(const QString &problem);
    void buildTray();
    void finishAfterFirstPaint();
    static void makeLabelsSelectable(QWidget &root);
    static constexpr const char *selectableProperty = "tolvaneSelectableOnceShown";
    void connectWindow();

    void receiver_remoteChanged(const QString &replaced);
    void receiver_pressHandled(const QString &source, std::size_t row, const QString &outcome);
    void receiver_promptNeeded(const QString &address);
    void receiver_promptWithdrawn(const QString &address);
    void receiver_trustChanged();
    void prompt_answered(const QString &address, TrustAnswer answer);
    void prompt_dismissed(const QString &address);
    void chkPause_toggled(bool on);
    void chkLoginStart_toggled(bool on);
    void lstTrusted_itemSelectionChanged();
    void cmdRemove_clicked();
    void cmdQuit_clicked();
    void mnuShow_triggered();
    void trayIcon_activated(QSystemTrayIcon::ActivationReason reason);

    void showState();
    void showAddress();
    void addHistory(const QString &text);
    void askNext();
    void fitToScreen();

    Receiver &receiver;
    LoginStart &loginStart;
    QString program;
    QScrollArea *scrContent;
    QWidget *fraContent;
    QVBoxLayout *partsLayout = nullptr;
    bool fitting = false;
    bool firstPainted = false;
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
    QMenu *mnuTray;
    std::unique_ptr<QSystemTrayIcon> trayIcon;
    std::unique_ptr<frmTrustPrompt> prompt;
};
