// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tasks/table_form.h"

#include "platform/profile.h"
#include "tasks/material_legend.h"
#include "widgets/child_windows.h"
#include "widgets/palette.h"
#include "widgets/title_bar.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvok::tasks {

namespace {

constexpr QSize PumpPanelSize{131, 159};
// Left edges of the seven panel columns, shared by both rows. With panels 131 wide, the gaps
// between them are 3 or 5 pixels.
constexpr int FirstRowX[] = {12, 146, 280, 414, 548, 684, 820};
constexpr int FirstRowY = 14;
// The second row starts 5 pixels below the first: 14 + 159 + 5 = 178.
constexpr int SecondRowY = 178;

// White bold centred text on a blue strip. It is used for every pump title and for both hidden
// group headers, whose text LoadLanguage sets later.
QLabel* header(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    widgets::setBackground(label, QColor(0x3E, 0x61, 0xDB));
    widgets::setPaletteColour(label, {QPalette::WindowText}, Qt::white);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Every editor starts at 0 whatever its range; the transfer sends a cleared block, not these
// values.
QSpinBox* spinEditor(const QString& name, int max, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    spin->setRange(0, max);
    spin->setValue(0);
    return spin;
}

} // namespace

TTableForm::TTableForm(const QString& languageFilePath, TaskTransfer& transfer, QWidget* parent)
    : QWidget(parent), transfer_(transfer)
{
    setObjectName(QStringLiteral("TableForm"));
    // The window is deleted when it is closed, which is why btnRec1Click watches it through a
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    // The system's button face, as the window's own background. Not through
    // setBackgroundRole(Button): children inherit that role and would paint
    // their own Window and WindowText colours as button face and text.
    widgets::setBackground(this, palette().color(QPalette::Button));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    // The title label and the close button are kept as members because LoadLanguage sets their
    // texts and the constructor connects the close button.
    const widgets::TitleBar topBar = widgets::makeTitleBar(this);
    labName_ = topBar.title;
    btnClose_ = topBar.close;
    outer->addWidget(topBar.bar);

    // The panels sit at fixed places, as the operators know them.
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("panClient"));
    // This gives 963 by 391: the last column's right edge (820 + 131) and the send button's bottom
    // (348 + 31), each with a 12-pixel margin. The hidden groups below 400 are not counted.
    area->setMinimumSize(FirstRowX[6] + PumpPanelSize.width() + 12, 348 + 31 + 12);
    // Stretch 1 gives the area all the height the title bar does not take.
    outer->addWidget(area, 1);

    buildPumpPanels(area);

    btnRec1_ = new QPushButton(area);
    btnRec1_->setObjectName(QStringLiteral("btnRec1"));
    btnRec1_->setGeometry(362, 348, 191, 31);
    widgets::setPaletteColour(btnRec1_, {QPalette::ButtonText}, Qt::red);
    btnRec1_->setDefault(true);

    buildHiddenGroups(area);

    connect(btnRec1_, &QPushButton::clicked, this, &TTableForm::btnRec1Click);
    connect(btnClose_, &QPushButton::clicked, this, &TTableForm::btnCloseClick);

    // Runs last: LoadLanguage writes texts into every member widget built above, and FormCreate
    // sets sePortion1_, so calling it earlier would reach null pointers.
    FormCreate(languageFilePath);
}

