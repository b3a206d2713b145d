// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QWidget>

class PhonePairing;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class WebRemote;
class frmReceiver;

// The receiver's window's part for the browser remote: the page's address,
// Pair a phone with its code, and the paired phones with Remove. Built only
// with the browser remote. The screen may be the one the audience sees, so
// the code shows only when asked for, and goes once a phone has paired.
class PhonePairingPanel : public QWidget
{
    Q_OBJECT

  public:
    // The QR code's side, in pixels at 1x.
    static constexpr int codeSide = 200;

    PhonePairingPanel(const WebRemote &web, PhonePairing &pairing, QWidget *parent = nullptr);

    // Made, placed in the window and wired to it.
    static PhonePairingPanel *showIn(frmReceiver &window, const WebRemote &web, PhonePairing &pairing);

  signals:
    // Something the user should know, such as a phone that cannot be removed.
    void problemFound(const QString &text);

  private:
    void buildPanel();
    void connectPanel();
    void cmdPairPhone_clicked();
    void pairing_secretChanged();
    void pairing_phonesChanged();
    void pairing_problemChanged();
    void lstPhones_itemSelectionChanged();
    void cmdRemovePhone_clicked();
    void showPairingCode();
    void showPhones();

    const WebRemote &web;
    PhonePairing &pairing;
    QLabel *lblBrowserRemote;
    QPushButton *cmdPairPhone;
    QWidget *fraPairing;
    QLabel *picPairingCode;
    QLabel *lblPairingHow;
    QLabel *lblPairingAddress;
    QGroupBox *fraPhones;
    QListWidget *lstPhones;
    QPushButton *cmdRemovePhone;
};
