// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/preview_form.h"

#include "reports/preview_pictures.h"
#include "reports/preview_widget.h"
#include "reports/report_print.h"

#include <QApplication>
#include <QButtonGroup>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>
#include <variant>

namespace tarvok::reports {

namespace {

// The toolbar is fixed at 33 px and each button at 24 px, so buildToolbar's top margin of (33 -
// 24) / 2 = 4 px (integer division) centres the buttons vertically.
constexpr int ToolbarHeight = 33;
constexpr int ButtonSize = 24;

// The filter texts are compared for equality in the save dialog's filterSelected handler, so the
// strings set on the dialog and the ones compared must stay identical.
const QString FrpFilter = QStringLiteral("Prepared report (*.frp)");
const QString PdfFilter = QStringLiteral("PDF file (*.pdf)");

// number is the frSpeedButton number and indexes both buttons_ and the handler table in
// buildToolbar, while the position in Buttons sets the order on the toolbar; that is why button 2
// (100%) comes before button 1.
struct ButtonSpec {
    int number;
    PreviewPicture picture;
    const char16_t* toolTip;
    bool groupEnds; // a gap follows on the toolbar
};

// Left to right as the operators know the toolbar.
constexpr ButtonSpec Buttons[] = {
    {2, PreviewPicture::Zoom100, u"Zoom to 100%", false},
    {1, PreviewPicture::ZoomFit, u"Zoom to fit", false},
    {3, PreviewPicture::ZoomPageWidth, u"Zoom to page width", true},
    {4, PreviewPicture::FirstPage, u"First page", false},
    {5, PreviewPicture::PreviousPage, u"Previous page", false},
    {6, PreviewPicture::NextPage, u"Next page", false},
    {7, PreviewPicture::LastPage, u"Last page", true},
    {8, PreviewPicture::Load, u"Load report", false},
    {9, PreviewPicture::Save, u"Save report", false},
    {10, PreviewPicture::Print, u"Print report", true},
    {11, PreviewPicture::Close, u"Close preview", false},
};

} // namespace

// Builds a full-screen modal dialog: a fixed-height toolbar row above the preview, which gets all
// the remaining height.
TPreviewForm::TPreviewForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TPreviewForm"));
    // A system menu and a close box only: no minimise or maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The normal size fills the screen too, for desktops without a window
    // manager to honour the maximised state.
    if (const QScreen* shown = screen())
        resize(shown->availableGeometry().size());
    setWindowState(Qt::WindowMaximized);

    // With no margins or spacing, the toolbar sits directly on the preview.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    toolbar->setFixedHeight(ToolbarHeight);
    buildToolbar(toolbar);
    layout->addWidget(toolbar);

    // Stretch 1 gives the preview every pixel the fixed-height toolbar does not use.
    frPreview1_ = new ReportPreview(this);
    layout->addWidget(frPreview1_, 1);
    // zoomChanged keeps the three zoom buttons in step with zooms chosen inside the preview; the
    // preview's load, save and print requests reuse the toolbar handlers, so the same dialogs and
    // messages appear either way.
    connect(frPreview1_, &ReportPreview::zoomChanged, this, &TPreviewForm::syncZoomButtons);
    connect(frPreview1_, &ReportPreview::loadRequested, this, &TPreviewForm::frSpeedButton8Click);
    connect(frPreview1_, &ReportPreview::saveRequested, this, &TPreviewForm::frSpeedButton9Click);
    connect(frPreview1_, &ReportPreview::printRequested, this, &TPreviewForm::frSpeedButton10Click);
    frPreview1_->setFocus();

    // Key presses reach the window before any of its controls.
    for (QWidget* child : findChildren<QWidget*>())
        if (child->window() == this)
            child->installEventFilter(this);
}

