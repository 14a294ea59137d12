// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tools/report/report_cli.h"

#include "platform/clock.h"
#include "reports/report_print.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextStream>

namespace tarvok::reports::cli {

// Built once on first use. run and parse find a command by its name here. savable is false only
// for history, whose run returns a PaintJob rather than pages.
const QList<Command>& commands()
{
    static const QList<Command> table{
        {QStringLiteral("journal"), runJournal, {}, {}, true},
        {QStringLiteral("protocol"),
         runProtocol,
         {QStringLiteral("--from"), QStringLiteral("--to")},
         QStringLiteral("[--from H:MM --to H:MM]"),
         true},
        {QStringLiteral("shift"),
         runShift,
         {QStringLiteral("--shift")},
         QStringLiteral("--shift 1|2|3"),
         true},
        {QStringLiteral("history"),
         runHistory,
         {QStringLiteral("--doser")},
         QStringLiteral("--doser 1..6"),
         false},
    };
    return table;
}

QString usage()
{
    QString text;
    // One line per command, each ending in the outputs it accepts; only savable commands list
    // --frp.
    for (const Command& c : commands()) {
        text += QStringLiteral("usage: tarvok-report %1 --date YYYY-MM-DD [--dir DIR] "
                               "[--language FILE]")
                    .arg(c.name);
        if (!c.extraUsage.isEmpty())
            text += QLatin1Char(' ') + c.extraUsage;
        text += c.savable ? QStringLiteral(" (--pdf OUT.pdf | --frp OUT.frp | --printer QUEUE)\n")
                          : QStringLiteral(" (--pdf OUT.pdf | --printer QUEUE)\n");
    }
    return text;
}

// The fixed text follows the per-command usage lines, so a new command appears in --help through
// the table alone.
QString help()
{
    return usage() +
           QStringLiteral(
               "\n"
               "Prints or saves the workstation's reports of one day from its daily files,\n"
               "exactly as its windows print them; no display is needed.\n"
               "\n"
               "Reports:\n"
               "  journal   the event journal (jur_YYYY_MM_DD.dbf)\n"
               "  protocol  the dosing protocol (doz_YYYY_MM_DD.dbf), the whole day or the doses\n"
               "            from --from to --to, both ends included\n"
               "  shift     the shift report, the weight unloaded by material code: shift 1 from\n"
               "            22:00 of the day before to 06:00, 2 from 06:00 to 14:00, 3 from\n"
               "            14:00 to 22:00, each named by the date it ends on\n"
               "  history   the trends of one doser (archive arh_YYYY_MM_DD.dbf)\n"
               "\n"
               "Options:\n"
               "  --date YYYY-MM-DD  the day\n"
               "  --dir DIR          the folder of the daily files (default the current one);\n"
               "                     nothing is written there\n"
               "  --language FILE    a language file for the texts (default the built-in Russian)\n"
               "  --pdf OUT.pdf      write a PDF file\n"
               "  --frp OUT.frp      save a prepared report, which the workstation's preview "
               "opens\n"
               "  --printer QUEUE    print on a CUPS queue (lpstat -p lists them)\n"
               "  -h, --help         show this help and exit\n"
               "  -V, --version      show the version and exit\n"
               "\n"
               "Dates and times in the reports follow the locale (LANG, or LC_ALL, LC_TIME).\n"
               "cron starts commands with no locale set, so a Russian report would show\n"
               "\"5 Jan 2024\"; set it at the top of the crontab (crontab -e; % is written \\%).\n"
               "Shift 1 printed on the queue Office at 06:05 from the installed workstation's\n"
               "folder:\n"
               "  LANG=ru_RU.UTF-8\n"
               "  5 6 * * * tarvok-report shift --date $(date +\\%F) --shift 1 "
               "--dir $HOME/.local/share/tarvok --printer Office\n"
               "\n"
               "Exit status: 0 done; 1 the report could not be made or written (a missing day,\n"
               "a refused file, an unwritable output, an unknown queue); 2 bad arguments.\n");
}

// options.dir is never empty here: parse defaults it to the current folder and checks that it is
// one.
QString dataFile(const Options& options, const QString& name)
{
    return QDir(options.dir).filePath(name);
}

std::optional<Failure> openDay(const Options& options, const QString& prefix, const QString& label,
                               const QString& absent, tables::DbfTable& table)
{
    // The existence check comes first so a missing day fails with the viewers' own sentence
    // (label, shown date, absent) rather than the table engine's.
    const QString path = dataFile(options, tables::DailyFileName(prefix, options.date));
    if (!QFileInfo(path).isFile())
        return Failure{label + QLatin1Char(' ') + platform::shownDate(options.date) +
                       QLatin1Char(' ') + absent};
    table.setPath(path);
    // When the engine reports an error with no text, a generic sentence naming the path stands in
    // for it.
    if (const auto error = table.open(tables::OpenMode::Read))
        return Failure{error->message.isEmpty()
                           ? QStringLiteral("\"%1\" cannot be read as a table.").arg(path)
                           : error->message};
    return std::nullopt;
}

namespace {

// run prints it after "tarvok-report: ", follows it with the usage and exits with 2.
struct BadArguments {
    QString message;
};

// --help or --version, wherever an option may stand: what is shown instead
// of a report.
struct Asked {
    QString text;
};

QString versionLine()
{
    return QStringLiteral("tarvok-report " TARVOK_VERSION "\n");
}

// Both long and short forms; checked by parse at the command position and at every option name.
std::optional<Asked> askedFor(const QString& arg)
{
    if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
        return Asked{help()};
    if (arg == QLatin1String("--version") || arg == QLatin1String("-V"))
        return Asked{versionLine()};
    return std::nullopt;
}

std::variant<Options, BadArguments, Asked> parse(const QStringList& args)
{
    if (args.isEmpty())
        return BadArguments{QStringLiteral("no report named")};
    // --help or --version may come instead of a report name, so "tarvok-report -h" works without
    // naming a report.
    if (auto asked = askedFor(args.first()))
        return *asked;
    Options o;
    o.command = args.first();
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == o.command)
            command = &c;
    if (!command)
        return BadArguments{QStringLiteral("unknown report \"%1\"").arg(o.command)};

