// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "platform/qt/QtMessageDisplay.h"

#include <QApplication>
#include <QMessageBox>

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Critical:
        return QMessageBox::Critical;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageDisplay::show(const QString &prompt, MessageIcon icon, const QString &title)
{
    // An empty title, which is also the default argument, falls back to the application's name.
    const QString shownTitle = title.isEmpty() ? QCoreApplication::applicationName() : title;
    // With no active window the parent is null, and the box stands on its own.
    QMessageBox box(boxIcon(icon), shownTitle, prompt, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText); // a peer's or the system's text is never markup
    // Blocks until the box is closed, but runs an event loop meanwhile: timers and queued signals
    // are still delivered, so handlers can run before show returns.
    box.exec();
}
