// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/jurnal_form.h"

#include "alarms/journal_report.h"
#include "widgets/date_edit.h"
#include "widgets/dbf_table_model.h"
#include "widgets/grid_view.h"
#include "widgets/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvok::alarms {

namespace {

// This is the fixed height of the top panel that holds the label, date editor and buttons.
constexpr int PanelHeight = 33;

// The column indices follow the order given to setColumns: 0 is TIME, 1 is DAT, 2 is REC_STR.
enum Column { ColTime, ColDate, ColEvent };

// Takes the font by value and returns the changed copy, so the widget's own font is untouched
// until setFont.
QFont boldPixelFont(QFont font, int pixels)
{
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

} // namespace

// Builds the top panel and the grid over the table model, wires the signals, then runs FormCreate.
// No day is open until a date is accepted.
TJurnalForm::TJurnalForm(const QString& languageFilePath, const QString& programDir,
                         const JurnalMessages& messages, QWidget* parent)
    : DayViewerWindow(programDir, messages, parent)
{
    setObjectName(QStringLiteral("JurnalForm"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFixedHeight(PanelHeight);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(8, 2, 8, 2);
    row->setSpacing(8);

    labName_ = new QLabel(panel);
    labName_->setObjectName(QStringLiteral("labName"));
    labName_->setFont(boldPixelFont(labName_->font(), 19));
    widgets::setPaletteColour(labName_, {QPalette::WindowText}, NameColour);

    DateEdit1_ = new widgets::DateEdit(panel);
    DateEdit1_->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1_->setFont(boldPixelFont(DateEdit1_->font(), 16));
    DateEdit1_->setTextColor(NameColour);
    // The editor starts at today's date, but this alone opens no table; only acceptDate does that.
    DateEdit1_->setDate(QDate::currentDate());

    btnPrint_ = new QPushButton(panel);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    // Turns off autoDefault so that Enter in the window does not press Print or Close.
    btnPrint_->setAutoDefault(false);
    btnClose_ = new QPushButton(panel);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setAutoDefault(false);

    row->addWidget(labName_);
    row->addWidget(DateEdit1_);
    // The stretch pushes the two buttons to the right end of the panel.
    row->addStretch(1);
    row->addWidget(btnPrint_);
    row->addWidget(btnClose_);
    outer->addWidget(panel);

    JurDS_ = new widgets::DbfTableModel(this);
    JurDS_->setObjectName(QStringLiteral("JurDS"));
    JurDS_->setColumns({
        {QStringLiteral("TIME"), {}, Qt::AlignCenter, 81},
        {QStringLiteral("DAT"), {}, Qt::AlignCenter, 83},
        {QStringLiteral("REC_STR"), {}, Qt::AlignLeft | Qt::AlignVCenter, 478},
    });
    // The grid asks this function for each row's text colour, based on that record's CODZ.
    JurDS_->setRowColor(&TJurnalForm::DBGridDrawColumnCell);

    DBGrid_ = new widgets::GridView(this);
    DBGrid_->setObjectName(QStringLiteral("DBGrid"));
    DBGrid_->setTitleBackground(TitleBackground);
    DBGrid_->setModel(JurDS_);
    // Stretch factor 1 gives the grid all the height the panel does not use.
    outer->addWidget(DBGrid_, 1);

    connect(DateEdit1_, &widgets::DateEdit::acceptDate, this, &TJurnalForm::DateEdit1AcceptDate);
    connect(btnPrint_, &QPushButton::clicked, this, &TJurnalForm::btnPrintClick);
    connect(btnClose_, &QPushButton::clicked, this, &TJurnalForm::btnCloseClick);

    // The grid takes the keyboard first: the date editor's text would show
    // a selected section as if it could be typed into.
    setFocusProxy(DBGrid_);

    // FormCreate must come last: LoadLanguage sets texts on widgets and the model, so they must
    // already exist.
    FormCreate(languageFilePath);
}

TJurnalForm::~TJurnalForm()
{
    // The model reads the table: unbind it before the table goes.
    JurDS_->setTable(nullptr);
}

void TJurnalForm::FormCreate(const QString& languageFilePath)
{
    LoadLanguage(languageFilePath);
    // Starts with no table bound and none open.
    closeDay();
}

void TJurnalForm::LoadLanguage(const QString& languageFilePath)
{
    texts_ = loadJurnalTexts(languageFilePath);
    setWindowTitle(texts_.JurnalForm);
    labName_->setText(texts_.labName);
    btnClose_->setText(texts_.btnClose);
    btnPrint_->setText(texts_.btnPrint);
    JurDS_->setColumnTitle(ColTime, texts_.colTime);
    JurDS_->setColumnTitle(ColDate, texts_.colDate);
    JurDS_->setColumnTitle(ColEvent, texts_.colEvent);
}

std::optional<QColor> TJurnalForm::DBGridDrawColumnCell(const tables::DbfTable& record)
{
    // A missing or unreadable CODZ counts as 0 and keeps the default colour. Code 1 (alarm) is
    // red, code 2 (program exit) is blue, and any other code is default.
    switch (record.integer(QStringLiteral("CODZ")).value_or(0)) {
    case 1:
        return QColor(Qt::red);
    case 2:
        return QColor(0x00, 0x00, 0xFF);
    default:
        return std::nullopt;
    }
}

void TJurnalForm::DateEdit1AcceptDate(const QDate& date)
{
    // openDate_ and the model's table change only when openDay succeeds; on failure both keep
    // their previous values.
    if (!openDay(TabJurArh, QStringLiteral("jur_"), date, texts_.labName))
        return;
    openDate_ = date;
    // Binds the model to the opened table, then puts the cursor on the first record.
    JurDS_->setTable(&TabJurArh);
    TabJurArh.first();
    if (JurDS_->rowCount() > 0)
        DBGrid_->selectRow(0);
}

void TJurnalForm::btnPrintClick()
{
    // With no day open there is nothing to print, so only the message is shown.
    if (!TabJurArh.isOpen()) {
        showMessage(texts_.lngNotChose);
        return;
    }
    // The day of the records printed, whatever the editor was set to since.
    const reports::Variables variables = alarms::journalVariables(
        labName_->text(), dayText(openDate_), JurDS_->columns()[ColTime].title,
        JurDS_->columns()[ColDate].title, JurDS_->columns()[ColEvent].title);
    // The report walks the table's cursor; the grid reads rows by record
    // number and never through that cursor, so it needs no detaching here.
    showPreview(alarms::prepareJournal(TabJurArh, variables));
    // The report leaves the cursor past the last record. The cursor goes back to the first record,
    // and the grid returns to the top row when there are any rows.
    TabJurArh.first();
    if (JurDS_->rowCount() > 0) {
        DBGrid_->selectRow(0);
        DBGrid_->scrollToTop();
    }
}

void TJurnalForm::closeDay()
{
    // Unbinds the model before closing the table so that it never reads a closed table; the
    // destructor uses the same order.
    JurDS_->setTable(nullptr);
    TabJurArh.close();
}

} // namespace tarvok::alarms
