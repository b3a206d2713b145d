// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/frmReceiver.h"
#include "receiver/window/MeasuredLabel.h"

#include "platform/LoginStart.h"
#include "platform/TolvaneError.h"
#include "receiver/core/addressTexts.h"
#include "words/commandTable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QNetworkInterface>
#include <QPixmapCache>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The size it opens at, where the screen has room for it.
constexpr int usualWidth = 520;
constexpr int usualHeight = 620;

QLabel *makeTextLabel(const QString &name, double scale, bool bold, QWidget *parent)
{
    auto *label = new MeasuredLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    frmReceiver::selectableOnceShown(label);
    label->setWordWrap(true);
    return label;
}

// Read by the built-in PNG reader alone: left to guess the format, the
// image reader first loads every image-format plugin there is.
QIcon receiverIcon()
{
    QImageReader reader(QStringLiteral(":/tolvane-receiver.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return QIcon(QPixmap::fromImage(reader.read()));
}

// The picture of a group box's frame, read once as receiverIcon() reads,
// into the cache where Fusion looks before it reads the file itself, which
// would load every image-format plugin on the first paint.
void cacheGroupBoxFrame(const QStyle &style)
{
    if (style.name() != QLatin1String("fusion"))
        return;
    const QString path = QStringLiteral(":/qt-project.org/styles/commonstyle/images/fusion_groupbox.png");
    const QFileInfo file(path);
    if (!file.exists())
        return;
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QPixmap frame = QPixmap::fromImage(reader.read());
    if (frame.isNull())
        return;
    // The key under which QPixmap::load() keeps a file it has read: its
    // path, time, size and kind of pixmap, each number as the bytes of its
    // value, low nibble first.
    const auto hex = [](auto value) {
        QString text;
        const auto *byte = reinterpret_cast<const unsigned char *>(&value);
        for (std::size_t i = 0; i < sizeof(value); ++i, ++byte) {
            text += QLatin1Char("0123456789abcdef"[*byte & 0xf]);
            text += QLatin1Char("0123456789abcdef"[*byte >> 4]);
        }
        return text;
    };
    constexpr unsigned int pixmapType = 0;
    QPixmapCache::insert(QStringLiteral("qt_pixmap") + file.absoluteFilePath()
                             + hex(static_cast<unsigned int>(file.lastModified().toSecsSinceEpoch()))
                             + hex(static_cast<quint64>(file.size())) + hex(pixmapType),
                         frame);
    // Where later versions of the style look first.
    QPixmapCache::insert(QStringLiteral("fusion_groupbox"), frame);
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
    , scrContent(new QScrollArea(this))
    , fraContent(new QWidget)
    , lblAddress(makeTextLabel(QStringLiteral("lblAddress"), 2.6, true, fraContent))
    , lblPort(makeTextLabel(QStringLiteral("lblPort"), 1.8, true, fraContent))
    , lblOtherAddresses(makeTextLabel(QStringLiteral("lblOtherAddresses"), 1.0, false, fraContent))
    , lblState(makeTextLabel(QStringLiteral("lblState"), 1.5, false, fraContent))
    , lblProblem(makeTextLabel(QStringLiteral("lblProblem"), 1.1, true, fraContent))
    , lstPresses(new QListWidget(fraContent))
    , lstTrusted(new QListWidget(fraContent))
    , cmdRemove(new QPushButton(QStringLiteral("&Remove"), fraContent))
    , chkPause(new QCheckBox(QStringLiteral("&Pause: make no keys, keep the remote"), fraContent))
    , chkLoginStart(new QCheckBox(QStringLiteral("&Start when I log in"), this))
    , cmdQuit(new QPushButton(QStringLiteral("&Quit"), this))
    , mnuTray(new QMenu(this))
    , prompt(std::make_unique<frmTrustPrompt>())
{
    buildWindow(problem);
    connectWindow();
    showAddress();
    showState();
    receiver_trustChanged();
    askNext();
}

void frmReceiver::buildWindow(const QString &problem)
{
    // The picture is compiled into this static library, which the linker
    // leaves out unless something names it.
    Q_INIT_RESOURCE(receiverWindow);
    setObjectName(QStringLiteral("frmReceiver"));
    setWindowTitle(QStringLiteral("Tolvane Receiver"));
    setWindowIcon(receiverIcon());
    cacheGroupBoxFrame(*style());
    scrContent->setObjectName(QStringLiteral("scrContent"));
    fraContent->setObjectName(QStringLiteral("fraContent"));
    lstPresses->setObjectName(QStringLiteral("lstPresses"));
    lstPresses->setFocusPolicy(Qt::NoFocus);
    lstTrusted->setObjectName(QStringLiteral("lstTrusted"));
    cmdRemove->setObjectName(QStringLiteral("cmdRemove"));
    chkPause->setObjectName(QStringLiteral("chkPause"));
    chkLoginStart->setObjectName(QStringLiteral("chkLoginStart"));
    cmdQuit->setObjectName(QStringLiteral("cmdQuit"));
    lblProblem->setStyleSheet(QStringLiteral("color: #b00020"));
    lblProblem->setText(problem);
    lblProblem->setVisible(!problem.isEmpty());

    auto *typeThis = makeTextLabel(QStringLiteral("lblTypeThis"), 1.0, false, fraContent);
    typeThis->setText(QStringLiteral("Type this into Tolvane on the remote computer:"));
    auto *presses = new QGroupBox(QStringLiteral("Last buttons"), fraContent);
    (new QVBoxLayout(presses))->addWidget(lstPresses);
    auto *trusted = new QGroupBox(QStringLiteral("Trusted remotes"), fraContent);
    auto *trustedLayout = new QHBoxLayout(trusted);
    trustedLayout->addWidget(lstTrusted, 1);
    trustedLayout->addWidget(cmdRemove, 0, Qt::AlignTop);

    auto *content = new QVBoxLayout(fraContent);
    content->addWidget(typeThis);
    content->addWidget(lblAddress);
    content->addWidget(lblPort);
    content->addWidget(lblOtherAddresses);
    content->addSpacing(8);
    content->addWidget(lblState);
    content->addWidget(lblProblem);
    content->addWidget(chkPause);
    partsLayout = new QVBoxLayout;
    content->addLayout(partsLayout);
    content->addWidget(presses, 1);
    content->addWidget(trusted);
    lstPresses->setMinimumHeight(lstPresses->fontMetrics().height() * (pressesShown + 1));
    lstTrusted->setMaximumHeight(lstTrusted->fontMetrics().height() * 5);
    // What is taller than the screen scrolls; Quit stays in view below it.
    scrContent->setWidget(fraContent);
    scrContent->setWidgetResizable(true);
    scrContent->setFrameShape(QFrame::NoFrame);
    scrContent->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkLoginStart);
    bottom->addStretch(1);
    bottom->addWidget(cmdQuit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(scrContent, 1);
    layout->addLayout(bottom);

    chkLoginStart->setChecked(loginStart.isOn());
    cmdRemove->setEnabled(false);
    fitToScreen();
}

// After the window's first paint: asking the desktop for its tray, and
// making the icon, would only keep the window from the screen.
void frmReceiver::buildTray()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    trayIcon = std::make_unique<QSystemTrayIcon>(windowIcon());
    trayIcon->setToolTip(QStringLiteral("Tolvane Receiver"));
    connect(mnuTray->addAction(QStringLiteral("Show the window")), &QAction::triggered, this,
            &frmReceiver::mnuShow_triggered);
    QAction *pause = mnuTray->addAction(QStringLiteral("Pause"));
    pause->setCheckable(true);
    pause->setChecked(chkPause->isChecked());
    connect(pause, &QAction::toggled, chkPause, &QCheckBox::setChecked);
    connect(chkPause, &QCheckBox::toggled, pause, &QAction::setChecked);
    connect(mnuTray->addAction(QStringLiteral("Quit")), &QAction::triggered, this,
            &frmReceiver::cmdQuit_clicked);
    trayIcon->setContextMenu(mnuTray);
    connect(trayIcon.get(), &QSystemTrayIcon::activated, this, &frmReceiver::trayIcon_activated);
    trayIcon->show();
    showState();
    // A remote that came while there was no tray yet is told of now.
    if (prompt->isVisible())
        trayIcon->showMessage(QStringLiteral("Tolvane Receiver"),
                              QStringLiteral("Let %1 steer the slideshow?").arg(prompt->address()));
}

// What the first look at the window does not need: selecting the labels'
// text (a text document for each) and the tray.
void frmReceiver::finishAfterFirstPaint()
{
    if (firstPainted)
        return;
    firstPainted = true;
    makeLabelsSelectable(*this);
    buildTray();
}

void frmReceiver::selectableOnceShown(QLabel *label)
{
    label->setProperty(selectableProperty, true);
}

void frmReceiver::makeLabelsSelectable(QWidget &root)
{
    QList<QLabel *> labels = root.findChildren<QLabel *>();
    if (auto *itself = qobject_cast<QLabel *>(&root))
        labels.append(itself);
    for (QLabel *label : labels)
        if (label->property(selectableProperty).toBool())
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void frmReceiver::connectWindow()
{
    connect(&receiver, &Receiver::remoteChanged, this, &frmReceiver::receiver_remoteChanged);
    connect(&receiver, &Receiver::pressHandled, this, &frmReceiver::receiver_pressHandled);
    connect(&receiver, &Receiver::promptNeeded, this, &frmReceiver::receiver_promptNeeded);
    connect(&receiver, &Receiver::promptWithdrawn, this, &frmReceiver::receiver_promptWithdrawn);
    connect(&receiver, &Receiver::trustChanged, this, &frmReceiver::receiver_trustChanged);
    connect(prompt.get(), &frmTrustPrompt::answered, this, &frmReceiver::prompt_answered);
    connect(prompt.get(), &frmTrustPrompt::dismissed, this, &frmReceiver::prompt_dismissed);
    connect(chkPause, &QCheckBox::toggled, this, &frmReceiver::chkPause_toggled);
    connect(chkLoginStart, &QCheckBox::toggled, this, &frmReceiver::chkLoginStart_toggled);
    connect(lstTrusted, &QListWidget::itemSelectionChanged, this,
            &frmReceiver::lstTrusted_itemSelectionChanged);
    connect(cmdRemove, &QPushButton::clicked, this, &frmReceiver::cmdRemove_clicked);
    connect(cmdQuit, &QPushButton::clicked, this, &frmReceiver::cmdQuit_clicked);
}

void frmReceiver::addPart(QWidget *part)
{
    partsLayout->addWidget(part);
    part->show();
    if (firstPainted)
        makeLabelsSelectable(*part);
    // Not yet shown, it is fitted once, as it shows, with all its parts.
    if (isVisible())
        fitToScreen();
}

// As large as what it shows, within the screen's free area; the frame the
// window manager adds is allowed for.
void frmReceiver::fitToScreen()
{
    const QScreen *shownOn = screen();
    // The resize and the move below cause events that lead back here through event(); the flag
    // turns those nested calls away.
    if (!shownOn || fitting)
        return;
    const QScopedValueRollback<bool> once(fitting, true);
    const QRect area = shownOn->availableGeometry();
    // Before the window is shown its frame cannot be measured, so 16 by 40 pixels are assumed. The
    // Show event fits it again.
    const QSize frame = isVisible() ? frameGeometry().size() - geometry().size() : QSize(16, 40);
    // The most the window may take without its frame: a free area of 1366 by 768 less the assumed
    // frame leaves 1350 by 728.
    const QSize room = area.size() - frame;
    // Counted in even while nothing scrolls, so that the bar does not cover the content when it
    // appears.
    const int scrollBar = scrContent->verticalScrollBar()->sizeHint().width();
    const QSize inside = fraContent->minimumSizeHint();
    const QMargins margins = layout()->contentsMargins();
    const int bottomHeight = std::max(cmdQuit->sizeHint().height(), chkLoginStart->sizeHint().height());
    // The margins come off the usual width and are added again, so the whole window is at least
    // 520 wide. With side margins of 9 each, narrow content gives 502 + 18 = 520.
    const int wantWidth = std::max(inside.width() + scrollBar, usualWidth - margins.left() - margins.right())
                          + margins.left() + margins.right();
    const int wantHeight = fraContent->sizeHint().height() + bottomHeight + layout()->spacing()
                           + margins.top() + margins.bottom();
    // Both minimums are cut to the room, so they cannot exceed the maximum set next. The height
    // may shrink to four times the bottom row, since the content scrolls; the width may not go
    // below what is wanted, since nothing scrolls sideways.
    setMinimumSize(std::min(wantWidth, room.width()), std::min(bottomHeight * 4, room.height()));
    setMaximumSize(room);
    // Grows to what is wanted, keeps a larger size the user chose, and is cut to the room last. At
    // 620 high with 700 wanted, a room of 728 gives 700 and a room of 600 gives 600.
    resize(std::min(std::max(width(), wantWidth), room.width()),
           std::min(std::max(height(), std::max(wantHeight, usualHeight)), room.height()));
    // Grown past the screen's edge: back onto it.
    if (isVisible()) {
        const QRect outer(frameGeometry().topLeft(), size() + frame);
        // QRect's right() is the last pixel inside, hence the + 1. On an area from 0 to 1919, a
        // window 536 wide at x 1500 goes back to 1920 - 536 = 1384. The inner max keeps the upper
        // limit from falling below the lower one, which std::clamp does not allow; a window that
        // is too wide then starts at the left edge.
        const int x =
            std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() + 1 - outer.width()));
        const int y =
            std::clamp(outer.y(), area.top(), std::max(area.top(), area.bottom() + 1 - outer.height()));
        // Moved only when the place differs, so that the Move events this causes come to an end.
        if (x != outer.x() || y != outer.y())
            move(x, y);
    }
}

// What it shows grew, it was shown or placed (the window manager's frame is
// known from then on), or it moved to another screen, which may be smaller.
bool frmReceiver::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Paint:
        // Queued: once the first picture of the window has gone out.
        if (!firstPainted)
            QMetaObject::invokeMethod(this, &frmReceiver::finishAfterFirstPaint, Qt::QueuedConnection);
        break;
    case QEvent::Show:
        // Shown where nothing is painted (another workspace, minimized), it
        // still goes to the tray, and its text can be selected, in time.
        if (!firstPainted)
            QTimer::singleShot(1000, this, &frmReceiver::finishAfterFirstPaint);
        fitToScreen();
        break;
    case QEvent::LayoutRequest:
    case QEvent::Move:
    case QEvent::ScreenChangeInternal:
        fitToScreen();
        break;
    default:
        break;
    }
    return handled;
}

