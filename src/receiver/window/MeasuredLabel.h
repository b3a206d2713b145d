// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QFont>
#include <QHash>
#include <QLabel>
#include <QMargins>
#include <optional>

// A label that remembers its measurements while what they depend on stays
// the same: as the window is built and first shown, its layouts ask each
// wrapped label its size, and its height for a few widths, over and over,
// and each answer would lay the whole text out anew.
class MeasuredLabel : public QLabel
{
  public:
    explicit MeasuredLabel(QWidget *parent = nullptr);
    MeasuredLabel(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

  protected:
    void changeEvent(QEvent *event) override;

  private:
    // What the measurements depend on.
    struct Inputs
    {
        QString text;
        QFont font;
        int dpi = 0;
        bool wordWrap = false;
        int margin = 0;
        int indent = 0;
        QMargins contentsMargins;
        int frameWidth = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        Qt::Alignment alignment;
        Qt::TextFormat textFormat = Qt::AutoText;
        Qt::TextInteractionFlags interaction;
        bool operator==(const Inputs &other) const;
    };
    Inputs inputs() const;
    // Forgets what no longer holds.
    void check() const;

    mutable Inputs measured;
    mutable std::optional<QSize> hint;
    mutable std::optional<QSize> minimumHint;
    mutable QHash<int, int> heights;
};