// Creates each button from Buttons, makes buttons 1–3 an exclusive zoom group, and wires buttons
// 1–11 to their handlers by number.
void TPreviewForm::buildToolbar(QWidget* toolbar)
{
    auto* row = new QHBoxLayout(toolbar);
    row->setContentsMargins(4, (ToolbarHeight - ButtonSize) / 2, 4, 0);
    row->setSpacing(0);
    // Exclusive, so checking one zoom button unchecks the other two.
    zoomGroup_ = new QButtonGroup(this);
    zoomGroup_->setExclusive(true);
    for (const ButtonSpec& spec : Buttons) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(QStringLiteral("frSpeedButton%1").arg(spec.number));
        button->setAutoRaise(true);
        button->setFixedSize(ButtonSize, ButtonSize);
        button->setIconSize(QSize(ButtonSize, ButtonSize));
        button->setIcon(QIcon(previewPicture(spec.picture)));
        button->setToolTip(QString::fromUtf16(spec.toolTip));
        // The buttons never take focus, so clicking one leaves the keyboard with the preview.
        button->setFocusPolicy(Qt::NoFocus);
        // Slot 0 of buttons_ stays null; at() throws for a number outside 0..11.
        buttons_.at(spec.number) = button;
        row->addWidget(button);
        if (spec.groupEnds)
            row->addSpacing(8);
    }
    row->addStretch(1);

    // Only the zoom buttons are checkable, and each one's id in the group is its own number.
    for (int number : {1, 2, 3}) {
        buttons_.at(number)->setCheckable(true);
        zoomGroup_->addButton(buttons_.at(number), number);
    }
    // 100% starts checked, matching the zoom that FormActivate sets.
    buttons_.at(2)->setChecked(true);

    // Indexed by button number; entry 0 is a placeholder that the loop below never reaches.
    const std::array<void (TPreviewForm::*)(), 12> handlers = {
        nullptr,
        &TPreviewForm::frSpeedButton1Click,
        &TPreviewForm::frSpeedButton2Click,
        &TPreviewForm::frSpeedButton3Click,
        &TPreviewForm::frSpeedButton4Click,
        &TPreviewForm::frSpeedButton5Click,
        &TPreviewForm::frSpeedButton6Click,
        &TPreviewForm::frSpeedButton7Click,
        &TPreviewForm::frSpeedButton8Click,
        &TPreviewForm::frSpeedButton9Click,
        &TPreviewForm::frSpeedButton10Click,
        &TPreviewForm::frSpeedButton11Click,
    };
    for (int number = 1; number <= 11; ++number)
        connect(buttons_.at(number), &QToolButton::clicked, this, handlers.at(number));
}

void TPreviewForm::setReport(PreparedReport report)
{
    frPreview1_->setReport(std::move(report));
}

const PreparedReport& TPreviewForm::report() const
{
    return frPreview1_->report();
}

int TPreviewForm::currentPage() const
{
    return frPreview1_->currentPage();
}

int TPreviewForm::pageCount() const
{
    return frPreview1_->pageCount();
}

void TPreviewForm::frSpeedButton1Click()
{
    // Whole-page zoom fits the page into the window.
    frPreview1_->setZoomMode(ReportPreview::ZoomMode::WholePage);
}

void TPreviewForm::frSpeedButton2Click()
{
    frPreview1_->setZoomPercent(100);
}

void TPreviewForm::frSpeedButton3Click()
{
    frPreview1_->setZoomMode(ReportPreview::ZoomMode::PageWidth);
}

void TPreviewForm::frSpeedButton4Click()
{
    frPreview1_->goToPage(1);
}

void TPreviewForm::frSpeedButton5Click()
{
    // Passes the current page minus one; on page 1 that is 0, and goToPage gets it as is.
    frPreview1_->goToPage(frPreview1_->currentPage() - 1);
}

void TPreviewForm::frSpeedButton6Click()
{
    frPreview1_->goToPage(frPreview1_->currentPage() + 1);
}

void TPreviewForm::frSpeedButton7Click()
{
    frPreview1_->goToPage(frPreview1_->pageCount());
}

void TPreviewForm::frSpeedButton8Click()
{
    QFileDialog dialog(this, QStringLiteral("Load report"));
    dialog.setObjectName(QStringLiteral("LoadDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(FrpFilter);
    // A cancelled dialog, or one with no file selected, changes nothing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    loadReportFile(dialog.selectedFiles().constFirst());
}

bool TPreviewForm::loadReportFile(const QString& path)
{
    auto loaded = loadReport(path);
    // loadReport gives either a FileError or a PreparedReport; on an error the report on show
    // stays as it was.
    if (auto* error = std::get_if<FileError>(&loaded)) {
        QMessageBox::critical(this, QStringLiteral("Load report"), error->message);
        return false;
    }
    setReport(std::get<PreparedReport>(std::move(loaded)));
    return true;
}

void TPreviewForm::frSpeedButton9Click()
{
    QFileDialog dialog(this, QStringLiteral("Save report"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({FrpFilter, PdfFilter});
    dialog.setDefaultSuffix(QStringLiteral("frp"));
    // Switching filters changes the default suffix, so a bare name "day" becomes "day.pdf" under
    // the PDF filter; saveReportFile then picks PDF from that extension.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        dialog.setDefaultSuffix(filter == PdfFilter ? QStringLiteral("pdf")
                                                    : QStringLiteral("frp"));
    });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    saveReportFile(dialog.selectedFiles().constFirst());
}

bool TPreviewForm::saveReportFile(const QString& path)
{
    // The format follows the file's extension, not the filter: "a.PDF" is written as PDF, while
    // "a.txt" chosen under the PDF filter is written as a prepared report.
    const bool pdf = path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive);
    const auto error = pdf ? writePdf(report(), path) : saveReport(report(), path);
    if (error) {
        QMessageBox::critical(this, QStringLiteral("Save report"), error->message);
        return false;
    }
    return true;
}

