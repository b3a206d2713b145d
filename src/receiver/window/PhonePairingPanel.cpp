// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/PhonePairingPanel.h"

#include "platform/TolvaneError.h"
#include "receiver/web/PhonePairing.h"
#include "receiver/web/QrCode.h"
#include "receiver/web/WebRemote.h"
#include "receiver/window/MeasuredLabel.h"
#include "receiver/window/frmReceiver.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows the browser remote's address, the pairing code on request and the list of paired phones.
// The panel keeps no copy of the pairing data beyond what its widgets display: signals from
// PhonePairing lead back to showPairingCode() and showPhones(), which read it anew. The checked
// state of cmdPairPhone decides whether the code is visible. Failures are passed on through
// problemFound, so something must be connected to it for the user to see them.
QLabel *makePanelLabel(const QString &name, double scale, bool bold, bool wrap, QWidget *parent)
{
    auto *label = new MeasuredLabel(parent);
    label->setObjectName(name);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setBold(bold);
    label->setFont(font);
    frmReceiver::selectableOnceShown(label);
    label->setWordWrap(wrap);
    return label;
}

} // namespace

// Both references are kept and used on later redraws, so web and pairing must outlive the panel.
// Members are initialised in the order the header declares them: fraPairing and fraPhones must
// stay ahead of the widgets that take them as parents.
PhonePairingPanel::PhonePairingPanel(const WebRemote &web, PhonePairing &pairing, QWidget *parent)
    : QWidget(parent)
    , web(web)
    , pairing(pairing)
    , lblBrowserRemote(makePanelLabel(QStringLiteral("lblBrowserRemote"), 1.0, false, true, this))
    , cmdPairPhone(new QPushButton(QStringLiteral("Pair a p&hone"), this))
    , fraPairing(new QWidget(this))
    , picPairingCode(new QLabel(fraPairing))
    , lblPairingHow(makePanelLabel(QStringLiteral("lblPairingHow"), 1.0, false, true, fraPairing))
    // Read from a step away, and never broken inside the code.
    , lblPairingAddress(makePanelLabel(QStringLiteral("lblPairingAddress"), 1.5, true, false, this))
    , fraPhones(new QGroupBox(QStringLiteral("Paired phones"), this))
    , lstPhones(new QListWidget(fraPhones))
    , cmdRemovePhone(new QPushButton(QStringLiteral("R&emove"), fraPhones))
{
    buildPanel();
    connectPanel();
    lblBrowserRemote->setText(QStringLiteral("Or a phone's browser: %1").arg(web.pageAddress()));
    // The button starts unchecked, so this first call only hides the code and its address, and
    // cannot emit problemFound before anyone is connected to it.
    showPairingCode();
    showPhones();
}

PhonePairingPanel *PhonePairingPanel::showIn(frmReceiver &window, const WebRemote &web, PhonePairing &pairing)
{
    auto *panel = new PhonePairingPanel(web, pairing);
    connect(panel, &PhonePairingPanel::problemFound, &window, &frmReceiver::showProblem);
    window.addPart(panel);
    // A problem from before the panel existed may have sent its signal already, so it is asked for
    // once here, after problemFound has been connected.
    panel->pairing_problemChanged();
    return panel;
}

void PhonePairingPanel::buildPanel()
{
    setObjectName(QStringLiteral("PhonePairingPanel"));
    cmdPairPhone->setObjectName(QStringLiteral("cmdPairPhone"));
    cmdPairPhone->setCheckable(true);
    fraPairing->setObjectName(QStringLiteral("fraPairing"));
    picPairingCode->setObjectName(QStringLiteral("picPairingCode"));
    fraPhones->setObjectName(QStringLiteral("fraPhones"));
    lstPhones->setObjectName(QStringLiteral("lstPhones"));
    cmdRemovePhone->setObjectName(QStringLiteral("cmdRemovePhone"));
    cmdRemovePhone->setEnabled(false);
    lblPairingHow->setText(
        QStringLiteral("Scan the code with the phone, or type into its browser the address "
                       "below (used once). On a shared network, scan the code: a typed code can be "
                       "worked out by someone who records the network's traffic."));

    auto *page = new QHBoxLayout;
    page->addWidget(lblBrowserRemote, 1);
    page->addWidget(cmdPairPhone, 0, Qt::AlignTop);
    // The words beside the code, so that pairing costs little height.
    auto *pairingLayout = new QHBoxLayout(fraPairing);
    pairingLayout->setContentsMargins(0, 0, 0, 0);
    pairingLayout->addWidget(picPairingCode, 0, Qt::AlignTop);
    pairingLayout->addWidget(lblPairingHow, 1, Qt::AlignVCenter);
    auto *phonesLayout = new QHBoxLayout(fraPhones);
    phonesLayout->addWidget(lstPhones, 1);
    phonesLayout->addWidget(cmdRemovePhone, 0, Qt::AlignTop);
    // Room for about five lines of text, 90 pixels at a line height of 18; a longer list scrolls
    // instead of making the window taller.
    lstPhones->setMaximumHeight(lstPhones->fontMetrics().height() * 5);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(page);
    layout->addWidget(fraPairing);
    layout->addWidget(lblPairingAddress);
    layout->addWidget(fraPhones);
}

