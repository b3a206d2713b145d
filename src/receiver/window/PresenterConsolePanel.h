// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class PresenterConsole;
class QCheckBox;
class QLabel;
class ScreenPictureSetting;
class frmReceiver;

// The receiver's window's part for the presenter's console: "Show the
// screen on paired phones", kept in the settings file, and why it is off
// until ticked.
class PresenterConsolePanel : public QWidget
{
    Q_OBJECT

  public:
    PresenterConsolePanel(PresenterConsole &console, ScreenPictureSetting &setting,
                          QWidget *parent = nullptr);

    // Made, placed in the window and wired to it.
    static PresenterConsolePanel *showIn(frmReceiver &window, PresenterConsole &console,
                                         ScreenPictureSetting &setting);

  signals:
    // The setting could not be kept: it holds until the receiver stops.
    void problemFound(const QString &text);

  private:
    void chkScreenToPhones_toggled(bool on);

    PresenterConsole &console;
    ScreenPictureSetting &setting;
    QCheckBox *chkScreenToPhones;
    QLabel *lblScreenToPhones;
};
