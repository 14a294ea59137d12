// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "dosing/time_window.h"
#include "tables/dbf_table.h"
#include "widgets/day_viewer.h"

#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace tarvok::widgets {
class DateEdit;
class DbfTableModel;
class GridView;
} // namespace tarvok::widgets

namespace tarvok::dosing {

// Shared texts of section "Main" the viewer shows in its messages.
using ProtocolMessages = widgets::DayViewerMessages;

// The protocol viewer: one day's dosing protocol in a grid, narrowed at will
// to a time window of that day, printed through the preview window. A child
// window of the main window's MDI area that deletes itself when closed. The
// day's file is open (read only) exactly while a day whose file exists is
// shown; the filter narrows the grid's rows, never copies the file.
class TProtocolForm : public widgets::DayViewerWindow {
    Q_OBJECT
public:
    static inline const QColor TextColour{0x00, 0x80, 0x40};
    static inline const QColor TitleBackground{0xD7, 0xFF, 0xD7};

    // Texts from section "Protocol" of languageFilePath; the days' files are
    // looked up in programDir. bounds are the data module's five bounds,
    // shared with the shift report: set to the whole day here.
    TProtocolForm(const QString& languageFilePath, const QString& programDir,
                  const ProtocolMessages& messages, TimeWindow& bounds, QWidget* parent = nullptr);
    ~TProtocolForm() override;

    void LoadLanguage(const QString& languageFilePath);

    bool isDayOpen() const { return TabView.isOpen(); }
    bool isFiltered() const { return filtered_; }
    widgets::DbfTableModel* model() const { return ViewDS_; }
    // The grid's column titles 0-6, as the language gave them.
    QStringList columnTitles() const;

public slots:
    void DateEdit1Change();
    void rbAllClick();
    void rbWithClick();
    void Spin1Change();
    void Spin2Change();
    void Spin3Change();
    void Spin4Change();
    void btnPrintClick();
    void btnOpenClick();

private:
    void FormCreate(const QString& languageFilePath);
    void closeDay() override;
    void endChange(); // the spin editors' common tail
    void applyFilter();

    TimeWindow& bounds_;
    tables::DbfTable TabView;
    bool filtered_ = false;
    // The day TabView holds: the printout names it.
    QDate openDate_;
    QString lngNotChose_;

    QLabel* labName_ = nullptr;
    widgets::DateEdit* DateEdit1_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QRadioButton* rbAll_ = nullptr;
    QRadioButton* rbWith_ = nullptr;
    QSpinBox* Spin1_ = nullptr;
    QSpinBox* Spin2_ = nullptr;
    QSpinBox* Spin3_ = nullptr;
    QSpinBox* Spin4_ = nullptr;
    QLabel* rbTo_ = nullptr;
    QPushButton* btnPrint_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    widgets::DbfTableModel* ViewDS_ = nullptr;
    widgets::GridView* DBGrid_ = nullptr;
};

} // namespace tarvok::dosing
