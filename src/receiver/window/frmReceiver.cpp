// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/frmReceiver.h"

#include "platform/LoginStart.h"
#include "platform/TolvaneError.h"
#include "receiver/core/addressesToType.h"
#if defined(TOLVANE_WEB_REMOTE)
#include "receiver/web/PhonePairing.h"
#include "receiver/web/QrCode.h"
#include "receiver/web/WebRemote.h"
#endif
#include "words/commandTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QNetworkInterface>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {

QLabel *makeLabel(const QString &name, double scale, bool bold, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QString now()
{
    return QTime::currentTime().toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

frmReceiver::frmReceiver(Receiver &receiver, LoginStart &loginStart, const QString &program,
                         const QString &problem)
    : receiver(receiver)
    , loginStart(loginStart)
    , program(program)
    , lblAddress(makeLabel(QStringLiteral("lblAddress"), 2.6, true, this))
    , lblPort(makeLabel(QStringLiteral("lblPort"), 1.8, true, this))
    , lblOtherAddresses(makeLabel(QStringLiteral("lblOtherAddresses"), 1.0, false, this))
    , lblState(makeLabel(QStringLiteral("lblState"), 1.5, false, this))
    , lblProblem(makeLabel(QStringLiteral("lblProblem"), 1.1, true, this))
    , lstPresses(new QListWidget(this))
    , lstTrusted(new QListWidget(this))
    , cmdRemove(new QPushButton(QStringLiteral("&Remove"), this))
    , chkPause(new QCheckBox(QStringLiteral("&Pause: make no keys, keep the remote"), this))
    , chkLoginStart(new QCheckBox(QStringLiteral("&Start when I log in"), this))
    , cmdQuit(new QPushButton(QStringLiteral("&Quit"), this))
    , lblBrowserRemote(makeLabel(QStringLiteral("lblBrowserRemote"), 1.0, false, this))
    , cmdPairPhone(new QPushButton(QStringLiteral("Pair a p&hone"), this))
    , picPairingCode(new QLabel(this))
    , lblPairingAddress(makeLabel(QStringLiteral("lblPairingAddress"), 1.0, false, this))
    , fraPhones(new QGroupBox(QStringLiteral("Paired phones"), this))
    , lstPhones(new QListWidget(fraPhones))
    , cmdRemovePhone(new QPushButton(QStringLiteral("R&emove"), fraPhones))
    , mnuTray(new QMenu(this))
    , prompt(std::make_unique<frmTrustPrompt>())
{
    // The picture is compiled into this static library, which the linker
    // leaves out unless something names it.
    Q_INIT_RESOURCE(receiverWindow);
    setObjectName(QStringLiteral("frmReceiver"));
    setWindowTitle(QStringLiteral("Tolvane Receiver"));
    setWindowIcon(QIcon(QStringLiteral(":/tolvane-receiver.png")));
    lstPresses->setObjectName(QStringLiteral("lstPresses"));
    lstPresses->setFocusPolicy(Qt::NoFocus);
    lstTrusted->setObjectName(QStringLiteral("lstTrusted"));
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    chkPause->setObjectName(QStringLiteral("chkPause"));
    chkLoginStart->setObjectName(QStringLiteral("chkLoginStart"));
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    cmdPairPhone->setObjectName(QStringLiteral("cmdPairPhone"));
    cmdPairPhone->setCheckable(true);
    picPairingCode->setObjectName(QStringLiteral("picPairingCode"));
    fraPhones->setObjectName(QStringLiteral("fraPhones"));
    lstPhones->setObjectName(QStringLiteral("lstPhones"));
    cmdRemovePhone->setObjectName(QStringLiteral("cmdRemovePhone"));
    cmdRemovePhone->setEnabled(false);
    fraPhones->hide();
    for (QWidget *phone : {static_cast<QWidget *>(lblBrowserRemote), static_cast<QWidget *>(cmdPairPhone),
                           static_cast<QWidget *>(picPairingCode), static_cast<QWidget *>(lblPairingAddress)})
        phone->hide();
    lblProblem->setStyleSheet(QStringLiteral("color: #b00020"));
    lblProblem->setText(problem);
    lblProblem->setVisible(!problem.isEmpty());

    auto *typeThis = makeLabel(QStringLiteral("lblTypeThis"), 1.0, false, this);
    typeThis->setText(QStringLiteral("Type this into Tolvane on the remote computer:"));
    auto *presses = new QGroupBox(QStringLiteral("Last buttons"), this);
    (new QVBoxLayout(presses))->addWidget(lstPresses);
    auto *trusted = new QGroupBox(QStringLiteral("Trusted remotes"), this);
    auto *trustedLayout = new QHBoxLayout(trusted);
    trustedLayout->addWidget(lstTrusted, 1);
    trustedLayout->addWidget(cmdRemove, 0, Qt::AlignTop);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkLoginStart);
    bottom->addStretch(1);
    bottom->addWidget(cmdQuit);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(typeThis);
    layout->addWidget(lblAddress);
    layout->addWidget(lblPort);
    layout->addWidget(lblOtherAddresses);
    layout->addSpacing(8);
    layout->addWidget(lblState);
    layout->addWidget(lblProblem);
    layout->addWidget(chkPause);
    auto *phone = new QHBoxLayout;
    phone->addWidget(lblBrowserRemote, 1);
    phone->addWidget(cmdPairPhone, 0, Qt::AlignTop);
    layout->addLayout(phone);
    layout->addWidget(picPairingCode, 0, Qt::AlignHCenter);
    layout->addWidget(lblPairingAddress);
    layout->addWidget(presses, 1);
    layout->addWidget(trusted);
    auto *phonesLayout = new QHBoxLayout(fraPhones);
    phonesLayout->addWidget(lstPhones, 1);
    phonesLayout->addWidget(cmdRemovePhone, 0, Qt::AlignTop);
    layout->addWidget(fraPhones);
    layout->addLayout(bottom);
    lstPresses->setMinimumHeight(lstPresses->fontMetrics().height() * (pressesShown + 1));
    lstTrusted->setMaximumHeight(lstTrusted->fontMetrics().height() * 5);
    lstPhones->setMaximumHeight(lstPhones->fontMetrics().height() * 5);
    resize(520, 620);

    chkLoginStart->setChecked(loginStart.isOn());
    cmdRemove->setEnabled(false);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon = std::make_unique<QSystemTrayIcon>(windowIcon());
        trayIcon->setToolTip(QStringLiteral("Tolvane Receiver"));
        connect(mnuTray->addAction(QStringLiteral("Show the window")), &QAction::triggered, this,
                &frmReceiver::mnuShow_Click);
        QAction *pause = mnuTray->addAction(QStringLiteral("Pause"));
        pause->setCheckable(true);
        connect(pause, &QAction::toggled, chkPause, &QCheckBox::setChecked);
        connect(chkPause, &QCheckBox::toggled, pause, &QAction::setChecked);
        connect(mnuTray->addAction(QStringLiteral("Quit")), &QAction::triggered, this,
                &frmReceiver::cmdQuit_Click);
        trayIcon->setContextMenu(mnuTray);
        connect(trayIcon.get(), &QSystemTrayIcon::activated, this, &frmReceiver::trayIcon_Activated);
        trayIcon->show();
    }

    connect(&receiver, &Receiver::remoteChanged, this, &frmReceiver::receiver_remoteChanged);
    connect(&receiver, &Receiver::pressHandled, this, &frmReceiver::receiver_pressHandled);
    connect(&receiver, &Receiver::promptNeeded, this, &frmReceiver::receiver_promptNeeded);
    connect(&receiver, &Receiver::promptWithdrawn, this, &frmReceiver::receiver_promptWithdrawn);
    connect(&receiver, &Receiver::trustChanged, this, &frmReceiver::receiver_trustChanged);
    connect(prompt.get(), &frmTrustPrompt::answered, this, &frmReceiver::prompt_Answered);
    connect(chkPause, &QCheckBox::toggled, this, &frmReceiver::chkPause_Toggled);
    connect(chkLoginStart, &QCheckBox::toggled, this, &frmReceiver::chkLoginStart_Toggled);
    connect(lstTrusted, &QListWidget::itemSelectionChanged, this, &frmReceiver::lstTrusted_SelectionChanged);
    connect(cmdRemove, &QPushButton::clicked, this, &frmReceiver::cmdRemove_Click);
    connect(cmdQuit, &QPushButton::clicked, this, &frmReceiver::cmdQuit_Click);
    connect(cmdPairPhone, &QPushButton::clicked, this, &frmReceiver::cmdPairPhone_Click);
    connect(lstPhones, &QListWidget::itemSelectionChanged, this, &frmReceiver::lstPhones_SelectionChanged);
    connect(cmdRemovePhone, &QPushButton::clicked, this, &frmReceiver::cmdRemovePhone_Click);

    showAddress();
    showState();
    receiver_trustChanged();
    askNext();
}

