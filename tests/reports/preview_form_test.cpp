// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/preview_form.h"
#include "reports/preview_widget.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using tarvok::reports::PreparedReport;
using tarvok::reports::Primitive;
using tarvok::reports::ReportPreview;
using tarvok::reports::TPreviewForm;
using ZoomMode = ReportPreview::ZoomMode;

namespace {

// Pages of text lines, each line a wide box so a highlight has room beside
// its short text.
PreparedReport makeReport(const QList<QStringList>& pages)
{
    // Each page gets a grey band as item 0, then one text item per line, then a rule near the
    // bottom. Search hits below therefore count the band when naming a line's item.
    PreparedReport report;
    for (const QStringList& lines : pages) {
        tarvok::reports::Page page;
        Primitive band;
        band.kind = Primitive::Kind::Fill;
        band.rect = QRectF(10, 10, 190, 8);
        band.color = QColor(0xE4, 0xE4, 0xE4);
        page.items << band;
        for (int i = 0; i < lines.size(); ++i) {
            Primitive text;
            text.kind = Primitive::Kind::Text;
            // Lines are stacked 6 units apart from y = 20, so line i of a page has its top at 20 +
            // 6i.
            text.rect = QRectF(10, 20 + 6.0 * i, 150, 5);
            text.text = lines.at(i);
            page.items << text;
        }
        page.items << Primitive{
            Primitive::Kind::Line,        QRectF(10, 280, 190, 0), Qt::black, 0.3, {}, {},
            tarvok::reports::HAlign::Left};
        report.pages << page;
    }
    return report;
}

PreparedReport fourPages()
{
    // Page 3 holds two lines with "насос" and page 4 one in other letter case. The search test
    // relies on exactly this spread of hits.
    return makeReport({
        {QStringLiteral("Пуск программы"), QStringLiteral("Связь с ШУ установлена")},
        {QStringLiteral("Авария дозатора 1"), QStringLiteral("Стоп конвейера")},
        {QStringLiteral("Выход из программы"), QStringLiteral("Авария насоса Н07"),
         QStringLiteral("Авария насоса Н12")},
        {QStringLiteral("Связь с ШУ потеряна"), QStringLiteral("авария НАСОСА Н01")},
    });
}

// The report page each page of a PDF shows, told by the first line of the
// pages of fourPages().
QList<int> printedPages(const QString& pdf)
{
    // The first line of each page of fourPages() in order, so a match at index i names report page
    // i + 1.
    const QStringList firstLines = {
        QStringLiteral("Пуск программы"), QStringLiteral("Авария дозатора 1"),
        QStringLiteral("Выход из программы"), QStringLiteral("Связь с ШУ потеряна")};
    QProcess text;
    // pdftotext with "-" writes the PDF's text to standard output and separates pages with form
    // feeds.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(30000);
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(QLatin1Char('\f'));
    // The text after the last form feed is empty and is dropped so it is not counted as a page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    QList<int> shown;
    for (const QString& page : pages) {
        // A page that matches none of the lines is reported as 0. If several match, the last one
        // found wins.
        int number = 0;
        for (int i = 0; i < firstLines.size(); ++i)
            if (page.contains(firstLines.at(i)))
                number = i + 1;
        shown << number;
    }
    return shown;
}

// What the print dialog is to be answered with: printing to a PDF file.
struct PrintAnswer {
    QString file;
    // Selects which print-range radio button answerPrint checks. Any other value falls back to
    // "all".
    QString range; // "all", "range" or "current"
    int from = 0;
    int to = 0;
    int copies = 1;
    bool collate = false;
};

// Answers the window's own dialogs as they are shown: file dialogs take
// filePath, the find dialog takes findText, message boxes are remembered and
// closed with OK.
class DialogAnswerer : public QObject {
public:
    // The filter is installed on the application, so it sees Show events of every dialog the form
    // opens, modal ones included.
    DialogAnswerer() { qApp->installEventFilter(this); }
    ~DialogAnswerer() override { qApp->removeEventFilter(this); }

