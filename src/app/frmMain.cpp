// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/frmMain.h"

#include "about/frmAbout.h"
#include "app/readPort.h"
#include "platform/MessageDisplay.h"
#include "platform/TcpClient.h"
#include "platform/TolvaneError.h"
#include "settings/connectionSettings.h"
#include "ui/CommandButton.h"
#include "ui/TextBox.h"
#include "ui/makeLabel.h"
#include "ui/twips.h"
#include "ui/windowsFont.h"
#include "words/commandTable.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <algorithm>
#include <limits>

namespace {

// All places are in twips, 1440 to the inch, so at 96 dpi 15 twips make a pixel and this area is
// 562 by 601 pixels. The rows in the table below step by 1080 from 2040 to 7440; the last one ends
// at 8055, inside the 9015 of height.
constexpr Twips clientArea{0, 0, 8430, 9015};
constexpr Twips cmdConnectPlace{1080, 795, 1455, 375};
constexpr Twips lblIPPlace{3120, 840, 855, 255};
constexpr Twips txtIPPlace{4080, 795, 1575, 375};
constexpr Twips lblPortPlace{6000, 840, 495, 255};
constexpr Twips txtPortPlace{6480, 795, 855, 375};

// Command1 to Command12, in the order of the command table.
constexpr std::array<Twips, 12> commandPlaces{{
    {960, 2040, 2895, 615},
    {960, 3120, 2895, 615},
    {960, 4200, 2895, 615},
    {960, 5280, 2895, 615},
    {960, 6360, 2895, 615},
    {960, 7440, 2895, 615},
    {4560, 2040, 2895, 615},
    {4560, 3120, 2895, 615},
    {4560, 4200, 2895, 615},
    {4560, 5280, 2895, 615},
    {4560, 6360, 2895, 615},
    {4560, 7440, 2895, 615},
}};

// The label must exist first, since its text becomes the name a screen reader gives the box. The
// parent owns the box.
QLineEdit *makeTextBox(QWidget *parent, const QString &name, const QLabel *label, Twips place)
{
    auto *box = new TextBox(parent);
    box->setObjectName(name);
    box->setGeometry(toPixels(place));
    // QLineEdit cuts text at 32767 characters unless told otherwise.
    box->setMaxLength(std::numeric_limits<int>::max());
    box->setAccessibleName(label->text());
    return box;
}

} // namespace

// The steps depend on each other: Form_Load fills fields that buildWindow makes, and placeOnScreen
// measures the menu bar that buildMenus fills. The socket must not be null.
frmMain::frmMain(std::unique_ptr<TcpClient> socket, const Platform &platform, QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                              | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint)
    , tcpClient(std::move(socket))
    , platform(platform)
{
    buildWindow();
    buildMenus();
    buildClickerKeys();
    connect(tcpClient.get(), &TcpClient::Closed, this, &frmMain::tcpClient_Close);
    connect(tcpClient.get(), &TcpClient::DataArrival, this, &frmMain::tcpClient_DataArrival);
    connect(tcpClient.get(), &TcpClient::Error, this, &frmMain::tcpClient_Error);
    Form_Load();
    placeOnScreen();
}

// Defined here because the header only declares TcpClient, and the unique_ptr needs the complete
// type to delete it.
frmMain::~frmMain() = default;

