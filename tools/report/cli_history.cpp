// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// tarvok-report history: one doser's archive day as the history window's
// print button prints its chart.

#include "app/language.h"
#include "archive/history_data.h"
#include "archive/history_form.h"
#include "tables/dbf_table.h"
#include "tools/report/report_cli.h"

#include <QFileInfo>
#include <QPrinter>

namespace tarvok::reports::cli {

namespace {

std::optional<int> doserOf(const Options& options)
{
    bool ok = false;
    const int doser = options.extra.value(QStringLiteral("--doser")).toInt(&ok);
    if (!ok || !archive::historyFields(doser))
        return std::nullopt;
    return doser;
}

} // namespace

Outcome runHistory(const Options& options)
{
    if (!options.extra.contains(QStringLiteral("--doser")))
        return Failure{QStringLiteral("tarvok-report: --doser is missing"), 2};
    const std::optional<int> doser = doserOf(options);
    if (!doser)
        return Failure{QStringLiteral("tarvok-report: --doser \"%1\" is not a doser 1..%2")
                           .arg(options.extra.value(QStringLiteral("--doser")))
                           .arg(archive::ArchivedDosers),
                       2};

    const app::MainTexts main = app::loadMainLanguage(options.languageFile).texts;
    const archive::HistoryTexts texts = archive::loadHistoryTexts(options.languageFile);
    const archive::HistoryMainTexts mainTexts{main.lngAbsent, main.lngError};

    // The day is checked here, before any output exists: a missing or refused
    // day must leave no PDF behind, and whatever fails later is the printing.
    {
        tables::DbfTable table;
        if (auto failure =
                openDay(options, QStringLiteral("arh_"), texts.labName, main.lngAbsent, table))
            return *failure;
        const archive::HistoryFields fields = *archive::historyFields(*doser);
        for (const QString& name :
             {QStringLiteral("TIME"), fields.setpoint, fields.corrected, fields.weight})
            if (table.fieldIndex(name) < 0)
                return Failure{QStringLiteral("Field '%1' not found").arg(name)};
        table.close();
    }

    return PaintJob{[dir = options.dir, date = options.date, doser = *doser, texts,
                     mainTexts](QPrinter& printer) -> std::optional<QString> {
        const auto error = archive::printHistoryDay(printer, dir, date, doser, texts, mainTexts);
        if (!error || printer.outputFormat() != QPrinter::PdfFormat)
            return error;
        // The same words as the banded reports' PDF output when the file
        // could not be made.
        const QFileInfo pdf(printer.outputFileName());
        if (!pdf.isFile() || pdf.size() == 0)
            return QStringLiteral("Cannot write \"%1\".").arg(printer.outputFileName());
        return error;
    }};
}

} // namespace tarvok::reports::cli