void PhonePairingPanel::connectPanel()
{
    connect(cmdPairPhone, &QPushButton::clicked, this, &PhonePairingPanel::cmdPairPhone_clicked);
    connect(&pairing, &PhonePairing::secretChanged, this, &PhonePairingPanel::pairing_secretChanged);
    connect(&pairing, &PhonePairing::phonesChanged, this, &PhonePairingPanel::pairing_phonesChanged);
    connect(&pairing, &PhonePairing::problemChanged, this, &PhonePairingPanel::pairing_problemChanged);
    connect(lstPhones, &QListWidget::itemSelectionChanged, this,
            &PhonePairingPanel::lstPhones_itemSelectionChanged);
    connect(cmdRemovePhone, &QPushButton::clicked, this, &PhonePairingPanel::cmdRemovePhone_clicked);
}

void PhonePairingPanel::cmdPairPhone_clicked()
{
    // A checkable button flips before it sends clicked, so isChecked() already holds the new
    // state: one click shows the code, the next hides it.
    showPairingCode();
}

void PhonePairingPanel::pairing_secretChanged()
{
    // A code on the screen would still carry the old secret, so it is drawn again; while the code
    // is hidden this draws nothing.
    showPairingCode();
}

// The code was used: it goes from the screen.
void PhonePairingPanel::pairing_phonesChanged()
{
    cmdPairPhone->setChecked(false);
    // setChecked() does not send clicked, so cmdPairPhone_clicked() does not run and the code has
    // to be hidden by this call.
    showPairingCode();
    showPhones();
}

// The phones file could not be read or written: nothing was kept.
void PhonePairingPanel::pairing_problemChanged()
{
    // An empty text means there is no problem to tell, so a change to that state passes silently.
    if (!pairing.problem().isEmpty())
        emit problemFound(pairing.problem());
}

void PhonePairingPanel::lstPhones_itemSelectionChanged()
{
    cmdRemovePhone->setEnabled(!lstPhones->selectedItems().isEmpty());
}

// Its pages are cut off at once, and it must be paired again to come back.
void PhonePairingPanel::cmdRemovePhone_clicked()
{
    const QList<QListWidgetItem *> selected = lstPhones->selectedItems();
    if (selected.isEmpty())
        return;
    try {
        // The id is copied out of the item before the call, so it stays valid even if the list is
        // rebuilt meanwhile. The row is not taken out here: showPhones() does that when
        // phonesChanged arrives, and a removal that throws leaves the list as it was.
        pairing.remove(selected.first()->data(Qt::UserRole).toString());
    } catch (const TolvaneError &error) {
        emit problemFound(error.description());
    }
}

void PhonePairingPanel::showPhones()
{
    lstPhones->clear();
    // The rebuilt list has nothing selected, so the button is disabled here rather than left to
    // wait for a selection signal.
    cmdRemovePhone->setEnabled(false);
    for (const PairedPhone &phone : pairing.phones()) {
        const QLocale locale;
        // The three texts go into one arg() call, which fills the places in a single pass: a phone
        // named "%2" keeps that name instead of having the date put into it. Given lstPhones as
        // parent, the item adds itself to the list, which then owns it.
        auto *item = new QListWidgetItem(
            QStringLiteral("%1, paired %2, last used %3")
                .arg(phone.name, locale.toString(phone.paired.toLocalTime(), QLocale::ShortFormat),
                     locale.toString(phone.lastUsed.toLocalTime(), QLocale::ShortFormat)),
            lstPhones);
        // The row's text is only for reading, and two phones may share a name; the id is what
        // cmdRemovePhone_clicked() hands to remove().
        item->setData(Qt::UserRole, phone.id);
    }
}

void PhonePairingPanel::showPairingCode()
{
    const bool shown = cmdPairPhone->isChecked();
    fraPairing->setVisible(shown);
    // The address stands in the panel's own layout, outside fraPairing, so hiding the frame does
    // not hide it.
    lblPairingAddress->setVisible(shown);
    if (!shown)
        return;
    try {
        const QrCode code = web.pairingCode();
        // Whole pixels for each module, dark on light, with the quiet zone.
        const int modules = code.size() + 2 * QrCode::quietZone;
        // The division rounds down, so the picture usually comes out a little under codeSide: 41
        // modules give a scale of 4 and 164 pixels. The minimum of 2 wins above 100 modules, where
        // the picture grows past codeSide: 101 modules make 202 pixels.
        const int scale = std::max(2, codeSide / modules);
        QImage image(modules * scale, modules * scale, QImage::Format_RGB32);
        // A new QImage holds undefined pixels. The loop paints only the dark modules, so this fill
        // supplies both the light ones and the quiet zone around them.
        image.fill(Qt::white);
        QPainter painter(&image);
        for (int y = 0; y < code.size(); ++y)
            for (int x = 0; x < code.size(); ++x)
                if (code.isDark(x, y))
                    painter.fillRect((x + QrCode::quietZone) * scale, (y + QrCode::quietZone) * scale, scale,
                                     scale, Qt::black);
        painter.end();
        picPairingCode->setPixmap(QPixmap::fromImage(image));
        lblPairingAddress->setText(web.typingAddress());
    } catch (const TolvaneError &error) {
        emit problemFound(error.description());
    }
}
