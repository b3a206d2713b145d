// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>
#include <utility>

// What GetData took from the connection. It is made into text only when
// the text is asked for, one character per byte as the words are sent: a
// caller that drops what arrived pays for no conversion.
class ArrivedData
{
  public:
    ArrivedData() = default;
    explicit ArrivedData(QByteArray bytes)
        : arrived(std::move(bytes))
    {
    }

    qsizetype size() const { return arrived.size(); }
    bool isEmpty() const { return arrived.isEmpty(); }
    const QByteArray &bytes() const { return arrived; }
    QString text() const { return QString::fromLatin1(arrived); }

  private:
    QByteArray arrived;
};
