// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "platform/Platform.h"
#include "platform/Registry.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class MessageDisplay;
class FileTest;
class ProgramStart;

// The About box: what program and version this is, and a way to the
// system-information tool.
class frmAbout : public QDialog
{
    Q_OBJECT

  public:
    // Uses the platform's box, registry, file test and program start.
    explicit frmAbout(const Platform &platform, QWidget *parent = nullptr);

    // Finds the system-information tool and starts it, or says that it
    // cannot; never throws.
    void StartSysInfo();
    // Reads one registry value as text. False, with KeyVal emptied, when the
    // key or the value cannot be read; throws TolvaneError for a value with
    // no data at all.
    bool GetKeyValue(const Registry::Key &KeyRoot, const QString &KeyName, const QString &SubKeyRef,
                     QString &KeyVal);

    // Each opening loads the window afresh, before it becomes visible.
    void setVisible(bool visible) override;

  private:
    void buildWindow();
    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();

    MessageDisplay &messages;
    Registry &registry;
    FileTest &files;
    ProgramStart &programs;

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QLabel *lblDescription = nullptr;
    QFrame *Line1 = nullptr;
    QLabel *lblDisclaimer = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdSysInfo = nullptr;
};