frmReceiver::~frmReceiver() = default;

void frmReceiver::showAddress()
{
    if (receiver.port() == 0) {
        lblAddress->setText(QStringLiteral("Not listening"));
        lblPort->clear();
        lblOtherAddresses->clear();
        return;
    }
    const QStringList addresses = addressesToType(receiver.address(), QNetworkInterface::allAddresses())
                                      .split(QStringLiteral(", "), Qt::SkipEmptyParts);
    lblAddress->setText(addresses.value(0));
    lblPort->setText(QStringLiteral("Port %1").arg(receiver.port()));
    lblOtherAddresses->setText(addresses.size() > 1
                                   ? QStringLiteral("or: ") + addresses.mid(1).join(QStringLiteral(", "))
                                   : QString());
    lblOtherAddresses->setVisible(addresses.size() > 1);
}

void frmReceiver::showState()
{
    QString state;
    if (receiver.hasRemote())
        state = QStringLiteral("Steered by %1 since %2")
                    .arg(receiver.remoteAddress(), receiver.remoteSince().toString(QStringLiteral("HH:mm")));
    else
        state = QStringLiteral("Waiting for a remote");
    if (receiver.paused())
        state += QStringLiteral(" (paused: no keys are made)");
    lblState->setText(state);
    if (trayIcon)
        trayIcon->setToolTip(QStringLiteral("Tolvane Receiver: ") + state);
}

