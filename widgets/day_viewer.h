// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QString>
#include <QWidget>

class QCloseEvent;
class QDate;

namespace tarvok::tables {
class DbfTable;
} // namespace tarvok::tables

namespace tarvok::widgets {

// Shared texts of section "Main" a day viewer shows in its messages.
struct DayViewerMessages {
    QString lngAbsent = QStringLiteral("отсутствует");
    QString lngError = QStringLiteral("Ошибка");
    QString lngPreview = QStringLiteral("Предварительный просмотр");
};

// What the viewers of one day's file (the event journal, the dosing
// protocol) do alike as child windows of the main window's MDI area: they
// are freed when closed, let go of the day's file with the window, tell the
// operator in a box captioned lngError and print through the modal preview
// window. The day's file itself, and what shows it, is the viewer's own.
class DayViewerWindow : public QWidget {
    Q_OBJECT
public slots:
    // The window's own close button: takes its MDI frame with it.
    void btnCloseClick();

protected:
    // The days' files are looked up in programDir.
    DayViewerWindow(const QString& programDir, const DayViewerMessages& messages, QWidget* parent);

    // Lets go of the day's file and of whatever shows it.
    virtual void closeDay() = 0;

    // Closes the day shown, then opens date's file (prefix and the date) of
    // the program's folder, read only, into table. A missing file is told as
    // "<dayTitle> <date> <lngAbsent>", a refused one by the table's own
    // words; either way false is returned and the table is left closed.
    bool openDay(tables::DbfTable& table, const QString& prefix, const QDate& date,
                 const QString& dayTitle);

    // "<dayTitle> <date>" with the date in the system's short date format:
    // how a day is named in its messages and on its printouts.
    static QString dayName(const QString& dayTitle, const QDate& date);
    static QString dayText(const QDate& date);

    void showMessage(const QString& text);
    // Shows report in the modal preview window, captioned lngPreview, and
    // returns when the preview is closed.
    void showPreview(reports::PreparedReport report);

    void closeEvent(QCloseEvent* event) override;

private:
    void FormClose();

    QString programDir_;
    DayViewerMessages messages_;
};

} // namespace tarvok::widgets
