// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "receiver/window/frmTrustPrompt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// Builds a small question window, shows it for one remote address at a time, and hands the user's
// choice back as a signal. ask() stores the address and shows the window; each button handler
// hides it and emits answered() with that same address and its own choice. The close box goes
// through closeEvent() instead and emits dismissed(). The window takes no decision itself, so
// whoever connects to the two signals must act on them.
QPushButton *makeButton(const QString &caption, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

frmTrustPrompt::frmTrustPrompt()
    : QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus
                           | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , lblQuestion(new QLabel(this))
    , cmdAllowOnce(makeButton(QStringLiteral("Allow once"), QStringLiteral("cmdAllowOnce"), this))
    , cmdAlways(makeButton(QStringLiteral("Always"), QStringLiteral("cmdAlways"), this))
    , cmdRefuse(makeButton(QStringLiteral("Refuse"), QStringLiteral("cmdRefuse"), this))
{
    setObjectName(QStringLiteral("frmTrustPrompt"));
    // The flags above refuse focus for the window; this attribute also keeps show() from
    // activating it.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setWindowTitle(QStringLiteral("Tolvane Receiver"));
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    QFont font = lblQuestion->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    lblQuestion->setFont(font);
    auto *hint = new QLabel(QStringLiteral("Nothing it sends makes a key until you answer."), this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdAllowOnce);
    buttons->addWidget(cmdAlways);
    buttons->addWidget(cmdRefuse);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblQuestion);
    layout->addWidget(hint);
    layout->addLayout(buttons);

    connect(cmdAllowOnce, &QPushButton::clicked, this, &frmTrustPrompt::cmdAllowOnce_clicked);
    connect(cmdAlways, &QPushButton::clicked, this, &frmTrustPrompt::cmdAlways_clicked);
    connect(cmdRefuse, &QPushButton::clicked, this, &frmTrustPrompt::cmdRefuse_clicked);
}

void frmTrustPrompt::ask(const QString &address)
{
    asked = address;
    lblQuestion->setText(QStringLiteral("Let %1 steer the slideshow?").arg(address));
    // The new text may change the width, and placeInCorner() measures from the right edge, so the
    // resize has to come first.
    adjustSize();
    placeInCorner();
    show();
    raise();
}

// Out of the slides' middle, and away from the tray's notification, which
// comes up by the clock at the bottom: the top right corner of the screen.
void frmTrustPrompt::placeInCorner()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // With an area from x 0 to 1919 and a frame 300 wide, x becomes 1919 - 300 - 16 = 1603.
    move(area.right() - frameGeometry().width() - 16, area.top() + 16);
}

void frmTrustPrompt::cmdAllowOnce_clicked()
{
    // hide() sends no close event, so an answer is not followed by dismissed(). Hiding before the
    // signal also lets a slot call ask() again without its window vanishing afterwards.
    hide();
    emit answered(asked, TrustAnswer::AllowOnce);
}

void frmTrustPrompt::cmdAlways_clicked()
{
    hide();
    emit answered(asked, TrustAnswer::Always);
}

void frmTrustPrompt::cmdRefuse_clicked()
{
    hide();
    emit answered(asked, TrustAnswer::Refuse);
}

void frmTrustPrompt::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A close that was ignored leaves the question open, and before the first ask() there is no
    // address to report.
    if (event->isAccepted() && !asked.isEmpty())
        emit dismissed(asked);
}