    QString filePath;
    QString findText;
    PrintAnswer print;
    QStringList messages;
    int fileDialogs = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Returning false in every branch lets the event reach the dialog unchanged. The answer is
        // only scheduled here.
        if (event->type() != QEvent::Show)
            return false;
        if (auto* box = qobject_cast<QMessageBox*>(watched)) {
            messages << box->text();
            // The click is posted rather than made inside the Show event, so it runs from the
            // dialog's own event loop once the box is on screen.
            QMetaObject::invokeMethod(
                box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
        } else if (auto* files = qobject_cast<QFileDialog*>(watched)) {
            ++fileDialogs;
            // The path is copied at show time. The test may then set filePath for the next dialog
            // without changing the answer of one already shown.
            const QString path = filePath;
            QMetaObject::invokeMethod(
                files,
                [files, path] {
                    files->selectFile(path);
                    static_cast<QDialog*>(files)->accept();
                },
                Qt::QueuedConnection);
        } else if (auto* printDialog = qobject_cast<QPrintDialog*>(watched)) {
            // As with the file path, the print answer is copied when the dialog shows.
            const PrintAnswer answer = print;
            QMetaObject::invokeMethod(
                printDialog, [printDialog, answer] { answerPrint(printDialog, answer); },
                Qt::QueuedConnection);
        } else if (auto* input = qobject_cast<QInputDialog*>(watched)) {
            const QString text = findText;
            QMetaObject::invokeMethod(
                input,
                [input, text] {
                    input->setTextValue(text);
                    input->accept();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

    // Fills the print dialog's own controls as a user would and presses OK.
    static void answerPrint(QPrintDialog* dialog, const PrintAnswer& answer)
    {
        // The controls are found by the object names the print dialog gives its widgets. A missing
        // name would yield a null pointer here.
        auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        printers->setCurrentIndex(printers->count() - 1); // the "Print to File (PDF)" entry
        dialog->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(answer.file);
        const QString radio = answer.range == QLatin1String("range") ? QStringLiteral("printRange")
                              : answer.range == QLatin1String("current")
                                  ? QStringLiteral("printCurrentPage")
                                  : QStringLiteral("printAll");
        dialog->findChild<QRadioButton*>(radio)->setChecked(true);
        // The page spin boxes are only filled for a range. "all" and "current" leave them as the
        // dialog set them.
        if (answer.range == QLatin1String("range")) {
            dialog->findChild<QSpinBox*>(QStringLiteral("from"))->setValue(answer.from);
            dialog->findChild<QSpinBox*>(QStringLiteral("to"))->setValue(answer.to);
        }
        dialog->findChild<QSpinBox*>(QStringLiteral("copies"))->setValue(answer.copies);
        dialog->findChild<QCheckBox*>(QStringLiteral("collate"))->setChecked(answer.collate);
        static_cast<QDialog*>(dialog)->accept();
    }
};

void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(target, key, modifiers);
}

} // namespace

class PreviewFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Tests that press keys need the window active, or key events may go nowhere.
    static void showActive(TPreviewForm& form)
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
    }

private Q_SLOTS:
    void toolbarAndFrame();
    void zoomIsFullSizeAtEveryShowing_data();
    void zoomIsFullSizeAtEveryShowing();
    void zoomMenuOffersTenZooms();
    void pageMovesStayInsideTheReport();
    void searchHighlightsAndF3Continues();
    void ownDialogsDoNotResetTheZoom();
    void extremePaperStaysUsable_data();
    void extremePaperStaysUsable();
    void savedReportLoadsBackAndPdfIsWritten();
    void printDialogChoosesThePages_data();
    void printDialogChoosesThePages();
    void damagedFileKeepsTheShownReport_data();
    void damagedFileKeepsTheShownReport();
};

void PreviewFormTest::toolbarAndFrame()
{
    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);

    // The form opens maximised, with a system menu but without minimise or maximise buttons.
    QVERIFY(form.windowState() & Qt::WindowMaximized);
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));

    const struct {
        int number;
        const char* toolTip;
    } leftToRight[] = {
        {2, "Zoom to 100%"},  {1, "Zoom to fit"},   {3, "Zoom to page width"}, {4, "First page"},
        {5, "Previous page"}, {6, "Next page"},     {7, "Last page"},          {8, "Load report"},
        {9, "Save report"},   {10, "Print report"}, {11, "Close preview"},
    };
    // Buttons are listed in screen order, not number order: 2 (100 %) comes before 1 (fit). Each
    // button's x must exceed the previous one.
    int previousX = -1;
    for (const auto& expected : leftToRight) {
        auto* button =
            form.findChild<QToolButton*>(QStringLiteral("frSpeedButton%1").arg(expected.number));
        QVERIFY2(button, qPrintable(QString::number(expected.number)));
        QCOMPARE(button->toolTip(), QString::fromLatin1(expected.toolTip));
        QCOMPARE(button->size(), QSize(24, 24));
        QVERIFY(button->autoRaise());
        QVERIFY(!button->icon().isNull());
        QVERIFY2(button->x() > previousX, expected.toolTip);
        previousX = button->x();
    }
    // The toolbar that holds the buttons is checked at 33 pixels high, and the preview must take
    // nearly all the remaining height.
    QCOMPARE(form.findChild<QWidget*>(QStringLiteral("frSpeedButton2"))->parentWidget()->height(),
             33);
    auto* preview = form.findChild<ReportPreview*>(QStringLiteral("frPreview1"));
    QVERIFY(preview);
    QVERIFY(preview->height() > form.height() - 40);

    // The close button ends the dialog as Accepted and hides it.
    form.speedButton(11)->click();
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QVERIFY(!form.isVisible());
}