    QMap<QString, QString> given;
    // "--shift=2" splits at the first '=' into name and value; "--shift 2" takes the next argument
    // as the value and skips it. A value taken this way is not itself checked for --help.
    for (qsizetype i = 1; i < args.size(); ++i) {
        QString name = args.at(i);
        if (auto asked = askedFor(name))
            return *asked;
        QString value;
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (name.startsWith(QLatin1String("--")) && eq > 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
        } else if (i + 1 < args.size()) {
            value = args.at(++i);
        } else {
            return BadArguments{QStringLiteral("%1 needs a value").arg(name)};
        }
        static const QStringList shared{QStringLiteral("--date"),     QStringLiteral("--dir"),
                                        QStringLiteral("--language"), QStringLiteral("--pdf"),
                                        QStringLiteral("--frp"),      QStringLiteral("--printer")};
        // Accepted names are the shared options plus the command's own; for journal, "--shift" is
        // unknown.
        if (!shared.contains(name) && !command->extraOptions.contains(name))
            return BadArguments{QStringLiteral("unknown option \"%1\"").arg(name)};
        // Each option once: "--date X --date Y" is refused rather than one silently winning.
        if (given.contains(name))
            return BadArguments{QStringLiteral("%1 given twice").arg(name)};
        // "--pdf=" reaches here with an empty value and is refused like a missing one.
        if (value.isEmpty())
            return BadArguments{QStringLiteral("%1 needs a value").arg(name)};
        given.insert(name, value);
    }

    if (!given.contains(QStringLiteral("--date")))
        return BadArguments{QStringLiteral("--date is missing")};
    const QString date = given.value(QStringLiteral("--date"));
    // The length check demands all ten characters of a form such as "2024-01-05" on top of a valid
    // date.
    o.date = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!o.date.isValid() || date.size() != 10)
        return BadArguments{QStringLiteral("--date \"%1\" is not a date YYYY-MM-DD").arg(date)};

    // The default folder is the current one; a given path that is not a folder is refused here
    // rather than reported later as a missing day.
    o.dir = given.value(QStringLiteral("--dir"), QDir::currentPath());
    if (!QFileInfo(o.dir).isDir())
        return BadArguments{QStringLiteral("--dir \"%1\" is not a folder").arg(o.dir)};
    // Without --language, languageFile stays empty.
    if (given.contains(QStringLiteral("--language"))) {
        o.languageFile = given.value(QStringLiteral("--language"));
        if (!QFileInfo(o.languageFile).isFile())
            return BadArguments{
                QStringLiteral("--language \"%1\" is not a readable file").arg(o.languageFile)};
    }

