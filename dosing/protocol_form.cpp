// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/protocol_form.h"

#include "dosing/protocol_report.h"
#include "dosing/protocol_texts.h"
#include "widgets/date_edit.h"
#include "widgets/dbf_table_model.h"
#include "widgets/grid_view.h"
#include "widgets/palette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace tarvok::dosing {

namespace {

// Fixed heights in pixels for the two panels above the grid.
constexpr int TopPanelHeight = 33;
constexpr int FilterPanelHeight = 42;

// Works on a copy of the font, so the widget's own font is changed only when the result is set.
QFont boldPixelFont(QFont font, int pixels)
{
    font.setBold(true);
    font.setPixelSize(pixels);
    return font;
}

void setForeground(QWidget* widget, const QColor& colour)
{
    // Both roles are set so the colour reaches plain labels as well as radio-button captions.
    widgets::setPaletteColour(widget, {QPalette::WindowText, QPalette::ButtonText}, colour);
}

// A spin editor whose value moves only by its arrows (buttons or keys):
// no typing, no wheel.
class ArrowSpinBox : public QSpinBox {
public:
    // The read-only line edit blocks typing, while StrongFocus still lets the keyboard arrows step
    // the value.
    ArrowSpinBox(const QString& name, int maximum, int value, QWidget* parent) : QSpinBox(parent)
    {
        setObjectName(name);
        setRange(0, maximum);
        setValue(value);
        lineEdit()->setReadOnly(true);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    // Ignoring the event passes it to the parent, so scrolling over the editor never changes its
    // value.
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

} // namespace

TProtocolForm::TProtocolForm(const QString& languageFilePath, const QString& programDir,
                             const ProtocolMessages& messages, TimeWindow& bounds, QWidget* parent)
    : DayViewerWindow(programDir, messages, parent), bounds_(bounds)
{
    // Widgets are built top to bottom, signals are connected, and FormCreate runs last, because it
    // sets texts on and disables widgets that must already exist.
    setObjectName(QStringLiteral("ProtocolForm"));
    // The system's button face as the window's own ground, not the frame's.
    widgets::setBackground(this, palette().color(QPalette::Button));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* top = new QWidget(this);
    top->setObjectName(QStringLiteral("panTop"));
    top->setFixedHeight(TopPanelHeight);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 2, 8, 2);
    topRow->setSpacing(8);
    labName_ = new QLabel(top);
    labName_->setObjectName(QStringLiteral("labName"));
    labName_->setFont(boldPixelFont(labName_->font(), 19));
    setForeground(labName_, TextColour);
    DateEdit1_ = new widgets::DateEdit(top);
    DateEdit1_->setObjectName(QStringLiteral("DateEdit1"));
    DateEdit1_->setFont(boldPixelFont(DateEdit1_->font(), 16));
    DateEdit1_->setTextColor(TextColour);
    DateEdit1_->setDate(QDate::currentDate()); // shown, not opened: no day chosen yet
    btnClose_ = new QPushButton(top);
    btnClose_->setObjectName(QStringLiteral("btnClose"));
    btnClose_->setAutoDefault(false);
    topRow->addWidget(labName_);
    topRow->addWidget(DateEdit1_);
    topRow->addStretch(1);
    topRow->addWidget(btnClose_);
    outer->addWidget(top);