void PreviewFormTest::zoomIsFullSizeAtEveryShowing_data()
{
    QTest::addColumn<int>("button");
    // A button of 0 means the zoom is chosen through this zoom-menu entry instead. In the menu
    // order tested below, 5 is "25 %" and 9 is "Two pages".
    QTest::addColumn<int>("menuEntry"); // -1: none
    QTest::addColumn<int>("zoomMode");
    QTest::newRow("zoom to fit") << 1 << -1 << int(ZoomMode::WholePage);
    QTest::newRow("page width") << 3 << -1 << int(ZoomMode::PageWidth);
    QTest::newRow("menu 25 %") << 0 << 5 << int(ZoomMode::Percent);
    QTest::newRow("menu two pages") << 0 << 9 << int(ZoomMode::TwoPages);
}

void PreviewFormTest::zoomIsFullSizeAtEveryShowing()
{
    QFETCH(int, button);
    QFETCH(int, menuEntry);
    QFETCH(int, zoomMode);

    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);
    ReportPreview* preview = form.preview();
    QCOMPARE(preview->zoom(), 1.0);
    QVERIFY(form.speedButton(2)->isChecked());

    if (button > 0)
        form.speedButton(button)->click();
    else
        preview->zoomMenu()->actions().at(menuEntry)->trigger();
    QCOMPARE(int(preview->zoomMode()), zoomMode);
    QVERIFY(preview->zoom() < 1.0);

    // Hiding and showing again must return to 100 % with only button 2 checked, whatever zoom the
    // user picked before.
    form.hide();
    showActive(form);
    QCOMPARE(int(preview->zoomMode()), int(ZoomMode::Percent));
    QCOMPARE(preview->zoom(), 1.0);
    QVERIFY(form.speedButton(2)->isChecked());
    QVERIFY(!form.speedButton(1)->isChecked());
    QVERIFY(!form.speedButton(3)->isChecked());

    // 100 % is real millimetres on the screen.
    const double a4Width = 210.0 / 25.4 * preview->viewport()->logicalDpiX();
    QCOMPARE(preview->horizontalScrollBar()->maximum(),
             qMax(0, int(std::ceil(a4Width + 20)) - preview->viewport()->width()));
}

void PreviewFormTest::zoomMenuOffersTenZooms()
{
    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);
    ReportPreview* preview = form.preview();

    // The window takes the key before the control that has it: the space
    // bar on a toolbar button opens the zoom menu instead of pressing it.
    press(form.speedButton(6), Qt::Key_Space);
    QMenu* menu = preview->zoomMenu();
    QTRY_VERIFY(menu->isVisible());
    // Page 1 is unchanged, which proves the space bar did not press the "Next page" button it was
    // sent to.
    QCOMPARE(form.currentPage(), 1);
    QStringList entries;
    for (QAction* action : menu->actions())
        entries << action->text();
    QCOMPARE(entries,
             QStringList({QStringLiteral("200 %"), QStringLiteral("150 %"), QStringLiteral("100 %"),
                          QStringLiteral("75 %"), QStringLiteral("50 %"), QStringLiteral("25 %"),
                          QStringLiteral("10 %"), QStringLiteral("Page width"),
                          QStringLiteral("Whole page"), QStringLiteral("Two pages")}));
    // The menu is hidden by hand because triggering an action directly does not close it.
    menu->actions().at(0)->trigger();
    menu->hide();
    QCOMPARE(preview->zoom(), 2.0);

    // The fitting entries press their toolbar button; two pages shows a
    // pair of whole pages side by side.
    menu->actions().at(7)->trigger();
    QVERIFY(form.speedButton(3)->isChecked());
    // At page width the page fits across the view, so there is nothing to scroll sideways.
    QCOMPARE(preview->horizontalScrollBar()->maximum(), 0);
    menu->actions().at(8)->trigger();
    QVERIFY(form.speedButton(1)->isChecked());
    const double wholePage = preview->zoom();
    // Going back to 100 % first means the two-pages entry is checked against a state where button
    // 1 was not already on.
    form.speedButton(2)->click();
    menu->actions().at(9)->trigger();
    QCOMPARE(int(preview->zoomMode()), int(ZoomMode::TwoPages));
    QVERIFY(form.speedButton(1)->isChecked());
    // Two pages side by side can be at most as large as one whole page, and goToPage must still
    // work in this mode.
    QVERIFY(preview->zoom() <= wholePage);
    QCOMPARE(preview->horizontalScrollBar()->maximum(), 0);
    QVERIFY(preview->goToPage(4));
    QCOMPARE(preview->currentPage(), 4);
}

