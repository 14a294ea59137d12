// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "widgets/day_viewer.h"

#include "reports/preview_form.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"
#include "widgets/child_windows.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>

#include <utility>

namespace tarvok::widgets {

// The messages are held by value in messages_, so the struct passed in may go away once the
// constructor returns.
DayViewerWindow::DayViewerWindow(const QString& programDir, const DayViewerMessages& messages,
                                 QWidget* parent)
    : QWidget(parent), programDir_(programDir), messages_(messages)
{
    // Qt deletes the window after it closes, so the closeEvent below, and closeDay through it, is
    // the last work a viewer does; no pointer to it may be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
}

bool DayViewerWindow::openDay(tables::DbfTable& table, const QString& prefix, const QDate& date,
                              const QString& dayTitle)
{
    // The earlier day is let go before the new file is even looked for, so a failed open also
    // leaves the previous day closed.
    closeDay();
    const QString path = QDir(programDir_).filePath(tables::DailyFileName(prefix, date));
    // isFile() is false both when nothing has that name and when a directory does; either case
    // gives the absent message.
    if (!QFileInfo(path).isFile()) {
        showMessage(dayName(dayTitle, date) + QLatin1Char(' ') + messages_.lngAbsent);
        return false;
    }
    // The path is set only once the file exists, so a missing day never changes the table's path.
    table.setPath(path);
    // Read only: the journal and the dosing recording append to today's file
    // through their own table objects while it is shown here.
    if (const tables::MaybeError error = table.open(tables::OpenMode::Read)) {
        // The table is closed again after the refusal, whatever state the failed open left it in.
        table.close();
        // Some refusals carry no text of their own; the box never stays blank.
        showMessage(error->message.isEmpty() ? QStringLiteral("Invalid DBF file.")
                                             : error->message);
        return false;
    }
    return true;
}

QString DayViewerWindow::dayName(const QString& dayTitle, const QDate& date)
{
    // A single space joins the parts, so an empty dayTitle gives a name that starts with a space.
    return dayTitle + QLatin1Char(' ') + dayText(date);
}

QString DayViewerWindow::dayText(const QDate& date)
{
    // The system locale is used here rather than the default one; the text therefore follows the
    // operator's regional settings, as the date editor's display does.
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

void DayViewerWindow::showMessage(const QString& text)
{
    // Parented to the viewer and run with exec(), so the call blocks until Ok is pressed.
    QMessageBox box(QMessageBox::NoIcon, messages_.lngError, text, QMessageBox::Ok, this);
    box.exec();
}

void DayViewerWindow::showPreview(reports::PreparedReport report)
{
    reports::showPreview(this, messages_.lngPreview, std::move(report));
}

void DayViewerWindow::btnCloseClick()
{
    closeChildWindowOf(this);
}

void DayViewerWindow::closeEvent(QCloseEvent* event)
{
    // closeDay is reached here, while the subclass is still whole; a pure virtual call from the
    // destructor would not reach the subclass's override.
    FormClose();
    QWidget::closeEvent(event);
}

void DayViewerWindow::FormClose()
{
    closeDay();
}

} // namespace tarvok::widgets
