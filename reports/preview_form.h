// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "reports/report.h"

#include <QDialog>
#include <QString>

#include <array>

class QButtonGroup;
class QKeyEvent;
class QToolButton;

namespace tarvok::reports {

class ReportPreview;

// The modal report preview: a toolbar of eleven buttons over the page preview
// frPreview1. Openers set the caption (lngPreview), attach the prepared
// report, exec() and free the window afterwards.
class TPreviewForm : public QDialog {
    Q_OBJECT

public:
    explicit TPreviewForm(QWidget* parent = nullptr);

    // Shows report from its first page.
    void setReport(PreparedReport report);
    const PreparedReport& report() const;
    int currentPage() const; // 1-based
    int pageCount() const;

    ReportPreview* preview() const { return frPreview1_; }
    // frSpeedButton1 … frSpeedButton11.
    QToolButton* speedButton(int number) const { return buttons_.at(number); }

    // Loads a saved report into the preview; a file the engine refuses gives
    // a message box with the engine's text and leaves the shown report alone.
    bool loadReportFile(const QString& path);
    // "*.pdf" writes a PDF, anything else a prepared-report file; a failure
    // gives a message box.
    bool saveReportFile(const QString& path);

public Q_SLOTS:
    void frSpeedButton1Click();
    void frSpeedButton2Click();
    void frSpeedButton3Click();
    void frSpeedButton4Click();
    void frSpeedButton5Click();
    void frSpeedButton6Click();
    void frSpeedButton7Click();
    void frSpeedButton8Click();
    void frSpeedButton9Click();
    void frSpeedButton10Click();
    void frSpeedButton11Click();
    void FormActivate();
    // Every key goes to the preview's keyboard first; true when it used it.
    bool FormKeyDown(QKeyEvent* event);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildToolbar(QWidget* toolbar);
    void syncZoomButtons();
    bool ownsWindow(const QWidget* window) const;

    ReportPreview* frPreview1_ = nullptr;
    std::array<QToolButton*, 12> buttons_{}; // [1] … [11]
    QButtonGroup* zoomGroup_ = nullptr;
    // Set while the window lost the focus to a dialog of its own (find,
    // print, file, message): coming back from one is not a new activation.
    bool backFromOwnDialog_ = false;
};

// Shows report in a modal preview window captioned caption (lngPreview) and
// returns when it is closed. The empty report is what the preview starts
// from when the user is about to load a saved one.
void showPreview(QWidget* parent, const QString& caption, PreparedReport report);

} // namespace tarvok::reports