void TTableForm::buildPumpPanels(QWidget* area)
{
    // Pumps 1 to 7 fill the first row, and pumps from 8 on reuse the same x table for the second
    // row. Pump 9 therefore sits at x 146, y 178, under pump 2.
    for (int pump = 1; pump <= PumpCount; ++pump) {
        const bool firstRow = pump <= 7;
        const int x = FirstRowX[firstRow ? pump - 1 : pump - 8];
        const int y = firstRow ? FirstRowY : SecondRowY;
        // Two digits with a leading zero: pump 3 gives panPump03 and labPump03, and pump 10 gives
        // panPump10.
        const QString number = QStringLiteral("%1").arg(pump, 2, 10, QLatin1Char('0'));

        auto* panel = new QFrame(area);
        panel->setObjectName(QStringLiteral("panPump") + number);
        panel->setGeometry(QRect(QPoint(x, y), PumpPanelSize));
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Raised);
        widgets::setBackground(panel, QColor(0xE8, 0xFF, 0xE8));

        QLabel* head = header(QStringLiteral("НАСОС ") + number, panel);
        head->setObjectName(QStringLiteral("labPump") + number);
        head->setGeometry(2, 2, PumpPanelSize.width() - 4, 20);

        auto* labMin = new QLabel(QStringLiteral("Задание мин. тока (А)"), panel);
        labMin->setWordWrap(true);
        labMin->setGeometry(6, 28, PumpPanelSize.width() - 12, 32);
        // Minimum editors take odd numbers and maximum editors even ones: pump 3 has SpinEdit5 (0
        // to 1000) and SpinEdit6 (0 to 8).
        QSpinBox* min = spinEditor(QStringLiteral("SpinEdit%1").arg(2 * pump - 1), 1000, panel);
        min->setGeometry(6, 60, 70, 22);

        auto* labMax = new QLabel(QStringLiteral("Задание макс. тока (А)"), panel);
        labMax->setWordWrap(true);
        labMax->setGeometry(6, 90, PumpPanelSize.width() - 12, 32);
        QSpinBox* max = spinEditor(QStringLiteral("SpinEdit%1").arg(2 * pump), 8, panel);
        max->setGeometry(6, 122, 70, 22);
    }
}

void TTableForm::buildHiddenGroups(QWidget* area)
{
    // Laid out for a task block that carries them; until then nothing shows
    // them.
    auto* portions = new QWidget(area);
    portions->setObjectName(QStringLiteral("panPortions"));
    portions->setGeometry(12, 400, 200, 80);
    panCnt1_ = header(QString(), portions);
    panCnt1_->setObjectName(QStringLiteral("panCnt1"));
    panCnt1_->setGeometry(0, 0, 200, 20);
    labPortion1_ = new QLabel(portions);
    labPortion1_->setObjectName(QStringLiteral("labPortion1"));
    labPortion1_->setGeometry(4, 26, 192, 18);
    sePortion1_ = new QSpinBox(portions);
    sePortion1_->setObjectName(QStringLiteral("sePortion1"));
    // Portion counts run from 1 to 10, the same bounds FormCreate clamps the snapshot's first byte
    // to.
    sePortion1_->setRange(1, 10);
    sePortion1_->setGeometry(4, 48, 50, 22);
    portions->hide();

    auto* exclusion = new QWidget(area);
    exclusion->setObjectName(QStringLiteral("panExclusion"));
    exclusion->setGeometry(230, 400, 330, 80);
    panCnt2_ = header(QString(), exclusion);
    panCnt2_->setObjectName(QStringLiteral("panCnt2"));
    panCnt2_->setGeometry(0, 0, 330, 20);
    // Ten boxes, all checked, in two rows of five, 64 pixels apart. Box 7 lands in column 1, row
    // 1, at x 68, y 50.
    for (int i = 1; i <= 10; ++i) {
        auto* box = new QCheckBox(QStringLiteral("ПБ%1").arg(i), exclusion);
        box->setObjectName(QStringLiteral("chkPB%1").arg(i));
        box->setChecked(true);
        box->setGeometry(4 + ((i - 1) % 5) * 64, 26 + ((i - 1) / 5) * 24, 60, 20);
    }
    exclusion->hide();

    grpColor_ = new QGroupBox(area);
    grpColor_->setObjectName(QStringLiteral("grpColor"));
    grpColor_->setGeometry(580, 400, 360, 150);
    // Two columns of five: code 7 is at x 184, y 68, with its swatch at y 70 and its label at x
    // 206.
    for (int code = 0; code < 10; ++code) {
        const int x = 8 + (code / 5) * 176;
        const int y = 20 + (code % 5) * 24;
        auto* swatch = new QFrame(grpColor_);
        swatch->setObjectName(QStringLiteral("shpMat%1").arg(code));
        swatch->setGeometry(x, y + 2, 16, 16);
        swatch->setFrameShape(QFrame::Box);
        // QColor::fromRgb ignores the alpha byte of a QRgb, so the table's 0xRRGGBB values give
        // opaque colours.
        widgets::setBackground(swatch, QColor::fromRgb(materialLegend[code].swatch));
        labMat_[code] = new QLabel(grpColor_);
        labMat_[code]->setObjectName(QStringLiteral("labMat%1").arg(code));
        labMat_[code]->setGeometry(x + 22, y, 150, 20);
    }
    grpColor_->hide();
}