frmReceiver::~frmReceiver() = default;

void frmReceiver::showAddress()
{
    // Port 0 means that nothing listens, so there is no address to type.
    if (receiver.port() == 0) {
        lblAddress->setText(QStringLiteral("Not listening"));
        lblPort->clear();
        lblOtherAddresses->clear();
        return;
    }
    // The addresses come as one text and are split again here: from A, B, C the large label gets A
    // and the small one "or: B, C".
    const QStringList addresses = addressesToType(receiver.address(), QNetworkInterface::allAddresses())
                                      .split(QStringLiteral(", "), Qt::SkipEmptyParts);
    // For an empty list value(0) gives an empty text, where first() would not be allowed.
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
    if (receiver.port() == 0)
        // Nothing can connect: it waits for nobody.
        state = QStringLiteral("No remote can connect");
    else if (receiver.hasRemote())
        state = QStringLiteral("Steered by %1 since %2")
                    .arg(receiver.remoteAddress(), receiver.remoteSince().toString(QStringLiteral("HH:mm")));
    else
        state = QStringLiteral("Waiting for a remote");
    // Added to whichever state was chosen above, since a pause does not depend on a remote being
    // there. The tray's tip gets the same text.
    if (receiver.paused())
        state += QStringLiteral(" (paused: no keys are made)");
    lblState->setText(state);
    if (trayIcon)
        trayIcon->setToolTip(QStringLiteral("Tolvane Receiver: ") + state);
}