void frmMain::buildWindow()
{
    setWindowTitle(QStringLiteral("Tolvane"));
    auto *client = new QWidget(this);
    setCentralWidget(client);

    // Created in tab order; the labels take no focus.
    cmdConnect = new QPushButton(QStringLiteral("&Connect"), client);
    cmdConnect->setObjectName(QStringLiteral("cmdConnect"));
    cmdConnect->setGeometry(toPixels(cmdConnectPlace));
    connect(cmdConnect, &QPushButton::clicked, this, &frmMain::cmdConnect_Click);

    lblIP =
        makeLabel(client, QStringLiteral("lblIP"), QStringLiteral("Remote IP:"), lblIPPlace, txtIPPlace.left);
    txtIP = makeTextBox(client, QStringLiteral("txtIP"), lblIP, txtIPPlace);
    lblPort = makeLabel(client, QStringLiteral("lblPort"), QStringLiteral("Port:"), lblPortPlace,
                        txtPortPlace.left);
    txtPort = makeTextBox(client, QStringLiteral("txtPort"), lblPort, txtPortPlace);

    const QFont font = windowsFont(12, QFont::Bold);
    for (std::size_t i = 0; i < commandTable.size(); ++i) {
        // A reference is enough for the handler below: the table has static storage and outlives
        // every button.
        const CommandRow &row = commandTable[i];
        auto *button = new CommandButton(QString::fromUtf8(row.caption), client);
        button->setObjectName(QString::fromUtf8(row.control));
        button->setGeometry(toPixels(commandPlaces[i]));
        button->setFont(font);
        // There is nothing to send to before the first Connect; cmdConnect_Click turns the buttons
        // on.
        button->setEnabled(false);
        // The word leaves at the press itself, before the button repaints,
        // as text made once here rather than at every press.
        connect(button, &CommandButton::Click, this,
                [this, &row, word = QString::fromLatin1(row.word)] { Command_Click(row, word); });
        // The index is the table row, and the clicker keys use 0 and 1, so reordering the table
        // also changes what Page Down and Page Up press.
        Command[i] = button;
    }

    cmdConnect->setFocus();
}