void frmReceiver::addHistory(const QString &text)
{
    lstPresses->insertItem(0, text);
    while (lstPresses->count() > pressesShown)
        delete lstPresses->takeItem(lstPresses->count() - 1);
}

void frmReceiver::askNext()
{
    const QStringList waiting = receiver.waiting();
    if (waiting.isEmpty()) {
        prompt->hide();
        return;
    }
    if (prompt->isVisible() && waiting.contains(prompt->address()))
        return;
    prompt->ask(waiting.first());
    if (trayIcon)
        trayIcon->showMessage(QStringLiteral("Tolvane Receiver"),
                              QStringLiteral("Let %1 steer the slideshow?").arg(waiting.first()));
}

void frmReceiver::showProblem(const QString &text)
{
    lblProblem->setText(text);
    lblProblem->setVisible(true);
}

void frmReceiver::receiver_remoteChanged(const QString &replaced)
{
    if (!replaced.isEmpty())
        addHistory(QStringLiteral("%1  %2 took over from %3").arg(now(), receiver.remoteAddress(), replaced));
    showState();
}

void frmReceiver::receiver_pressHandled(const QString &, std::size_t row, const QString &outcome)
{
    addHistory(QStringLiteral("%1  %2: %3").arg(now(), QLatin1String(commandTable[row].buttonName), outcome));
}

void frmReceiver::receiver_promptNeeded(const QString &)
{
    askNext();
}

void frmReceiver::receiver_promptWithdrawn(const QString &address)
{
    if (prompt->address() == address)
        prompt->hide();
    askNext();
}

void frmReceiver::receiver_trustChanged()
{
    lstTrusted->clear();
    lstTrusted->addItems(receiver.trust().remotes());
    cmdRemove->setEnabled(false);
}

void frmReceiver::prompt_Answered(const QString &address, TrustAnswer answer)
{
    try {
        receiver.answer(address, answer);
    } catch (const TolvaneError &error) {
        showProblem(error.description());
    }
    askNext();
}

void frmReceiver::chkPause_Toggled(bool on)
{
    receiver.setPaused(on);
    showState();
}

void frmReceiver::chkLoginStart_Toggled(bool on)
{
    try {
        if (on)
            loginStart.turnOn(program.toStdString());
        else
            loginStart.turnOff();
    } catch (const std::exception &error) {
        showProblem(QString::fromStdString(error.what()));
        const QSignalBlocker blocker(chkLoginStart);
        chkLoginStart->setChecked(loginStart.isOn());
    }
}

void frmReceiver::lstTrusted_SelectionChanged()
{
    cmdRemove->setEnabled(!lstTrusted->selectedItems().isEmpty());
}

void frmReceiver::cmdRemove_Click()
{
    const QList<QListWidgetItem *> selected = lstTrusted->selectedItems();
    if (selected.isEmpty())
        return;
    try {
        receiver.removeTrust(selected.first()->text());
    } catch (const TolvaneError &error) {
        showProblem(error.description());
    }
}

void frmReceiver::cmdQuit_Click()
{
    prompt->hide();
    if (trayIcon)
        trayIcon->hide();
    emit quitRequested();
}

void frmReceiver::mnuShow_Click()
{
    showNormal();
    raise();
}