    auto* filter = new QWidget(this);
    filter->setObjectName(QStringLiteral("panFilter"));
    filter->setFixedHeight(FilterPanelHeight);
    auto* filterRow = new QHBoxLayout(filter);
    filterRow->setContentsMargins(8, 1, 8, 1);
    auto* choices = new QVBoxLayout;
    choices->setSpacing(0);
    rbAll_ = new QRadioButton(filter);
    rbAll_->setObjectName(QStringLiteral("rbAll"));
    rbAll_->setChecked(true);
    auto* withRow = new QHBoxLayout;
    withRow->setSpacing(4);
    rbWith_ = new QRadioButton(filter);
    rbWith_->setObjectName(QStringLiteral("rbWith"));
    // The "from" hour runs 0 to 23, while the "to" hour runs 0 to 24 and starts at 24.
    Spin1_ = new ArrowSpinBox(QStringLiteral("Spin1"), 23, 0, filter);
    Spin2_ = new ArrowSpinBox(QStringLiteral("Spin2"), 59, 0, filter);
    Spin3_ = new ArrowSpinBox(QStringLiteral("Spin3"), 24, 24, filter);
    Spin4_ = new ArrowSpinBox(QStringLiteral("Spin4"), 59, 0, filter);
    rbTo_ = new QLabel(filter);
    rbTo_->setObjectName(QStringLiteral("rbTo"));
    // Each call makes a new label, since one widget can sit in only one place in a layout.
    auto colon = [filter] {
        auto* label = new QLabel(QStringLiteral(":"), filter);
        setForeground(label, TextColour);
        return label;
    };
    withRow->addWidget(rbWith_);
    withRow->addWidget(Spin1_);
    withRow->addWidget(colon());
    withRow->addWidget(Spin2_);
    withRow->addWidget(rbTo_);
    withRow->addWidget(Spin3_);
    withRow->addWidget(colon());
    withRow->addWidget(Spin4_);
    withRow->addStretch(1);
    choices->addWidget(rbAll_);
    choices->addLayout(withRow);
    btnPrint_ = new QPushButton(filter);
    btnPrint_->setObjectName(QStringLiteral("btnPrint"));
    btnPrint_->setAutoDefault(false);
    btnOpen_ = new QPushButton(filter);
    btnOpen_->setObjectName(QStringLiteral("btnOpen"));
    btnOpen_->setAutoDefault(false);
    filterRow->addLayout(choices, 1);
    filterRow->addWidget(btnPrint_);
    filterRow->addWidget(btnOpen_);
    // The casts give the initializer list one element type, because the widgets are radio buttons
    // and a label.
    for (QWidget* w : {static_cast<QWidget*>(rbAll_), static_cast<QWidget*>(rbWith_),
                       static_cast<QWidget*>(rbTo_)})
        setForeground(w, TextColour);
    outer->addWidget(filter);

    ViewDS_ = new widgets::DbfTableModel(this);
    ViewDS_->setObjectName(QStringLiteral("ViewDS"));
    const auto centred = Qt::AlignCenter;
    const auto left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto right = Qt::AlignRight | Qt::AlignVCenter;
    // Seven of the table's fields are shown; their order is the order in which LoadLanguage
    // assigns titles by index.
    ViewDS_->setColumns({
        {QStringLiteral("TIME"), {}, centred, 70},
        {QStringLiteral("DAT"), {}, centred, 80},
        {QStringLiteral("DOZATOR"), {}, left, 64},
        {QStringLiteral("COD_MAT"), {}, left, 90},
        {QStringLiteral("SKOR_ZAD"), {}, right, 100},
        {QStringLiteral("VES"), {}, right, 150},
        {QStringLiteral("REG_DOZ"), {}, left, 110},
    });
    DBGrid_ = new widgets::GridView(this);
    DBGrid_->setObjectName(QStringLiteral("DBGrid"));
    DBGrid_->setTitleBackground(TitleBackground);
    DBGrid_->setRowIndicator(true);
    DBGrid_->setModel(ViewDS_);
    outer->addWidget(DBGrid_, 1);

    // Every change of the date opens the day; picking the shown day again
    // opens its file anew (to see doses recorded since).
    connect(DateEdit1_, &widgets::DateEdit::dayChosen, this, &TProtocolForm::DateEdit1Change);
    connect(rbAll_, &QRadioButton::clicked, this, &TProtocolForm::rbAllClick);
    connect(rbWith_, &QRadioButton::clicked, this, &TProtocolForm::rbWithClick);
    connect(Spin1_, &QSpinBox::valueChanged, this, &TProtocolForm::Spin1Change);
    connect(Spin2_, &QSpinBox::valueChanged, this, &TProtocolForm::Spin2Change);
    connect(Spin3_, &QSpinBox::valueChanged, this, &TProtocolForm::Spin3Change);
    connect(Spin4_, &QSpinBox::valueChanged, this, &TProtocolForm::Spin4Change);
    connect(btnPrint_, &QPushButton::clicked, this, &TProtocolForm::btnPrintClick);
    connect(btnOpen_, &QPushButton::clicked, this, &TProtocolForm::btnOpenClick);
    connect(btnClose_, &QPushButton::clicked, this, &TProtocolForm::btnCloseClick);

