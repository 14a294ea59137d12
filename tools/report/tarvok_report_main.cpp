// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// build/tarvok-report: see tools/report/report_cli.h.

#include "platform/clock.h"
#include "tools/report/report_cli.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

namespace {

// Standard error carries the report's own messages, which cron mails and
// scripts read; Qt's notes about the session (no runtime folder, no
// display) are not for them. Criticals and fatals still pass.
void quietQt(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg || type == QtInfoMsg || type == QtWarningMsg)
        return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}

} // namespace

int main(int argc, char* argv[])
{
    // Run from cron there is no display; fonts and painting need none.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quietQt);
    tarvok::platform::settleLocalTimeZone();
    // A QApplication, not a QGuiApplication: the history chart is a widget.
    QApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    const int status = tarvok::reports::cli::run(args, out, err);
    out.flush();
    err.flush();
    return status;
}
