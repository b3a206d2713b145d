// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/PresenterConsolePanel.h"

#include "platform/TolvaneError.h"
#include "receiver/core/ScreenPictureSetting.h"
#include "receiver/window/PresenterConsole.h"
#include "receiver/window/frmReceiver.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

// Puts one check box in front of both the console's switch and the kept setting. The box starts
// from the console's state; a change goes to the console first and to the setting second, and a
// failed save comes out as a signal that the window shows as its problem. The console and the
// setting are held by reference, so both must outlive the panel.
PresenterConsolePanel::PresenterConsolePanel(PresenterConsole &console, ScreenPictureSetting &setting,
                                             QWidget *parent)
    : QWidget(parent)
    , console(console)
    , setting(setting)
    , chkScreenToPhones(new QCheckBox(QStringLiteral("Show the scree&n on paired phones"), this))
    , lblScreenToPhones(new QLabel(QStringLiteral("A picture of this screen goes to each paired phone whose "
                                                  "page is open, over the network, as the presses do."),
                                   this))
{
    setObjectName(QStringLiteral("PresenterConsolePanel"));
    chkScreenToPhones->setObjectName(QStringLiteral("chkScreenToPhones"));
    lblScreenToPhones->setObjectName(QStringLiteral("lblScreenToPhones"));
    lblScreenToPhones->setWordWrap(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(chkScreenToPhones);
    layout->addWidget(lblScreenToPhones);
    // Set before the connection below, so that the first state does not come back as a change and
    // write the setting.
    chkScreenToPhones->setChecked(console.showsScreen());
    connect(chkScreenToPhones, &QCheckBox::toggled, this, &PresenterConsolePanel::chkScreenToPhones_toggled);
}

PresenterConsolePanel *PresenterConsolePanel::showIn(frmReceiver &window, PresenterConsole &console,
                                                     ScreenPictureSetting &setting)
{
    // Made without a parent: addPart puts it into the window's layout, and the window owns it from
    // then on.
    auto *panel = new PresenterConsolePanel(console, setting);
    connect(panel, &PresenterConsolePanel::problemFound, &window, &frmReceiver::showProblem);
    window.addPart(panel);
    return panel;
}

void PresenterConsolePanel::chkScreenToPhones_toggled(bool on)
{
    console.setShowScreen(on);
    try {
        setting.setShowToPhones(on);
    } catch (const TolvaneError &error) {
        // The box and the console stay as the user set them; only the keeping failed.
        emit problemFound(error.description());
    }
}
