// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "archive/history_data.h"
#include "tables/dbf_table.h"
#include "tables/recording_texts.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QPrinter;
class QLabel;
class QPushButton;

namespace tarvok::widgets {
class DateEdit;
}

namespace tarvok::archive {

class HistoryChart;

// Texts the window takes from the main window's section.
struct HistoryMainTexts {
    QString lngAbsent = QStringLiteral("отсутствует");
    QString lngError = QStringLiteral("Ошибка");
    // A chart not printed: %1 the cause, %2 the output file's or the
    // printer's name.
    QString lngPrintError = QStringLiteral("График не напечатан: %1 (%2)");
    QString lngCausePrinter = QStringLiteral("принтер недоступен");
    tables::FailureCauses causes = {};
};

// Prints one doser's day of the archive in programDir on printer exactly as
// the window's print button prints the chart showing it: same title, texts,
// series, landscape page and margins. For the command line, where no window
// is open (a QApplication must exist). Returns the reason of a failure: the
// window's missing-day message, the table engine's message, or a printer
// failure.
std::optional<QString> printHistoryDay(QPrinter& printer, const QString& programDir,
                                       const QDate& date, int doser, const HistoryTexts& texts,
                                       const HistoryMainTexts& mainTexts);

// The history window: a day's archive of one doser as three trends, with
// zoom, a read-out of the value and time under the cursor, and printing.
// Reads the "arh_" files of the program directory through its own table
// object and never writes them. Deletes itself when closed; objectName
// "HistoryForm".
class THistoryForm : public QWidget {
    Q_OBJECT
public:
    static constexpr int ListEntries = 13;
    static constexpr int ZoomInPercent = 110;
    static constexpr int ZoomOutPercent = 90;

    // Shows a please-wait window with the text, painted at once; the window
    // goes when the returned object is destroyed.
    using WaitWindow = std::function<std::unique_ptr<QWidget>(const QString& text)>;

    THistoryForm(const QString& languageFilePath, const QString& programDir,
                 const HistoryMainTexts& mainTexts, WaitWindow waitWindow = {},
                 QWidget* parent = nullptr);
    ~THistoryForm() override;

    void LoadLanguage(const QString& languageFilePath);
    // Loads and draws the chosen day and doser; nothing while no doser is
    // chosen. Run by a change of the date or of the doser.
    void DateEdit1Change();
    void btnZoomInClick();
    void btnZoomOutClick();
    void btnResetClick();
    // pos in the chart's coordinates.
    void DBChart1MouseMove(const QPoint& pos);
    // The read-out anew for the last cursor position, after the view under
    // it changed (zoom, scroll, another day or doser).
    void refreshReadOut();
    // Asks for a printer, then prints the chart on it.
    void btnPrintClick();
    // The printing behind btnPrintClick, on a printer already chosen.
    // Failures are shown in a message box; returns false after one.
    bool printChart(QPrinter& printer);
    void btnCloseClick();

    HistoryChart* chart() const { return DBChart1; }
    // The day shown, or null.
    const HistoryDay* day() const { return m_day.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate(const QString& languageFilePath);
    void FormClose();
    void buildLayout();
    void fillDoserList();
    void loadChosenDay();
    void showError(const QString& text);

    QString m_programDir;
    HistoryMainTexts m_mainTexts;
    WaitWindow m_waitWindow;
    tables::DbfTable ArhView;
    std::shared_ptr<const HistoryDay> m_day;
    std::unique_ptr<QPrinter> m_printer; // made at the first print
    bool m_loading = false;
    bool m_reloadWanted = false;
    bool m_closeWanted = false;     // asked while a day was loading
    std::optional<QPoint> m_cursor; // last position over the chart

    QLabel* labName = nullptr;
    widgets::DateEdit* DateEdit1 = nullptr;
    QLabel* labDozator = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnClose = nullptr;
    HistoryChart* DBChart1 = nullptr;
    QPushButton* btnZoomIn = nullptr;
    QPushButton* btnZoomOut = nullptr;
    QPushButton* btnReset = nullptr;
    QLabel* labTime = nullptr;
    QLabel* labVes = nullptr;

    HistoryTexts m_texts;
};

} // namespace tarvok::archive