void TPreviewForm::frSpeedButton10Click()
{
    // With no pages there is nothing to print, so no dialog is shown.
    if (pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(windowTitle());
    printer.setPageOrientation(report().landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // For a landscape report whose pageSizeMm is 297×210, the transposed 210×297 goes to
    // QPageSize, and the landscape orientation turns it back.
    const QSizeF paper = report().pageSizeMm;
    // QPageSize takes the portrait size; the orientation turns it.
    printer.setPageSize(
        QPageSize(report().landscape ? paper.transposed() : paper, QPageSize::Millimeter));
    printer.setFromTo(1, pageCount());

    QPrintDialog dialog(&printer, this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintCurrentPage | QAbstractPrintDialog::PrintToFile |
                      QAbstractPrintDialog::PrintShowPageSize);
    // Keeps the dialog's page range within the report's pages.
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;

    // The default is every page; "current page" takes the preview's page and a page range takes
    // the user's from/to, while all pages or a selection print 1..pageCount.
    int first = 1;
    int last = pageCount();
    switch (printer.printRange()) {
    case QPrinter::CurrentPage:
        first = last = currentPage();
        break;
    case QPrinter::PageRange:
        first = printer.fromPage();
        last = printer.toPage();
        break;
    case QPrinter::AllPages:
    case QPrinter::Selection:
        break;
    }
    // printReport returns an optional error text, shown as it is.
    if (const auto error = printReport(report(), printer, first, last))
        QMessageBox::critical(this, QStringLiteral("Print report"), *error);
}

void TPreviewForm::frSpeedButton11Click()
{
    // Closes the dialog, so exec() in showPreview returns.
    accept();
}

// Called on show and on each activation that is not a return from one of the form's own dialogs:
// checks the 100% button and resets the zoom to 100% unless it is already at exactly 100%.
void TPreviewForm::FormActivate()
{
    buttons_.at(2)->setChecked(true);
    if (frPreview1_->zoomMode() != ReportPreview::ZoomMode::Percent || frPreview1_->zoom() != 1.0)
        frPreview1_->setZoomPercent(100);
}

void TPreviewForm::syncZoomButtons()
{
    // Only zooms a button stands for move the group (two whole pages fit the
    // window too); the menu's other percentages leave the last pressed button
    // as it is.
    switch (frPreview1_->zoomMode()) {
    case ReportPreview::ZoomMode::WholePage:
    case ReportPreview::ZoomMode::TwoPages:
        buttons_.at(1)->setChecked(true);
        break;
    case ReportPreview::ZoomMode::PageWidth:
        buttons_.at(3)->setChecked(true);
        break;
    case ReportPreview::ZoomMode::Percent:
        // Only exactly 100% (zoom 1.0) checks button 2; 150%, for example, leaves the checked
        // button unchanged.
        if (frPreview1_->zoom() == 1.0)
            buttons_.at(2)->setChecked(true);
        break;
    }
}

bool TPreviewForm::FormKeyDown(QKeyEvent* event)
{
    return frPreview1_->handleKey(event);
}

// Walks the parent chain, so dialogs created with this form as parent (file, message, print) count
// as its own; null, or the form itself, gives false.
bool TPreviewForm::ownsWindow(const QWidget* window) const
{
    if (!window || window == this)
        return false;
    for (const QObject* o = window; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

bool TPreviewForm::event(QEvent* event)
{
    switch (event->type()) {
    // A return from the form's own dialog only clears the flag, so the user's zoom is kept; any
    // other activation resets the zoom through FormActivate.
    case QEvent::WindowActivate:
        if (backFromOwnDialog_)
            backFromOwnDialog_ = false;
        else
            FormActivate();
        break;
    case QEvent::WindowDeactivate:
        // The window that takes the focus is already the active one here.
        backFromOwnDialog_ = ownsWindow(QApplication::activeWindow());
        break;
    default:
        break;
    }
    return QDialog::event(event);
}

// Clears any flag left from before and resets the zoom to 100% each time the form is shown.
void TPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    backFromOwnDialog_ = false;
    FormActivate();
}

// Filters every child that existed when the constructor ran, so key presses reach FormKeyDown
// before the focused control; the window() check keeps out keys from the form's own dialogs, and
// true consumes the key.
bool TPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && FormKeyDown(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Handles keys sent to the dialog itself; keys the preview does not use fall through to QDialog.
void TPreviewForm::keyPressEvent(QKeyEvent* event)
{
    if (!FormKeyDown(event))
        QDialog::keyPressEvent(event);
}

// The form lives on the stack, so it is destroyed when exec() returns after closing.
void showPreview(QWidget* parent, const QString& caption, PreparedReport report)
{
    TPreviewForm preview(parent);
    preview.setWindowTitle(caption);
    preview.setReport(std::move(report));
    preview.exec();
}

} // namespace tarvok::reports
