// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <stdexcept>

// The one error type of the program: a step that fails throws it with a
// description meant for the user, and the handler's trap shows that text.
class TolvaneError : public std::runtime_error
{
  public:
    explicit TolvaneError(const QString &description)
        : std::runtime_error(description.toStdString())
        , text(description)
    {
    }

    const QString &description() const noexcept { return text; }

  private:
    QString text;
};