void PreviewFormTest::pageMovesStayInsideTheReport()
{
    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);
    ReportPreview* preview = form.preview();
    QScrollBar* bar = preview->verticalScrollBar();
    QWidget* keys = preview->viewport();

    // On the first page: previous (button and key) changes nothing.
    QCOMPARE(form.currentPage(), 1);
    form.speedButton(5)->click();
    // Ctrl+PageUp and Ctrl+PageDown move by whole pages, like the previous and next buttons.
    press(keys, Qt::Key_PageUp, Qt::ControlModifier);
    QCOMPARE(form.currentPage(), 1);
    QCOMPARE(bar->value(), 0);

    form.speedButton(6)->click();
    QCOMPARE(form.currentPage(), 2);
    const int secondPageTop = bar->value();
    QVERIFY(secondPageTop > 0);
    press(keys, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(form.currentPage(), 3);

    // On the last page: next (button and key) changes nothing.
    form.speedButton(7)->click();
    QCOMPARE(form.currentPage(), 4);
    const int lastTop = bar->value();
    form.speedButton(6)->click();
    press(keys, Qt::Key_PageDown, Qt::ControlModifier);
    QCOMPARE(form.currentPage(), 4);
    QCOMPARE(bar->value(), lastTop);
    // Page numbers are 1-based. goToPage refuses 0 and anything past the last page, and leaves the
    // current page as it was.
    QVERIFY(!preview->goToPage(5));
    QVERIFY(!preview->goToPage(0));
    QCOMPARE(form.currentPage(), 4);

    // Scrolling keys move the view; the current page follows it.
    press(keys, Qt::Key_Home, Qt::ControlModifier);
    QCOMPARE(form.currentPage(), 1);
    QCOMPARE(bar->value(), 0);
    // Plain Down and PageDown scroll by the scroll bar's single and page steps, not by report
    // pages.
    press(keys, Qt::Key_Down);
    QCOMPARE(bar->value(), bar->singleStep());
    press(keys, Qt::Key_PageDown);
    QCOMPARE(bar->value(), bar->singleStep() + bar->pageStep());
    // Scrolling on until the second page's top is reached shows that the current page follows the
    // view, not only the page buttons.
    while (bar->value() < secondPageTop)
        press(keys, Qt::Key_PageDown);
    QCOMPARE(form.currentPage(), 2);
    press(keys, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(form.currentPage(), 4);
    form.speedButton(4)->click();
    QCOMPARE(form.currentPage(), 1);
    QCOMPARE(bar->value(), 0);
}

void PreviewFormTest::searchHighlightsAndF3Continues()
{
    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);
    ReportPreview* preview = form.preview();
    DialogAnswerer answers;
    answers.findText = QStringLiteral("насос");

    // Ctrl+F opens the find dialog that the answerer fills. QTRY waits because the answer arrives
    // through a queued call.
    press(preview->viewport(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(preview->searchHit().has_value());
    // The hit names page index 2, which is form page 3, and item 2. With the band as item 0, that
    // item is the line "Авария насоса Н07".
    QCOMPARE(*preview->searchHit(), (ReportPreview::SearchHit{2, 2}));
    QCOMPARE(form.currentPage(), 3);
    const QRect marked = preview->searchHitRect();
    QVERIFY(preview->viewport()->rect().contains(marked));
    // The box is drawn over the matching line, beside its text.
    const QImage shown = preview->viewport()->grab().toImage();
    // Three pixels inside the right edge of the hit box lies in the empty part of the wide line
    // box. The highlight colour there must be strongly red and not blue.
    const QColor beside = shown.pixelColor(marked.right() - 3, marked.center().y());
    QVERIFY2(beside.red() > 200 && beside.blue() < 200, qPrintable(beside.name()));

    // F3 steps to Н12 on the same page, then to the upper-case match on page 4, then wraps back to
    // the first hit. This shows the search ignores case and restarts from the top.
    const ReportPreview::SearchHit expected[] = {{2, 3}, {3, 2}, {2, 2}};
    for (const auto& hit : expected) {
        press(preview->viewport(), Qt::Key_F3);
        QCOMPARE(*preview->searchHit(), hit);
        QCOMPARE(form.currentPage(), hit.page + 1);
        QVERIFY(preview->viewport()->rect().contains(preview->searchHitRect()));
    }
    QVERIFY(answers.messages.isEmpty());

    answers.findText = QStringLiteral("дробилка");
    // A text found nowhere gives one message naming it and clears any earlier hit.
    press(preview->viewport(), Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(answers.messages.size(), 1);
    QVERIFY(answers.messages.at(0).contains(QStringLiteral("дробилка")));
    QVERIFY(!preview->searchHit().has_value());
}

void PreviewFormTest::ownDialogsDoNotResetTheZoom()
{
    // A search asked in a dialog of the window's own must not throw the
    // user's zoom away when the dialog closes.
    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);
    // Whole-page zoom is chosen before the search, so a reset to 100 % would show as a different
    // mode.
    form.speedButton(1)->click();
    DialogAnswerer answers;
    answers.findText = QStringLiteral("Стоп");
    press(form.preview()->viewport(), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(form.preview()->searchHit().has_value());
    // Re-activating the window after its modal dialog closes must not count as a new showing,
    // which would reset the zoom to 100 %.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QCOMPARE(int(form.preview()->zoomMode()), int(ZoomMode::WholePage));
    QVERIFY(form.speedButton(1)->isChecked());
}

void PreviewFormTest::extremePaperStaysUsable_data()
{
    QTest::addColumn<QSizeF>("paper");
    QTest::addColumn<bool>("scrolls"); // at page width the pages are taller than the view
    // Sizes a report file may claim: the view must neither overflow its
    // pixel arithmetic (a hair-wide page at page width is billions of pixels
    // tall) nor divide by nothing.
    QTest::newRow("100 m square") << QSizeF(100000, 100000) << true;
    QTest::newRow("a hair wide") << QSizeF(0.0001, 297) << true;
    QTest::newRow("no paper") << QSizeF(0, 0) << false;
}

void PreviewFormTest::extremePaperStaysUsable()
{
    QFETCH(QSizeF, paper);
    QFETCH(bool, scrolls);
    PreparedReport report = fourPages();
    report.pageSizeMm = paper;
    TPreviewForm form;
    form.setReport(report);
    showActive(form);
    ReportPreview* preview = form.preview();
    // These menu entries are 200 %, 10 %, page width, whole page and two pages.
    const QList<int> entries = {0, 6, 7, 8, 9};
    for (int entry : entries) {
        preview->zoomMenu()->actions().at(entry)->trigger();
        press(preview->viewport(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(form.currentPage(), 4);
        // Only the page-width entry is checked for scrolling. The "scrolls" column states whether
        // the pages are taller than the view at that zoom.
        if (entry == 7)
            QCOMPARE(preview->verticalScrollBar()->value() > 0, scrolls);
        // Each step must complete without crashing and still draw, even with a zero-sized or
        // enormous page.
        QVERIFY(preview->findText(QStringLiteral("насос")));
        press(preview->viewport(), Qt::Key_PageDown);
        QVERIFY(!preview->viewport()->grab().isNull());
    }
}

void PreviewFormTest::savedReportLoadsBackAndPdfIsWritten()
{
    const PreparedReport shown = fourPages();
    DialogAnswerer answers;
    const QString frp = dir.filePath(QStringLiteral("journal.frp"));
    const QString pdf = dir.filePath(QStringLiteral("journal.pdf"));
    {
        TPreviewForm form;
        form.setReport(shown);
        showActive(form);
        // filePath is set before each save because the answerer copies it when each file dialog
        // shows. Ctrl+S and button 9 each open one dialog.
        answers.filePath = frp;
        press(form.preview()->viewport(), Qt::Key_S, Qt::ControlModifier);
        answers.filePath = pdf;
        form.speedButton(9)->click();
    }
    QCOMPARE(answers.fileDialogs, 2);
    QVERIFY(answers.messages.isEmpty());
    QFile pdfFile(pdf);
    QVERIFY(pdfFile.open(QIODevice::ReadOnly));
    // Saving under a .pdf name here yields a file starting with the PDF signature.
    QVERIFY(pdfFile.read(5) == "%PDF-");

    // A later showing, as an opener of a saved report starts it.
    TPreviewForm form;
    form.setReport(tarvok::reports::emptyReport());
    showActive(form);
    answers.filePath = frp;
    // Loading through Ctrl+O replaces the empty report entirely and starts again at page 1.
    press(form.preview()->viewport(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(answers.fileDialogs, 3);
    QCOMPARE(form.report(), shown);
    QCOMPARE(form.currentPage(), 1);
    QCOMPARE(form.pageCount(), 4);

    // A file that cannot be written is reported, not taken for saved.
    const QString nowhere = dir.filePath(QStringLiteral("no/such/dir/journal.frp"));
    // saveReportFile returns false for a folder that does not exist, shows one message and leaves
    // no file behind.
    QVERIFY(!form.saveReportFile(nowhere));
    QCOMPARE(answers.messages.size(), 1);
    QVERIFY(!QFile::exists(nowhere));
}

void PreviewFormTest::printDialogChoosesThePages_data()
{
    QTest::addColumn<QString>("range");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<int>("copies");
    QTest::addColumn<bool>("collate");
    // The report page shown on each printed PDF page, in order. Collated copies repeat the whole
    // range, while uncollated copies repeat each page in place.
    QTest::addColumn<QList<int>>("printed");
    QTest::newRow("all pages") << "all" << 0 << 0 << 1 << false << QList<int>{1, 2, 3, 4};
    QTest::newRow("pages 2-3") << "range" << 2 << 3 << 1 << false << QList<int>{2, 3};
    QTest::newRow("current page") << "current" << 0 << 0 << 1 << false << QList<int>{3};
    QTest::newRow("two copies collated")
        << "range" << 2 << 3 << 2 << true << QList<int>{2, 3, 2, 3};
    QTest::newRow("two copies uncollated")
        << "range" << 2 << 3 << 2 << false << QList<int>{2, 2, 3, 3};
}

void PreviewFormTest::printDialogChoosesThePages()
{
    QFETCH(QString, range);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(int, copies);
    QFETCH(bool, collate);
    QFETCH(QList<int>, printed);

    TPreviewForm form;
    form.setReport(fourPages());
    showActive(form);
    // Page 3 becomes the current page, which the "current" row expects to be the only one printed.
    QVERIFY(form.preview()->goToPage(3));
    DialogAnswerer answers;
    answers.print = {
        dir.filePath(QString::fromUtf8(QTest::currentDataTag()) + QStringLiteral(".pdf")),
        range,
        from,
        to,
        copies,
        collate};
    press(form.preview()->viewport(), Qt::Key_P, Qt::ControlModifier);
    QVERIFY(answers.messages.isEmpty());
    QCOMPARE(printedPages(answers.print.file), printed);
}

void PreviewFormTest::damagedFileKeepsTheShownReport_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray good = tarvok::reports::encodeReport(fourPages());
    QTest::newRow("truncated") << good.left(good.size() / 2);
    QTest::newRow("foreign") << QByteArray("%PDF-1.4 not a report");
    QTest::newRow("empty") << QByteArray();
}

void PreviewFormTest::damagedFileKeepsTheShownReport()
{
    QFETCH(QByteArray, bytes);
    const QString path = dir.filePath(QStringLiteral("damaged.frp"));
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    // The bytes are first checked to be refused by loadReport, so the form's message can be
    // compared with that same error text.
    const auto refused = tarvok::reports::loadReport(path);
    QVERIFY(std::holds_alternative<tarvok::reports::FileError>(refused));

    TPreviewForm form;
    const PreparedReport shown = makeReport({{QStringLiteral("1")}, {QStringLiteral("2")}});
    form.setReport(shown);
    showActive(form);
    // Moving to the last page lets the test see that a failed load keeps the page as well as the
    // report.
    form.speedButton(7)->click();
    DialogAnswerer answers;
    answers.filePath = path;
    form.speedButton(8)->click();
    QCOMPARE(answers.fileDialogs, 1);
    // Exactly one message is shown, and it is the loader's own error text.
    QCOMPARE(answers.messages, QStringList{std::get<tarvok::reports::FileError>(refused).message});
    QCOMPARE(form.report(), shown);
    QCOMPARE(form.currentPage(), 2);
}

QTEST_MAIN(PreviewFormTest)
#include "preview_form_test.moc"