void frmReceiver::addHistory(const QString &text)
{
    lstPresses->insertItem(0, text);
    // takeItem gives the item up without freeing it, hence the delete. The newest stands on top,
    // so with 6 shown the seventh entry pushes out the oldest, at the bottom.
    while (lstPresses->count() > pressesShown)
        delete lstPresses->takeItem(lstPresses->count() - 1);
}

// One question at a time, the first waiting remote's. It is called whenever the waiting remotes
// may have changed, and calling it once too often does no harm.
void frmReceiver::askNext()
{
    const QStringList waiting = receiver.waiting();
    if (waiting.isEmpty()) {
        prompt->hide();
        return;
    }
    // A question still open stays. If B arrives while A is being asked about, nothing changes
    // here, and the tray gives no second message for A; B's turn comes after A's answer.
    if (prompt->isVisible() && waiting.contains(prompt->address()))
        return;
    prompt->ask(waiting.first());
    if (trayIcon)
        trayIcon->showMessage(QStringLiteral("Tolvane Receiver"),
                              QStringLiteral("Let %1 steer the slideshow?").arg(waiting.first()));
}

void frmReceiver::showProblem(const QString &text)
{
    // There is room for one problem: a newer text takes the place of the older.
    lblProblem->setText(text);
    lblProblem->setVisible(true);
}