void frmMain::buildMenus()
{
    QMenu *mnuFile = menuBar()->addMenu(QStringLiteral("File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileExit = mnuFile->addAction(QStringLiteral("Exit"));
    mnuFileExit->setObjectName(QStringLiteral("mnuFileExit"));
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);

    QMenu *mnuHelp = menuBar()->addMenu(QStringLiteral("Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpAbout = mnuHelp->addAction(QStringLiteral("About"));
    mnuHelpAbout->setObjectName(QStringLiteral("mnuHelpAbout"));
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
}

void frmMain::buildClickerKeys()
{
    // While this window is in front, whichever control has the focus; the
    // arrow keys keep moving the focus.
    keyPageDown = new QShortcut(QKeySequence(Qt::Key_PageDown), this);
    keyPageUp = new QShortcut(QKeySequence(Qt::Key_PageUp), this);
    for (QShortcut *key : {keyPageDown, keyPageUp}) {
        key->setContext(Qt::WindowShortcut);
        // Holding the key down counts as one press, not a stream of words.
        key->setAutoRepeat(false);
    }
    connect(keyPageDown, &QShortcut::activated, this, &frmMain::keyPageDown_Activated);
    connect(keyPageUp, &QShortcut::activated, this, &frmMain::keyPageUp_Activated);
}

void frmMain::placeOnScreen()
{
    // The layout table gives the client area below the menu bar, not the frame.
    resize(toPixels(clientArea.width), menuBar()->sizeHint().height() + toPixels(clientArea.height));
    // Without a window manager nobody else would centre it.
    const QScreen *screen = QGuiApplication::primaryScreen();
    // With no screen the size set above stands and the position is left alone.
    if (!screen)
        return;
    QRect place(QPoint(), size());
    place.moveCenter(screen->availableGeometry().center());
    move(place.topLeft());
}

void frmMain::setCommandsEnabled(bool enabled)
{
    // Covers the whole array, so buildWindow must have filled it before this is called.
    for (CommandButton *button : Command)
        button->setEnabled(enabled);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    // Every way of closing the window comes through here. Form_Unload lets no standard exception
    // out, so a failed save cannot keep the window open.
    Form_Unload();
    event->accept();
}

void frmMain::Form_Load()
{
    bFirstConnect = true;
    bNotifyClose = true;
    // Kept beside the field's text so that Form_Unload can hand over both the loaded value and the
    // present one.
    sSavedIP = connectionSettings::read(platform.settings, connectionSettings::keyRemoteIP,
                                        connectionSettings::defaultRemoteIP);
    sSavedPort = connectionSettings::read(platform.settings, connectionSettings::keyRemotePort,
                                          connectionSettings::defaultRemotePort);
    txtIP->setText(sSavedIP);
    txtPort->setText(sSavedPort);
}

void frmMain::Form_Unload()
{
    try {
        // Cleared first, so that ending the connection ourselves brings up no "Connection closed."
        // box.
        bNotifyClose = false;
        // The connection goes before the settings are written: a write that throws then leaves no
        // open socket behind.
        if (tcpClient->State() != SocketState::Closed)
            tcpClient->Close();
        connectionSettings::writeBackIfChanged(platform.settings, connectionSettings::keyRemoteIP, sSavedIP,
                                               txtIP->text());
        connectionSettings::writeBackIfChanged(platform.settings, connectionSettings::keyRemotePort,
                                               sSavedPort, txtPort->text());
    } catch (const std::exception &) {
        // The program is ending; there is nobody left to tell.
    }
}

void frmMain::mnuFileExit_Click()
{
    // Goes through closeEvent, so Exit saves the settings just as the title bar's button does.
    close();
}

void frmMain::mnuHelpAbout_Click()
{
    // The main window owns the box; should it be deleted earlier, the QPointer turns null and a
    // new one is made.
    if (!about)
        about = new frmAbout(platform, this);
    about->exec();
}

void frmMain::cmdConnect_Click()
{
    try {
        // Host and port are taken only once. An empty address or an unusable port throws before
        // the fields are locked and the flag is cleared, so the user can correct them and press
        // again. For example, "80.5" reads as 80 and is accepted, while "70000" reads fine but is
        // refused by setRemotePort.
        if (bFirstConnect) {
            tcpClient->setRemoteHost(txtIP->text());
            tcpClient->setRemotePort(readPort(txtPort->text()));
            txtIP->setEnabled(false);
            txtPort->setEnabled(false);
            bFirstConnect = false;
        }
        cmdConnect->setEnabled(false);
        // Dropping the previous connection must not be reported as a loss; the flag is set again
        // once the new attempt is under way.
        bNotifyClose = false;
        if (tcpClient->State() != SocketState::Closed)
            tcpClient->Close();
        tcpClient->Connect();
        // Connect only starts the attempt. A word pressed before it succeeds makes SendData throw,
        // and Command_Click shows why.
        setCommandsEnabled(true);
        bNotifyClose = true;
    } catch (const TolvaneError &error) {
        platform.messages.show(error.description(), MessageIcon::Critical, QStringLiteral("Connect"));
    }
}

void frmMain::Command_Click(const CommandRow &row, const QString &word)
{
    try {
        tcpClient->SendData(word);
    } catch (const TolvaneError &error) {
        platform.messages.show(error.description(), MessageIcon::Exclamation,
                               QString::fromUtf8(row.buttonName));
    }
}

void frmMain::tcpClient_Close()
{
    // Only a loss the user did not ask for is reported, and once per connection, as the flag is
    // cleared below.
    if (!bNotifyClose)
        return;
    platform.messages.show(QStringLiteral("Connection closed."), MessageIcon::Information,
                           QStringLiteral("Communications"));
    setCommandsEnabled(false);
    // The address fields stay locked: the next Connect goes to the same host and port.
    cmdConnect->setEnabled(true);
    bNotifyClose = false;
}

void frmMain::tcpClient_DataArrival()
{
    // Nothing here uses what arrives, but it must still be taken out: the socket's read buffer is
    // bounded, and once full it would stop reading.
    ArrivedData data;
    tcpClient->GetData(data);
}

void frmMain::keyPageDown_Activated()
{
    Command[0]->press();
}

void frmMain::keyPageUp_Activated()
{
    Command[1]->press();
}

void frmMain::tcpClient_Error()
{
    // A failed attempt shows when a command is refused; nothing changes here.
}
