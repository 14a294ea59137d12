// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "dosing/shift_report.h"
#include "dosing/time_window.h"

#include <QDate>
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QLabel;
class QPushButton;

namespace tarvok::widgets {
class DateEdit;
}

namespace tarvok::dosing {

// The shift report's dialog: a date and a shift, or a saved report to open.
// Fixed size, centred on the screen. The caller sets the name, the date and
// the shift texts before showing it.
class TRapDlgForm : public QDialog {
    Q_OBJECT
public:
    static constexpr QSize FixedSize{268, 173};

    // Texts from section "RapDlg" of languageFilePath; previewCaption is the
    // caption of the preview that btnOpen shows (lngPreview).
    TRapDlgForm(const QString& languageFilePath, QString previewCaption, QWidget* parent = nullptr);

    void LoadLanguage(const QString& languageFilePath);

    QLabel* labName() const { return labName_; }
    widgets::DateEdit* DateEdit1() const { return DateEdit1_; }
    QComboBox* ComboBox1() const { return ComboBox1_; }
    // The shift texts, the first one selected.
    void setShifts(const QStringList& texts);
    // 1, 2 or 3.
    int shift() const;

public slots:
    void btnOpenClick();

private:
    void FormCreate(const QString& languageFilePath);

    QString previewCaption_;
    QLabel* labName_ = nullptr;
    QLabel* labData_ = nullptr;
    widgets::DateEdit* DateEdit1_ = nullptr;
    QLabel* labSmena_ = nullptr;
    QComboBox* ComboBox1_ = nullptr;
    QPushButton* btnOpen_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QPushButton* btnCancel_ = nullptr;
};

// The texts the report command needs from section "Main".
struct RaportTexts {
    ShiftTexts shift;
    QString lngError = QStringLiteral("Ошибка");
    QString lngPreview = QStringLiteral("Предварительный просмотр");
};

// The whole Report command: the dialog (date today, first shift), then for
// OK the working table in programDir, the report in the preview and the
// working table removed; a missing day or a failure is a message box.
// bounds are the data module's five bounds.
void runRaportCommand(QWidget* parent, const QString& languageFilePath, const QString& programDir,
                      const RaportTexts& texts, TimeWindow& bounds);

} // namespace tarvok::dosing
