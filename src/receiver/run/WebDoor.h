// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "receiver/core/Receiver.h"

#include <functional>
#include <memory>

class frmReceiver;

// The browser remote, the second door, for the console and the window
// alike: its pairing, its WebSocket door and its part of the window. Built
// from WebDoor.cpp with the browser remote, from NoWebDoor.cpp without.
class WebDoor
{
  public:
    using Print = std::function<void(const QString &text)>;

    // Throws TolvaneError when the options ask for what this build has not.
    static void check(const ReceiverOptions &options);

    WebDoor();
    ~WebDoor();

    // Opens it as the options say, pressing through the receiver. Throws
    // ListenFailure with the exit status when the receiver cannot go on;
    // its default port taken only leaves it shut, said on err.
    void open(const ReceiverOptions &options, Receiver &receiver, const Receiver::LogLine &log,
              const Print &out, const Print &err);
    bool isOpen() const;
    // What the start-up lines say about it; empty when it is shut.
    QString startLine(const ReceiverOptions &options) const;
    // Its address, the pairing and the paired phones, in the window.
    void showIn(frmReceiver &window);
    // No page presses any more, and its port is free.
    void close();

  private:
    // The presenter's console, where there is a display to grab and point on.
    void openConsole(const ReceiverOptions &options, Receiver &receiver);

    struct Parts;
    std::unique_ptr<Parts> parts;
};
