// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Platform.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <memory>

class CommandButton;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class TcpClient;
class frmAbout;
struct CommandRow;

// The remote control: a connection row and twelve command buttons.
class frmMain : public QMainWindow
{
    Q_OBJECT

  public:
    frmMain(std::unique_ptr<TcpClient> tcpClient, const Platform &platform, QWidget *parent = nullptr);
    ~frmMain() override;

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    void buildWindow();
    void buildMenus();
    void buildClickerKeys();
    void placeOnScreen();
    void setCommandsEnabled(bool enabled);

    void Form_Load();
    void Form_Unload();
    void mnuFileExit_Click();
    void mnuHelpAbout_Click();
    void cmdConnect_Click();
    // The row's word, as the text handed to the socket.
    void Command_Click(const CommandRow &row, const QString &word);
    void tcpClient_Close();
    void tcpClient_DataArrival();
    void tcpClient_Error();
    void keyPageDown_Activated();
    void keyPageUp_Activated();

    std::unique_ptr<TcpClient> tcpClient;
    Platform platform;

    bool bFirstConnect = true;
    bool bNotifyClose = true;
    QString sSavedIP;
    QString sSavedPort;

    QPushButton *cmdConnect = nullptr;
    QLabel *lblIP = nullptr;
    QLineEdit *txtIP = nullptr;
    QLabel *lblPort = nullptr;
    QLineEdit *txtPort = nullptr;
    std::array<CommandButton *, 12> Command{};
    // A presenter's clicker sends Page Down and Page Up.
    QShortcut *keyPageDown = nullptr;
    QShortcut *keyPageUp = nullptr;
    QAction *mnuFileExit = nullptr;
    QAction *mnuHelpAbout = nullptr;
    // One About window for the whole run, made when first asked for.
    QPointer<frmAbout> about;
};