    // Each output option present bumps the count; "--pdf a.pdf --printer Office" counts 2 and is
    // refused, and none counts 0 and is refused too.
    int outputs = 0;
    const std::pair<const char*, Output> kinds[] = {
        {"--pdf", Output::Pdf}, {"--frp", Output::Frp}, {"--printer", Output::Printer}};
    for (const auto& [name, kind] : kinds) {
        const QString key = QString::fromLatin1(name);
        if (given.contains(key)) {
            ++outputs;
            o.output = kind;
            o.target = given.value(key);
        }
    }
    if (outputs != 1)
        return BadArguments{QStringLiteral("give exactly one of --pdf, --frp and --printer")};
    // --frp saves prepared pages, which a self-painting command never makes.
    if (o.output == Output::Frp && !command->savable)
        return BadArguments{QStringLiteral("%1 has no --frp output").arg(o.command)};

    // Only options actually given are copied, so a command must check with contains for a required
    // option.
    for (const QString& name : command->extraOptions)
        if (given.contains(name))
            o.extra.insert(name, given.value(name));
    return o;
}

// Points printer at the queue named by --printer. The job is named after the
// report and its day, so a queue's listing (and a PDF printer's file name)
// tells the day's reports apart.
std::optional<QString> chooseQueue(QPrinter& printer, const Options& o)
{
    // An unknown queue is refused before anything is printed; run turns the message into status 1.
    const QString& queue = o.target;
    if (QPrinterInfo::printerInfo(queue).isNull())
        return QStringLiteral("There is no printer queue \"%1\".").arg(queue);
    printer.setPrinterName(queue);
    printer.setDocName(QStringLiteral("tarvok-report-%1-%2")
                           .arg(o.command, o.date.toString(QStringLiteral("yyyy-MM-dd"))));
    return std::nullopt;
}

std::optional<QString> print(const PreparedReport& report, const Options& o)
{
    // Pages 1 to the page count: the whole report is printed.
    QPrinter printer(QPrinter::HighResolution);
    if (auto error = chooseQueue(printer, o))
        return error;
    return printReport(report, printer, 1, static_cast<int>(report.pages.size()));
}

std::optional<QString> write(const PreparedReport& report, const Options& o)
{
    // Each case maps its own error type to a message; no message means the output was written.
    switch (o.output) {
    case Output::Pdf:
        if (const auto e = writePdf(report, o.target))
            return e->message;
        return std::nullopt;
    case Output::Frp:
        if (const auto e = saveReport(report, o.target))
            return e->message;
        return std::nullopt;
    case Output::Printer:
        return print(report, o);
    }
    return std::nullopt;
}

// A self-painting report goes through a printer either way: a PDF printer
// for --pdf (parse has refused --frp for such commands), the queue for
// --printer.
std::optional<QString> paint(const PaintJob& job, const Options& o)
{
    // For --pdf the printer itself writes the file; otherwise parse has left only --printer, since
    // --frp is refused for painting commands.
    QPrinter printer(QPrinter::HighResolution);
    if (o.output == Output::Pdf) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setCreator(QStringLiteral("Tarvok"));
        printer.setOutputFileName(o.target);
    } else if (auto error = chooseQueue(printer, o)) {
        return error;
    }
    return job(printer);
}

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err)
{
    const auto parsed = parse(args);
    // Help or version goes to standard output with status 0, before any report is looked at.
    if (const auto* asked = std::get_if<Asked>(&parsed)) {
        out << asked->text;
        return 0;
    }
    if (const auto* bad = std::get_if<BadArguments>(&parsed)) {
        err << "tarvok-report: " << bad->message << '\n' << usage();
        return 2;
    }
    const Options& options = std::get<Options>(parsed);
    // parse has already checked the name against the table, so the search here cannot come back
    // empty.
    const Command* command = nullptr;
    for (const Command& c : commands())
        if (c.name == options.command)
            command = &c;
    // The command makes the report without writing any output yet; the chosen output is applied
    // only after it succeeds.
    const Outcome outcome = command->run(options);
    if (const auto* failure = std::get_if<Failure>(&outcome)) {
        err << failure->message << '\n';
        // A command that finds its own options wrong says so with status 2.
        if (failure->status == 2)
            err << usage();
        return failure->status;
    }
    // A chart is painted on a printer and banded pages are written or printed; any message from
    // either path means status 1.
    const auto message = std::holds_alternative<PaintJob>(outcome)
                             ? paint(std::get<PaintJob>(outcome), options)
                             : write(std::get<PreparedReport>(outcome), options);
    if (message) {
        err << *message << '\n';
        return 1;
    }
    return 0;
}

} // namespace tarvok::reports::cli
