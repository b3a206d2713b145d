// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIcon>
#include <QImage>
#include <QPixmap>

// The program's pictures are compiled in as XPM and made straight from those
// arrays: no file, no resource lookup and no image reader, which would load
// every image-format plugin before it decodes anything.

// The picture of an XPM array, premultiplied as a pixmap keeps it: ours are
// read by a table of their colours, a tenth of the work of Qt's reader,
// which still reads any other.
QImage imageFromXpm(const char *const *xpm);

// The program's icon at 16, 24, 32, 48 and 64 pixels; 64 is the 2x of 32.
QIcon programIcon();

// The About window's 32 x 32 picture of trees by a river, drawn for the
// given device pixel ratio: the 1x picture, its 2x drawing, or the 2x
// drawing brought to the screen's size where no drawing fits whole.
QPixmap riverTreesPicture(qreal devicePixelRatio);

// The style's own pictures that every window with a menu bar asks for at
// once (the arrows for menus that do not fit) are read from PNG files, which
// loads the image-format plugins; this style hands them out as icons that
// read their files only when first drawn. Everything else is the default
// style's. Set it before the first window is made.
void useStyleWithDeferredPictures();
