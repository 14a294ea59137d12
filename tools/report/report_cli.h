// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// tarvok-report: the workstation's reports from the command line. Each
// report is a command with one entry in the table of report_cli.cpp; the
// options every command shares, the language texts and the output (PDF,
// prepared-report file, printer queue) are handled here once.

#include "reports/report.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <variant>

class QPrinter;
class QTextStream;

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::reports::cli {

enum class Output { Pdf, Frp, Printer };

struct Options {
    QString command;
    QDate date;                   // --date YYYY-MM-DD
    QString dir;                  // --dir, default the current directory; never written to
    QString languageFile;         // --language; empty: the built-in Russian texts
    Output output = Output::Pdf;  // --pdf / --frp / --printer
    QString target;               // the output file or the printer queue
    QMap<QString, QString> extra; // the command's own options, by name ("--shift")
};

// A command's failure: the message goes to standard error as it stands.
struct Failure {
    QString message;
    int status = 1;
};
// A report that paints itself (a chart rather than banded pages): given a
// printer already set up for the output (a PDF file or a queue), it prints
// and returns the reason of a failure.
using PaintJob = std::function<std::optional<QString>(QPrinter&)>;
using Outcome = std::variant<PreparedReport, PaintJob, Failure>;

struct Command {
    QString name;
    Outcome (*run)(const Options&);
    QStringList extraOptions; // options taking a value, e.g. "--shift"
    QString extraUsage;       // shown after the shared options, e.g. "--shift 1|2|3"
    bool savable;             // --frp offered: the command prepares a banded report
};

// The commands, in the order the usage text lists them.
const QList<Command>& commands();

// One entry point per command, each in its own cli_<command>.cpp.
Outcome runJournal(const Options& options);
Outcome runProtocol(const Options& options);
Outcome runShift(const Options& options);
Outcome runHistory(const Options& options);

// The usage text, one line per command.
QString usage();
// What --help shows: the usage, the reports, the options, the locale a
// crontab must set, the exit status.
QString help();

// Parses args (without the program name) and runs the command: 0 done, 1 the
// report could not be made or written, 2 bad arguments (with the usage).
int run(const QStringList& args, QTextStream& out, QTextStream& err);

// The path of a file in the data folder.
QString dataFile(const Options& options, const QString& name);

// Opens the date's daily file of prefix ("jur_", "doz_") in the data folder
// for reading only (opening for writing would repair its header). Fails with
// the viewers' message for a missing day (label + " " + the date as shown +
// " " + absent) or with the table engine's refusal.
std::optional<Failure> openDay(const Options& options, const QString& prefix, const QString& label,
                               const QString& absent, tables::DbfTable& table);

} // namespace tarvok::reports::cli