void frmReceiver::trayIcon_Activated(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        showNormal();
        raise();
    }
}

// The receiver goes on without its window: in the tray where there is one,
// minimized where there is none, so that it can always be found again.
void frmReceiver::closeEvent(QCloseEvent *event)
{
    event->ignore();
    if (trayIcon && trayIcon->isVisible())
        hide();
    else
        showMinimized();
}

void frmReceiver::showBrowserRemote(const WebRemote &webRemote, PhonePairing &pairing)
{
#if defined(TOLVANE_WEB_REMOTE)
    web = &webRemote;
    phonePairing = &pairing;
    lblBrowserRemote->setText(QStringLiteral("Or a phone's browser: %1").arg(web->pageAddress()));
    lblBrowserRemote->show();
    cmdPairPhone->show();
    connect(&pairing, &PhonePairing::secretChanged, this, &frmReceiver::pairing_SecretChanged);
    connect(&pairing, &PhonePairing::phonesChanged, this, &frmReceiver::pairing_PhonesChanged);
    connect(&pairing, &PhonePairing::problemChanged, this, &frmReceiver::pairing_problemChanged);
    pairing_problemChanged();
    fraPhones->show();
    showPhones();
#else
    Q_UNUSED(webRemote)
    Q_UNUSED(pairing)
#endif
}

void frmReceiver::cmdPairPhone_Click()
{
    showPairingCode();
}

void frmReceiver::pairing_SecretChanged()
{
    showPairingCode();
}

// The code was used: it goes from the screen.
void frmReceiver::pairing_PhonesChanged()
{
    cmdPairPhone->setChecked(false);
    showPairingCode();
    showPhones();
}

// The phones file could not be read or written: nothing was kept.
void frmReceiver::pairing_problemChanged()
{
#if defined(TOLVANE_WEB_REMOTE)
    if (phonePairing && !phonePairing->problem().isEmpty())
        showProblem(phonePairing->problem());
#endif
}

void frmReceiver::showPhones()
{
    lstPhones->clear();
    cmdRemovePhone->setEnabled(false);
#if defined(TOLVANE_WEB_REMOTE)
    if (!phonePairing)
        return;
    for (const PairedPhone &phone : phonePairing->phones()) {
        const QLocale locale;
        auto *item = new QListWidgetItem(
            QStringLiteral("%1, paired %2, last used %3")
                .arg(phone.name, locale.toString(phone.paired.toLocalTime(), QLocale::ShortFormat),
                     locale.toString(phone.lastUsed.toLocalTime(), QLocale::ShortFormat)),
            lstPhones);
        item->setData(Qt::UserRole, phone.id);
    }
#endif
}

void frmReceiver::lstPhones_SelectionChanged()
{
    cmdRemovePhone->setEnabled(!lstPhones->selectedItems().isEmpty());
}

// Its pages are cut off at once, and it must be paired again to come back.
void frmReceiver::cmdRemovePhone_Click()
{
#if defined(TOLVANE_WEB_REMOTE)
    const QList<QListWidgetItem *> selected = lstPhones->selectedItems();
    if (selected.isEmpty() || !phonePairing)
        return;
    try {
        phonePairing->remove(selected.first()->data(Qt::UserRole).toString());
    } catch (const TolvaneError &error) {
        showProblem(error.description());
    }
#endif
}

void frmReceiver::showPairingCode()
{
#if defined(TOLVANE_WEB_REMOTE)
    const bool shown = web && cmdPairPhone->isChecked();
    picPairingCode->setVisible(shown);
    lblPairingAddress->setVisible(shown);
    if (!shown)
        return;
    try {
        const QrCode code = web->pairingCode();
        // Whole pixels for each module, dark on light, with the quiet zone.
        const int modules = code.size() + 2 * QrCode::quietZone;
        const int scale = std::max(2, 220 / modules);
        QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int y = 0; y < code.size(); ++y)
            for (int x = 0; x < code.size(); ++x)
                if (code.isDark(x, y))
                    painter.fillRect((x + QrCode::quietZone) * scale, (y + QrCode::quietZone) * scale, scale,
                                     scale, Qt::black);
        painter.end();
        picPairingCode->setPixmap(QPixmap::fromImage(image));
        lblPairingAddress->setText(
            QStringLiteral("Scan it with the phone, or type into its browser %1 (used once). On a shared "
                           "network, scan the QR code: a typed code can be worked out by someone who records "
                           "the network's traffic.")
                .arg(web->typingAddress()));
    } catch (const TolvaneError &error) {
        showProblem(error.description());
    }
#endif
}