void frmReceiver::receiver_remoteChanged(const QString &replaced)
{
    // Only a takeover names the remote that was replaced and gets a line in the history; any other
    // change shows in the state alone.
    if (!replaced.isEmpty())
        addHistory(QStringLiteral("%1  %2 took over from %3").arg(now(), receiver.remoteAddress(), replaced));
    showState();
}

// The row must be a valid index into commandTable, which gives the button's name.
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
    // A question about another remote is left open. The hiding comes before askNext, which would
    // leave a visible prompt alone if its address were still waiting.
    if (prompt->address() == address)
        prompt->hide();
    askNext();
}

void frmReceiver::receiver_trustChanged()
{
    lstTrusted->clear();
    lstTrusted->addItems(receiver.trust().remotes());
    // The list was filled anew, so no row is selected and there is nothing to remove.
    cmdRemove->setEnabled(false);
}

void frmReceiver::prompt_answered(const QString &address, TrustAnswer answer)
{
    try {
        receiver.answer(address, answer);
    } catch (const TolvaneError &error) {
        // A failure is shown and does not stop the asking: the next remote in line still gets its
        // question.
        showProblem(error.description());
    }
    askNext();
}

// Closed with its close box: no answer, so the remote is let go, and asked
// about again when it comes back.
void frmReceiver::prompt_dismissed(const QString &address)
{
    // This must come before askNext, which reads the waiting remotes: an address still among them
    // could be asked about again at once.
    receiver.letGo(address);
    askNext();
}

