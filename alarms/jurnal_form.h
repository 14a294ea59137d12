// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "alarms/jurnal_texts.h"
#include "tables/dbf_table.h"
#include "widgets/day_viewer.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <optional>

class QLabel;
class QPushButton;

namespace tarvok::widgets {
class DateEdit;
class DbfTableModel;
class GridView;
} // namespace tarvok::widgets

namespace tarvok::alarms {

// Shared texts of section "Main" the viewer shows in its messages.
using JurnalMessages = widgets::DayViewerMessages;

// The journal viewer: one day's journal file in a grid, alarms red and
// program exits blue, printed through the preview window. A child window of
// the main window's MDI area; it deletes itself when closed. The day's file
// is open (read only) exactly while a day whose file exists is shown.
class TJurnalForm : public widgets::DayViewerWindow {
    Q_OBJECT
public:
    static inline const QColor NameColour{0x00, 0x80, 0xC0};
    static inline const QColor TitleBackground{0xB3, 0xE7, 0xFF};

    // Texts from section "Jurnal" of languageFilePath; the day's files are
    // looked up in programDir.
    TJurnalForm(const QString& languageFilePath, const QString& programDir,
                const JurnalMessages& messages, QWidget* parent = nullptr);
    ~TJurnalForm() override;

    void LoadLanguage(const QString& languageFilePath);

    // Row text colour of the record the table stands on: CODZ 1 red, 2 blue,
    // otherwise the grid's normal colour.
    static std::optional<QColor> DBGridDrawColumnCell(const tables::DbfTable& record);

    bool isDayOpen() const { return TabJurArh.isOpen(); }
    const tables::DbfTable& table() const { return TabJurArh; }
    const JurnalTexts& texts() const { return texts_; }

public slots:
    // A date was picked in the calendar: shows that day's file, or says it
    // is absent.
    void DateEdit1AcceptDate(const QDate& date);
    void btnPrintClick();

private:
    void FormCreate(const QString& languageFilePath);
    void closeDay() override;

    JurnalTexts texts_;
    tables::DbfTable TabJurArh;
    // The day TabJurArh holds: the printout names it.
    QDate openDate_;

    QLabel* labName_ = nullptr;
    widgets::DateEdit* DateEdit1_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    widgets::GridView* DBGrid_ = nullptr;
    widgets::DbfTableModel* JurDS_ = nullptr;
};

} // namespace tarvok::alarms
