// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "archive/history_form.h"

#include "archive/history_chart.h"
#include "archive/history_data.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/raw_file.h"
#include "tables/daily_files.h"
#include "tables/recording_texts.h"
#include "widgets/child_windows.h"
#include "widgets/date_edit.h"
#include "widgets/palette.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace tarvok::archive {

namespace {

// Builds the history window: a top bar to pick the day and doser, the chart, and a bottom bar with
// zoom buttons and the time and value read-out. Every date or doser change goes through
// DateEdit1Change, which runs loadChosenDay into the window's own ArhView table while m_loading is
// set. A change or a close that arrives during that load is only recorded, and it is acted on once
// the load ends. Printing goes through printChart and printFailureText, and printHistoryDay
// repeats the same load and print with a chart of its own, without a window.
constexpr int TopBarHeight = 33;
constexpr int BottomBarHeight = 38;
constexpr int VisibleListLines = 16;
const QColor TitleColour(0x48, 0x48, 0xFF);

void paintText(QWidget* w, const QColor& colour, bool bold)
{
    // The text, window-text and button-text roles are all set, so labels, the combo box and
    // buttons all take the colour.
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, colour);
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::ButtonText, colour);
    w->setPalette(pal);
    QFont f = w->font();
    f.setBold(bold);
    w->setFont(f);
}

template <class W> W* named(W* w, const char16_t* name)
{
    // Returns the same widget, so that creating and naming fit in one expression.
    w->setObjectName(QString::fromUtf16(name));
    return w;
}

// Clears a flag when the scope ends, however it ends.
struct FlagScope {
    // The constructor sets the flag and the destructor clears it, so an early return or an
    // exception inside the scope cannot leave the flag set.
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;
    bool& flag;
};

// How the system refuses to write the file at path, found by trying as the
// print job would: the printer says no more than that it failed. A file made
// by the trial is removed again.
tables::Error outputRefusal(const QString& path)
{
    // This is remembered so that only a file the trial itself created is deleted afterwards.
    const bool existed = QFileInfo::exists(path);
    platform::RawFile file;
    if (file.open(path, existed ? platform::RawFile::Mode::ReadWrite
                                : platform::RawFile::Mode::CreateReplace)) {
        file.close();
        if (!existed)
            QFile::remove(path);
        // Writable now: it failed on the way (a disk that filled up).
        return {tables::Error::Code::Io, QString(), platform::RawFile::Failure::Other};
    }
    // The open failed, so the system's message and failure kind explain why the print job could
    // not write.
    return {tables::Error::Code::Io, file.errorString(), file.failure()};
}

// The operator's text of a chart that was not printed: the cause, then the
// output file's name (no folder) or the printer's. The printer's own words
// and the system's reason go to standard error.
QString printFailureText(const QPrinter& printer, const QString& printerSaid,
                         const HistoryMainTexts& texts)
{
    const QString file = printer.outputFileName();
    // An empty output file name means the job went to a physical printer, so the cause is the
    // printer text and the name is the printer's.
    if (file.isEmpty()) {
        tables::logFailure(
            QStringLiteral("history chart not printed on \"%1\"").arg(printer.printerName()),
            printerSaid);
        return texts.lngPrintError.arg(texts.lngCausePrinter, printer.printerName());
    }
    // For output to a file, the cause is found by trying to open that file. The log line carries
    // its native path, and the system's message too when there is one.
    const tables::Error refusal = outputRefusal(file);
    tables::logFailure(QStringLiteral("history chart not printed"),
                       printerSaid + QStringLiteral(": \"") + QDir::toNativeSeparators(file) +
                           (refusal.message.isEmpty() ? QStringLiteral("\"")
                                                      : QStringLiteral("\": ") + refusal.message));
    return tables::failureText(texts.lngPrintError, texts.causes.of(refusal), file);
}

} // namespace

