// SPDX-FileCopyrightText: 2026 The Tolvane developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "app/answerCommandLine.h"

#include <appIdentityConfig.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

// Parses the arguments before any application object exists, returns when neither help nor version
// is set, and otherwise makes a console application whose name and version the parser can print
// before it ends the process.
void answerCommandLine(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Remote control for a slideshow on another computer: type its address and port, press Connect,\n"
        "then press the buttons, by mouse, by Alt and the underlined letter, or Page Down and Page Up\n"
        "(Forward and Back) from a presenter's clicker. See tolvane(1) and tolvane-receiver(1)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // Unknown arguments are no error: they never were.
    parser.parse(arguments);
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (!parser.isSet(help) && !helpAll && !parser.isSet(version))
        return;
    // Made only once an answer is certain: Qt allows one application object at a time, so a caller
    // that gets control back can still create its own.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral(TOLVANE_TITLE));
    QCoreApplication::setApplicationVersion(QStringLiteral(TOLVANE_VERSION));
    if (parser.isSet(help) || helpAll)
        parser.showHelp(0);
    parser.showVersion();
}