// The tray's Pause comes this way too, since it only sets the box.
void frmReceiver::chkPause_toggled(bool on)
{
    receiver.setPaused(on);
    showState();
}

void frmReceiver::chkLoginStart_toggled(bool on)
{
    try {
        if (on)
            loginStart.turnOn(program.toStdString());
        else
            loginStart.turnOff();
    } catch (const std::exception &error) {
        showProblem(QString::fromStdString(error.what()));
        // The box goes back to what loginStart reports, not simply to the opposite of the click.
        // The blocker keeps that from running this slot again, which would try a second change.
        const QSignalBlocker blocker(chkLoginStart);
        chkLoginStart->setChecked(loginStart.isOn());
    }
}

void frmReceiver::lstTrusted_itemSelectionChanged()
{
    cmdRemove->setEnabled(!lstTrusted->selectedItems().isEmpty());
}

void frmReceiver::cmdRemove_clicked()
{
    const QList<QListWidgetItem *> selected = lstTrusted->selectedItems();
    if (selected.isEmpty())
        return;
    try {
        // text() gives the name by value, so it stays good even if the list is filled anew during
        // the call and its items are deleted.
        receiver.removeTrust(selected.first()->text());
    } catch (const TolvaneError &error) {
        showProblem(error.description());
    }
}

void frmReceiver::cmdQuit_clicked()
{
    // The prompt is a window of its own without a parent, so it is hidden here by itself. Ending
    // the program is left to whoever receives quitRequested.
    prompt->hide();
    if (trayIcon)
        trayIcon->hide();
    emit quitRequested();
}

void frmReceiver::mnuShow_triggered()
{
    // showNormal brings the window back from both states that closeEvent leaves it in, hidden or
    // minimized.
    showNormal();
    raise();
}

void frmReceiver::trayIcon_activated(QSystemTrayIcon::ActivationReason reason)
{
    // Other reasons, such as the click that opens the menu, must not bring the window up.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
        showNormal();
        raise();
    }
}

// The receiver goes on without its window: in the tray where there is one,
// minimized where there is none, so that it can always be found again.
void frmReceiver::closeEvent(QCloseEvent *event)
{
    // Refused in both cases, so the close box never ends the window. It is hidden only while a
    // visible icon can bring it back.
    event->ignore();
    if (trayIcon && trayIcon->isVisible())
        hide();
    else
        showMinimized();
}
