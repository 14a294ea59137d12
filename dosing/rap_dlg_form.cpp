// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "dosing/rap_dlg_form.h"

#include "platform/profile.h"
#include "reports/preview_form.h"
#include "widgets/date_edit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <exception>

namespace tarvok::dosing {

TRapDlgForm::TRapDlgForm(const QString& languageFilePath, QString previewCaption, QWidget* parent)
    : QDialog(parent), previewCaption_(std::move(previewCaption))
{
    setObjectName(QStringLiteral("RapDlgForm"));
    // The size is fixed before FormCreate, so rect() is already 268 by 173 when the dialog is
    // centred.
    setFixedSize(FixedSize);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 8, 10, 8);
    labName_ = new QLabel(this);
    labName_->setObjectName(QStringLiteral("labName"));
    labName_->setAlignment(Qt::AlignCenter);
    QFont nameFont = labName_->font();
    nameFont.setBold(true);
    labName_->setFont(nameFont);
    outer->addWidget(labName_);

    auto* grid = new QGridLayout;
    labData_ = new QLabel(this);
    labData_->setObjectName(QStringLiteral("labData"));
    DateEdit1_ = new widgets::DateEdit(this);
    DateEdit1_->setObjectName(QStringLiteral("DateEdit1"));
    labSmena_ = new QLabel(this);
    labSmena_->setObjectName(QStringLiteral("labSmena"));
    ComboBox1_ = new QComboBox(this);
    ComboBox1_->setObjectName(QStringLiteral("ComboBox1"));
    grid->addWidget(labData_, 0, 0);
    grid->addWidget(DateEdit1_, 0, 1);
    grid->addWidget(labSmena_, 1, 0);
    grid->addWidget(ComboBox1_, 1, 1);
    grid->setColumnStretch(1, 1);
    outer->addLayout(grid);

    btnOpen_ = new QPushButton(this);
    btnOpen_->setObjectName(QStringLiteral("btnOpen"));
    // Only btnOK is the default button, so Enter in the date or the shift box continues instead of
    // opening a saved report.
    btnOpen_->setAutoDefault(false);
    outer->addWidget(btnOpen_);

    auto* buttons = new QHBoxLayout;
    btnOK_ = new QPushButton(this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setAutoDefault(false);
    buttons->addWidget(btnOK_);
    buttons->addWidget(btnCancel_);
    outer->addLayout(buttons);

    // OK and Cancel end exec() with Accepted or Rejected, which runRaportCommand tests.
    connect(btnOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOpen_, &QPushButton::clicked, this, &TRapDlgForm::btnOpenClick);

    FormCreate(languageFilePath);
}

void TRapDlgForm::FormCreate(const QString& languageFilePath)
{
    LoadLanguage(languageFilePath);
    // screen() may be null, and then the dialog keeps its position. availableGeometry leaves out
    // task bars, so the centred dialog is not hidden under them.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

void TRapDlgForm::LoadLanguage(const QString& languageFilePath)
{
    const platform::ProfileFile file(languageFilePath);
    const QString section = QStringLiteral("RapDlg");
    // Each caption falls back to its built-in text when the file, the section or the key is
    // missing.
    const auto text = [&](const char16_t* key, const char16_t* builtIn) {
        return file.value(section, QString::fromUtf16(key), QString::fromUtf16(builtIn));
    };
    setWindowTitle(text(u"RapDlgForm", u"Печать рапорта"));
    btnOK_->setText(text(u"btnOK", u"Продолжить"));
    btnCancel_->setText(text(u"btnCancel", u"Отменить"));
    btnOpen_->setText(text(u"btnOpen", u"Открыть сохраненный рапорт"));
    labData_->setText(text(u"labData", u"Дата:"));
    labSmena_->setText(text(u"labSmena", u"Смена:"));
}

void TRapDlgForm::setShifts(const QStringList& texts)
{
    // The box is cleared first, so repeated calls replace the list instead of adding to it. With
    // an empty list the index stays -1, and shift() then returns 0.
    ComboBox1_->clear();
    ComboBox1_->addItems(texts);
    ComboBox1_->setCurrentIndex(0);
}

int TRapDlgForm::shift() const
{
    // Converts the zero-based index to the shift number: the second entry gives 2.
    return ComboBox1_->currentIndex() + 1;
}

void TRapDlgForm::btnOpenClick()
{
    // Shows the preview with an empty report under the preview caption. Rejecting afterwards makes
    // runRaportCommand return without making a new report.
    reports::showPreview(this, previewCaption_, reports::emptyReport());
    reject(); // a saved report was looked at: no new one is made
}

namespace {

void showError(QWidget* parent, const QString& caption, const QString& text)
{
    // A plain box with only OK; exec() blocks until the operator closes it.
    QMessageBox box(QMessageBox::NoIcon, caption, text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void runRaportCommand(QWidget* parent, const QString& languageFilePath, const QString& programDir,
                      const RaportTexts& texts, TimeWindow& bounds)
{
    QDate day;
    int shift = 1;
    QString dateText;
    {
        // The dialog lives only inside this block: its values are copied out, and it is destroyed
        // before the report runs and the preview opens.
        TRapDlgForm dialog(languageFilePath, texts.lngPreview, parent);
        dialog.labName()->setText(texts.shift.rapName);
        dialog.DateEdit1()->setDate(QDate::currentDate());
        dialog.setShifts(texts.shift.shifts);
        // Cancel, closing the window and btnOpen's reject all end the command here, with nothing
        // else shown.
        if (dialog.exec() != QDialog::Accepted)
            return;
        day = dialog.DateEdit1()->date();
        shift = dialog.shift();
        // The date as the editor displays it, so the report name and the missing-day message show
        // it as the operator saw it.
        dateText = dialog.DateEdit1()->text();
    }
    ShiftRun run;
    try {
        // The callback shows the prepared report in the preview, titled lngPreview. An exception
        // from it lands in the handler below, after the working table is removed.
        run = runShiftReport(programDir, day, shift, bounds, texts.shift, dateText,
                             [parent, &texts](const reports::PreparedReport& report) {
                                 reports::showPreview(parent, texts.lngPreview, report);
                             });
    } catch (const std::exception& e) {
        // The working table is gone already; the operator learns why there
        // is no report, told by the day it was for.
        const QString what = QString::fromLocal8Bit(e.what());
        // With no table error, failureMessage uses the unexpected cause and names the day's
        // protocol file.
        run = {ShiftRun::Status::Failed, what, {std::nullopt, protocolPath(programDir, day), what}};
    }
    // A Shown run needs nothing more, because the preview has already appeared.
    if (run.status == ShiftRun::Status::DayMissing)
        showError(parent, texts.lngError, run.message);
    else if (run.status == ShiftRun::Status::Failed)
        showError(parent, texts.lngError, failureMessage(texts.shift, run.failure));
}

} // namespace tarvok::dosing