// Fills in the texts, then the portion count. The count comes from the first byte of a snapshot
// copy taken under holdForReading, so the poll thread cannot write it meanwhile.
void TTableForm::FormCreate(const QString& languageFilePath)
{
    LoadLanguage(languageFilePath);
    // The editor's range brings a snapshot that never held a portion count
    // (all zero before the first read or after a transfer) to 1.
    sePortion1_->setValue(std::clamp<int>(transfer_.snapshotNow()[0], 1, 10));
}

void TTableForm::LoadLanguage(const QString& languageFilePath)
{
    const platform::ProfileFile file(languageFilePath);
    const QString section = QStringLiteral("Table");
    // Each key is read from section Table, with its built-in text passed as the fallback value.
    const auto text = [&](const char16_t* key, const char16_t* builtIn) {
        return file.value(section, QString::fromUtf16(key), QString::fromUtf16(builtIn));
    };
    setWindowTitle(text(u"TableForm", u"Таблица заданий"));
    labName_->setText(text(u"labName", u"Таблица заданий"));
    btnClose_->setText(text(u"btnClose", u"Закрыть"));
    btnRec1_->setText(text(u"btnRec1", u"Передать задание"));
    panCnt1_->setText(text(u"panCnt1", u"КОЛИЧЕСТВО ПОРЦИЙ"));
    labPortion1_->setText(text(u"labPortion1", u"Количество порций (1 - 10)"));
    // Kept as strings rather than set on a widget, because btnRec1Click copies them into its
    // message boxes.
    lngWantRec_ = text(u"lngWantRec", u"Вы действительно желаете передать задание?");
    lngErrorRec_ = text(u"lngErrorRec", u"Задание не передано.");
    grpColor_->setTitle(text(u"grpColor", u"Коды и цвета материалов"));
    // Material names use the same section and labMat keys as every other window that names a
    // material, with the legend's built-in text as fallback.
    for (int code = 0; code < 10; ++code)
        labMat_[code]->setText(file.value(section, materialLegendKey(code),
                                          QString::fromUtf16(materialLegend[code].text)));
    // This header has no language key: it is fixed whatever the file says.
    panCnt2_->setText(QStringLiteral("ИСКЛЮЧЕНИЕ ИЗ РАБОТЫ ПЕЧНЫХ БУНКЕРОВ"));
}

void TTableForm::btnRec1Click()
{
    // The flag and the disabled button keep a second click from starting a transfer while one is
    // waiting in a message box or in the settle wait.
    if (transferRunning_)
        return;
    transferRunning_ = true;
    btnRec1_->setEnabled(false);

    // The boxes are modal and the transfer waits while handling events: the
    // window may be gone by the time a box is shown or the transfer returns.
    QPointer<TTableForm> self(this);
    // Copies are taken before any box opens, so the lambdas never read members of a window that
    // may be deleted while a box or the transfer runs.
    const QString caption = windowTitle();
    const QString question = lngWantRec_;
    const QString failure = lngErrorRec_;

    const auto confirm = [self, caption, question] {
        // If the window is gone, self is null and the box opens with no parent.
        return QMessageBox::question(self, caption, question, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // The code is ignored: the transfer calls this only for codes that isReportedFailure accepts,
    // and every such code gets the same text.
    const auto reportFailure = [self, caption, failure](int) {
        QMessageBox::critical(self, caption, failure, QMessageBox::Ok);
    };

    const auto restore = [self] {
        if (self) {
            self->transferRunning_ = false;
            self->btnRec1_->setEnabled(true);
        }
    };
    TaskTransfer::Result result;
    // restore runs on both paths, so a throw from the transfer never leaves the button disabled;
    // the exception still propagates.
    try {
        result = transfer_.run(confirm, reportFailure);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    // Emitted only for a confirmed transfer on a window that still exists. It carries any exchange
    // error, success and unreported codes included.
    if (self && result.confirmed)
        Q_EMIT self->transferDone(result.exchangeError);
}

void TTableForm::btnCloseClick()
{
    // The title bar's close button closes the window through the shared child-window helper.
    widgets::closeChildWindowOf(this);
}

} // namespace tarvok::tasks