    FormCreate(languageFilePath);
}

TProtocolForm::~TProtocolForm()
{
    // The model reads the table: unbind it before the table goes.
    ViewDS_->setTable(nullptr);
}

void TProtocolForm::FormCreate(const QString& languageFilePath)
{
    // The shared bounds are reset and the spins disabled to match rbAll, which starts checked.
    bounds_ = TimeWindow{};
    for (QSpinBox* spin : {Spin1_, Spin2_, Spin3_, Spin4_})
        spin->setEnabled(false);
    LoadLanguage(languageFilePath);
    // No day is open at start, even though the date editor shows today.
    closeDay();
}

void TProtocolForm::LoadLanguage(const QString& languageFilePath)
{
    const ProtocolTexts t = loadProtocolTexts(languageFilePath);
    setWindowTitle(t.ProtocolForm);
    labName_->setText(t.labName);
    btnClose_->setText(t.btnClose);
    btnPrint_->setText(t.btnPrint);
    btnOpen_->setText(t.btnOpen);
    rbAll_->setText(t.rbAll);
    rbWith_->setText(t.rbWith);
    rbTo_->setText(t.rbTo);
    // Titles are given by position, so the language file's column list must follow the order of
    // setColumns.
    for (int column = 0; column < t.columns.size(); ++column)
        ViewDS_->setColumnTitle(column, t.columns[column]);
    // Kept for the message btnPrintClick shows when no day is open.
    lngNotChose_ = t.lngNotChose;
}

QStringList TProtocolForm::columnTitles() const
{
    // Titles are read back from the model, so the report uses the language's titles in grid order.
    QStringList titles;
    for (const widgets::GridColumn& c : ViewDS_->columns())
        titles.append(c.title);
    return titles;
}

void TProtocolForm::DateEdit1Change()
{
    const QDate date = DateEdit1_->date();
    // If the day cannot be opened, openDate_ and the filter stay as they were.
    if (!openDay(TabView, QStringLiteral("doz_"), date, labName_->text()))
        return;
    // Remembers the day actually open, because the editor can later show a day that failed to
    // open.
    openDate_ = date;
    applyFilter();
}

void TProtocolForm::rbAllClick()
{
    filtered_ = false;
    for (QSpinBox* spin : {Spin1_, Spin2_, Spin3_, Spin4_})
        spin->setEnabled(false);
    applyFilter();
}

void TProtocolForm::rbWithClick()
{
    filtered_ = true;
    for (QSpinBox* spin : {Spin1_, Spin2_, Spin3_, Spin4_})
        spin->setEnabled(true);
    applyFilter();
}

void TProtocolForm::Spin1Change()
{
    // The bounds change even while the filter is off, so they apply as soon as rbWith is chosen.
    bounds_.fromHour = Spin1_->value();
    endChange();
}

void TProtocolForm::Spin2Change()
{
    bounds_.fromMinute = Spin2_->value();
    endChange();
}

void TProtocolForm::Spin3Change()
{
    // Only the "to" part of the window is copied, so the "from" hour and minute kept in bounds_
    // are left untouched.
    const TimeWindow w = TimeWindow::fromSpins(0, 0, Spin3_->value(), Spin4_->value());
    bounds_.toHour = w.toHour;
    bounds_.toMinute = w.toMinute;
    bounds_.toSecond = w.toSecond;
    endChange();
}

void TProtocolForm::Spin4Change()
{
    // A minute change recomputes the hour and minute together through Spin3Change.
    Spin3Change();
}

void TProtocolForm::endChange()
{
    // The bounds are read by the filter at each record: re-applying it is
    // what switching the filter off and on again does.
    if (filtered_)
        applyFilter();
}

void TProtocolForm::applyFilter()
{
    if (filtered_)
        TabView.setFilter(timeFilter(bounds_));
    else
        TabView.setFilter({});
    // Rebinding makes the model reread rows under the new filter; when no day is open it is bound
    // to nothing.
    ViewDS_->setTable(TabView.isOpen() ? &TabView : nullptr);
    // The first row is selected only when at least one record passes the filter.
    if (ViewDS_->rowCount() > 0)
        DBGrid_->selectRow(0);
}

void TProtocolForm::btnPrintClick()
{
    if (!TabView.isOpen()) {
        showMessage(lngNotChose_);
        return;
    }
    // The day of the records printed, whatever the editor was set to since.
    const QString name = dayName(labName_->text(), openDate_);
    // The grid lets go of the table while the report walks its cursor.
    ViewDS_->setTable(nullptr);
    // prepareProtocol walks TabView's cursor; rebinding the model and calling first() afterwards
    // bring the grid back to the start of the day.
    showPreview(dosing::prepareProtocol(TabView, name, columnTitles()));
    ViewDS_->setTable(&TabView);
    TabView.first();
    if (ViewDS_->rowCount() > 0)
        DBGrid_->selectRow(0);
}

void TProtocolForm::btnOpenClick()
{
    showPreview(reports::emptyReport());
}

void TProtocolForm::closeDay()
{
    // The model is unbound before the table closes, as in the destructor, so it never reads a
    // closed table.
    ViewDS_->setTable(nullptr);
    TabView.close();
}

} // namespace tarvok::dosing
