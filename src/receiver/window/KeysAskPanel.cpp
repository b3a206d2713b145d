// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/KeysAskPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// Shows the desktop's question about making keys as a notice, and after a refusal a red
// explanation beside a button that asks again. All three widgets start hidden and the caller moves
// the panel from state to state: the notice is set by itself, a refusal brings up the explanation
// and the button, asking greys the button, and an answer hides both. The panel asks nothing
// itself; a click only emits askAgainRequested().
KeysAskPanel::KeysAskPanel(QWidget *parent)
    : QWidget(parent)
    , lblNotice(new QLabel(this))
    , lblRefused(new QLabel(this))
    , cmdAskAgain(new QPushButton(QStringLiteral("As&k again"), this))
{
    setObjectName(QStringLiteral("KeysAskPanel"));
    lblNotice->setObjectName(QStringLiteral("lblKeysNotice"));
    lblRefused->setObjectName(QStringLiteral("lblKeysRefused"));
    cmdAskAgain->setObjectName(QStringLiteral("cmdAskAgain"));
    lblNotice->setWordWrap(true);
    lblRefused->setWordWrap(true);
    lblRefused->setStyleSheet(QStringLiteral("color: #b00020"));
    lblRefused->setText(
        QStringLiteral("You did not allow remote interaction, so no key can be made. Ask again, "
                       "then tick \"Allow remote interaction\" and press Share."));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblNotice);
    auto *refused = new QHBoxLayout;
    refused->addWidget(lblRefused, 1);
    refused->addWidget(cmdAskAgain, 0, Qt::AlignTop);
    layout->addLayout(refused);
    lblNotice->hide();
    lblRefused->hide();
    cmdAskAgain->hide();
    connect(cmdAskAgain, &QPushButton::clicked, this, &KeysAskPanel::cmdAskAgain_Click);
}

void KeysAskPanel::showNotice(const QString &text)
{
    lblNotice->setText(text);
    // An empty text hides the label, so that it takes no room in the layout.
    lblNotice->setVisible(!text.isEmpty());
}

void KeysAskPanel::showRefused()
{
    lblRefused->show();
    cmdAskAgain->show();
    // An earlier showAsking() left the button disabled, so without this a second refusal would
    // show a button that cannot be pressed.
    cmdAskAgain->setEnabled(true);
}

void KeysAskPanel::showAsking()
{
    cmdAskAgain->setEnabled(false);
}

void KeysAskPanel::showAnswered()
{
    lblRefused->hide();
    cmdAskAgain->hide();
}

void KeysAskPanel::cmdAskAgain_Click()
{
    emit askAgainRequested();
}
