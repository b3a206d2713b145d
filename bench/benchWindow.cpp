// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later
//
// Start-up baselines: a bare QMainWindow ("bare"), or one with a single
// label ("label"), of the main window's size. bench_window is linked with
// Qt Network, as the program is, so that loading the libraries costs the
// same; bench_windowNoNetwork is the same window without it.
#include "benchLayout.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <cstring>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(benchLayout::clientWidth, benchLayout::clientHeight + 25);
    if (argc > 1 && std::strcmp(argv[1], "label") == 0)
        window.setCentralWidget(new QLabel(QStringLiteral("Remote IP:"), &window));
    window.show();
    return app.exec();
}
