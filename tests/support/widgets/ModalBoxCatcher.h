// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QList>
#include <QMessageBox>
#include <QTimer>
#include <functional>

// Watches for real message boxes, records what they show and presses their
// OK button, as a person reading them would.
class ModalBoxCatcher
{
  public:
    struct Seen
    {
        QString text;
        QMessageBox::Icon icon;
        QString title;
        bool modal;
        // How the prompt's label reads its text: markup or as it stands.
        Qt::TextFormat format;
    };

    ModalBoxCatcher()
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] { catchOpenBox(); });
        timer.start();
    }

    QList<Seen> seen;
    // Runs while a box is open, before it is dismissed.
    std::function<void()> whileOpen;

  private:
    void catchOpenBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        const auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
        seen.append({box->text(), box->icon(), box->windowTitle(), box->isModal(),
                     label ? label->textFormat() : Qt::AutoText});
        if (whileOpen)
            whileOpen();
        box->button(QMessageBox::Ok)->click();
    }

    QTimer timer;
};