std::optional<QString> printHistoryDay(QPrinter& printer, const QString& programDir,
                                       const QDate& date, int doser, const HistoryTexts& texts,
                                       const HistoryMainTexts& mainTexts)
{
    // The same daily "arh_" file name as the window uses, inside programDir.
    const QString path =
        platform::joinPath(programDir, tables::DailyFileName(QStringLiteral("arh_"), date));
    if (!QFileInfo::exists(path))
        return missingDayText(texts, date, mainTexts.lngAbsent);
    // A table local to this call, separate from any window's ArhView.
    tables::DbfTable table;
    tables::Result<HistoryDay> loaded = loadHistoryDay(table, path, doser);
    // When the engine gives no message, the file's native path serves as the failure text.
    if (!loaded)
        return loaded.error().message.isEmpty() ? QDir::toNativeSeparators(path)
                                                : loaded.error().message;
    HistoryChart chart;
    chart.applyTexts(texts);
    chart.setTitle(chartTitle(doserEntryText(texts, doser), date));
    // The chart holds the day by shared pointer, because the loaded value is moved into it.
    chart.showDay(std::make_shared<const HistoryDay>(std::move(loaded.value())));
    return chart.print(printer);
}

THistoryForm::THistoryForm(const QString& languageFilePath, const QString& programDir,
                           const HistoryMainTexts& mainTexts, WaitWindow waitWindow,
                           QWidget* parent)
    : QWidget(parent), m_programDir(programDir), m_mainTexts(mainTexts),
      m_waitWindow(std::move(waitWindow))
{
    setObjectName(QStringLiteral("HistoryForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The system's button face, not the frame's colour.
    widgets::setBackground(this, palette().color(QPalette::Button));
    // The widgets must exist before FormCreate applies texts to them and connects their signals.
    buildLayout();
    FormCreate(languageFilePath);
}

THistoryForm::~THistoryForm() = default;

void THistoryForm::buildLayout()
{
    auto* top = named(new QFrame(this), u"panTop");
    top->setFixedHeight(TopBarHeight);
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(8, 2, 8, 2);
    labName = named(new QLabel(top), u"labName");
    DateEdit1 = named(new widgets::DateEdit(top), u"DateEdit1");
    labDozator = named(new QLabel(top), u"labDozator");
    ComboBox1 = named(new QComboBox(top), u"ComboBox1");
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(VisibleListLines);
    // The combo box widens to its longest entry.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    btnPrint = named(new QPushButton(top), u"btnPrint");
    btnClose = named(new QPushButton(top), u"btnClose");
    // The labels and the combo box take the title colour in bold. DateEdit1 gets its colour
    // through its own setter.
    for (QWidget* w : {static_cast<QWidget*>(labName), static_cast<QWidget*>(labDozator),
                       static_cast<QWidget*>(ComboBox1)})
        paintText(w, TitleColour, true);
    DateEdit1->setTextColor(TitleColour);
    topRow->addWidget(labName);
    topRow->addWidget(DateEdit1);
    topRow->addSpacing(16);
    topRow->addWidget(labDozator);
    topRow->addWidget(ComboBox1);
    topRow->addStretch(1);
    topRow->addWidget(btnPrint);
    topRow->addWidget(btnClose);

    DBChart1 = new HistoryChart(this);

    auto* bottom = named(new QFrame(this), u"panBottom");
    bottom->setFixedHeight(BottomBarHeight);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(8, 4, 8, 4);
    btnZoomIn = named(new QPushButton(bottom), u"btnZoomIn");
    btnZoomOut = named(new QPushButton(bottom), u"btnZoomOut");
    btnReset = named(new QPushButton(bottom), u"btnReset");
    // A click leaves the keyboard where it was, so that the arrow keys go on
    // scrolling a chart the operator zooms with these buttons.
    for (QPushButton* b : {btnZoomIn, btnZoomOut, btnReset})
        b->setFocusPolicy(Qt::TabFocus);
    labTime = named(new QLabel(bottom), u"labTime");
    labVes = named(new QLabel(bottom), u"labVes");
    paintText(labTime, Qt::black, true);
    paintText(labVes, Qt::blue, true);
    bottomRow->addWidget(btnZoomIn);
    bottomRow->addWidget(btnZoomOut);
    bottomRow->addWidget(btnReset);
    bottomRow->addSpacing(24);
    bottomRow->addWidget(labTime);
    bottomRow->addSpacing(24);
    bottomRow->addWidget(labVes);
    bottomRow->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(top);
    // Only the chart stretches; both bars keep their fixed heights.
    column->addWidget(DBChart1, 1);
    column->addWidget(bottom);
}

void THistoryForm::FormCreate(const QString& languageFilePath)
{
    // The texts are loaded first, because fillDoserList builds its entries from them.
    LoadLanguage(languageFilePath);
    fillDoserList();
    // Set before the connections: the window opens with no doser chosen and
    // nothing to load.
    DateEdit1->setDate(QDate::currentDate());

    // A pick (also of the day shown) loads; browsing the calendar does not.
    connect(DateEdit1, &widgets::DateEdit::dayChosen, this, &THistoryForm::DateEdit1Change);
    // A doser pick runs the same slot as a date pick; the index itself is read again inside
    // loadChosenDay.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &THistoryForm::DateEdit1Change);
    connect(btnZoomIn, &QPushButton::clicked, this, &THistoryForm::btnZoomInClick);
    connect(btnZoomOut, &QPushButton::clicked, this, &THistoryForm::btnZoomOutClick);
    connect(btnReset, &QPushButton::clicked, this, &THistoryForm::btnResetClick);
    connect(btnPrint, &QPushButton::clicked, this, &THistoryForm::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &THistoryForm::btnCloseClick);
    connect(DBChart1, &HistoryChart::mouseMoved, this, &THistoryForm::DBChart1MouseMove);
    // Zoom, scroll or a new day moves the data under a still cursor, so the read-out is refreshed.
    connect(DBChart1, &HistoryChart::viewChanged, this, &THistoryForm::refreshReadOut);
}

void THistoryForm::LoadLanguage(const QString& languageFilePath)
{
    m_texts = loadHistoryTexts(languageFilePath);
    setWindowTitle(m_texts.HistoryForm);
    labName->setText(m_texts.labName);
    btnClose->setText(m_texts.btnClose);
    labDozator->setText(m_texts.lngDozator);
    btnPrint->setText(m_texts.btnPrint);
    btnZoomIn->setText(m_texts.btnZoomIn);
    btnZoomOut->setText(m_texts.btnZoomOut);
    btnReset->setText(m_texts.btnReset);
    DBChart1->applyTexts(m_texts);
    // The read-out starts at a zero time and a zero value until the cursor crosses the plot.
    labTime->setText(m_texts.lngTime + QStringLiteral(": 00:00:00"));
    labVes->setText(m_texts.lngVes + QStringLiteral(": 0 ") + m_texts.lngKg);
}

void THistoryForm::fillDoserList()
{
    // Blocking signals keeps clear() and the reset to index -1 from starting a load. Index -1
    // means no doser is chosen.
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->clear();
    // All 13 entries are listed; entries above ArchivedDosers load an empty day, because
    // historyFields gives none for them.
    for (int i = 1; i <= ListEntries; ++i)
        ComboBox1->addItem(doserEntryText(m_texts, i));
    ComboBox1->setCurrentIndex(-1);
}

void THistoryForm::DateEdit1Change()
{
    // The wait window keeps the message loop turning while a day loads: a
    // change arriving then is taken up once the load is done.
    if (m_loading) {
        m_reloadWanted = true;
        return;
    }
    // A message box runs its own loop, in which the window may be closed
    // and deleted (the program closing on a signal).
    const QPointer<THistoryForm> self(this);
    // The loop loads again while changes kept arriving during the previous load, and stops early
    // once a close has been asked for.
    do {
        m_reloadWanted = false;
        loadChosenDay();
        // A null pointer here means the window was deleted during the load or its message box, so
        // no member may be touched after that.
        if (!self)
            return;
    } while (m_reloadWanted && !m_closeWanted);
    if (m_closeWanted)
        widgets::closeChildWindowOf(this);
}

void THistoryForm::loadChosenDay()
{
    // List entry 0 is doser 1, so the doser passed on below is entry + 1.
    const int entry = ComboBox1->currentIndex();
    if (entry < 0)
        return;
    const QDate date = DateEdit1->date();
    const QString path =
        platform::joinPath(m_programDir, tables::DailyFileName(QStringLiteral("arh_"), date));

    // The previous day is dropped before the file check, so a missing or failed day leaves an
    // empty chart rather than the old one.
    ArhView.close();
    m_day.reset();
    DBChart1->clearSeries();
    DBChart1->setTitle(QString());
    DBChart1->undoZoom();

    if (!QFileInfo::exists(path)) {
        QMessageBox::warning(this, m_mainTexts.lngError,
                             missingDayText(m_texts, date, m_mainTexts.lngAbsent), QMessageBox::Ok);
        return;
    }

    std::optional<tables::Error> failure;
    {
        // The loading flag and the wait window live only inside this block, so the error box below
        // opens after both are gone.
        const FlagScope loading(m_loading);
        const std::unique_ptr<QWidget> wait =
            m_waitWindow ? m_waitWindow(m_texts.lngWaitPlease) : nullptr;
        // User input is held back during the load, while painting and other events still run.
        const auto serve = [] {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        tables::Result<HistoryDay> loaded = loadHistoryDay(ArhView, path, entry + 1, serve);
        if (loaded) {
            DBChart1->setTitle(chartTitle(ComboBox1->currentText(), date));
            m_day = std::make_shared<const HistoryDay>(std::move(loaded.value()));
            DBChart1->showDay(m_day);
            DBChart1->replotNow();
        } else {
            // A failed load leaves no table open.
            ArhView.close();
            failure = loaded.error();
        }
    }
    if (failure)
        showError(failure->message.isEmpty() ? QDir::toNativeSeparators(path) : failure->message);
}

void THistoryForm::btnZoomInClick()
{
    DBChart1->zoomPercent(ZoomInPercent);
}

void THistoryForm::btnZoomOutClick()
{
    DBChart1->zoomPercent(ZoomOutPercent);
}

void THistoryForm::btnResetClick()
{
    DBChart1->undoZoom();
}

void THistoryForm::DBChart1MouseMove(const QPoint& pos)
{
    // The position is kept even outside the plot, so refreshReadOut can reuse it after a view
    // change.
    m_cursor = pos;
    if (!DBChart1->insidePlot(pos))
        return;
    const QPointF values = DBChart1->valuesAt(pos);
    // The cursor's x is rounded to a record index; for example, x = 41.6 reads point 42. The value
    // shown is the cursor's own y, formatted as the axis shows it.
    const std::optional<std::int64_t> n = pointIndex(values.x());
    if (!n)
        return;
    labVes->setText(m_texts.lngVes + QStringLiteral(": ") + formatChartValue(values.y()) + u' ' +
                    m_texts.lngKg);
    labTime->setText(m_texts.lngTime + QStringLiteral(": ") + DBChart1->pointLabel(*n));
}

void THistoryForm::refreshReadOut()
{
    if (m_cursor)
        DBChart1MouseMove(*m_cursor);
}

void THistoryForm::btnPrintClick()
{
    // The printer is created at the first print and then kept, so the choices made in the dialog
    // carry over to later prints.
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(m_printer.get(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    printChart(*m_printer);
}

bool THistoryForm::printChart(QPrinter& printer)
{
    std::optional<QString> failure;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The scope guard restores the cursor however the block ends, before any error box opens.
        const auto restoreCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        // On failure, print returns the printer's own words, which printFailureText turns into the
        // operator's text.
        failure = DBChart1->print(printer);
    }
    if (failure)
        showError(printFailureText(printer, *failure, m_mainTexts));
    return !failure;
}

void THistoryForm::btnCloseClick()
{
    widgets::closeChildWindowOf(this);
}

void THistoryForm::closeEvent(QCloseEvent* event)
{
    // ArhView is being read while a day loads; the loader serves the
    // message loop, so a close can arrive then. It waits for the load.
    if (m_loading) {
        // The event is refused for now; DateEdit1Change closes the window once the load is done.
        event->ignore();
        m_closeWanted = true;
        return;
    }
    FormClose();
    QWidget::closeEvent(event);
}

void THistoryForm::FormClose()
{
    DBChart1->setTitle(QString());
    DBChart1->undoZoom();
    {
        // Blocking signals keeps the clear from starting a load while the window closes.
        const QSignalBlocker quiet(ComboBox1);
        ComboBox1->clear();
    }
    ArhView.close();
}

void THistoryForm::showError(const QString& text)
{
    QMessageBox::critical(this, m_mainTexts.lngError, text, QMessageBox::Ok);
}

} // namespace tarvok::archive
