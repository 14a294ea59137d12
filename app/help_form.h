// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QTextBrowser;

namespace tarvok::app {

// The operator's guide ships as one folder per language ("ru", "en", "uk"),
// each with an index.html, under a guide folder found at run time.

// Where guide folders are looked for, first match wins: $TARVOK_GUIDE_DIR
// when set; "guide" beside the program (the build tree); the installed data
// folder reached from the program's own folder (any prefix); the system's
// data folders (…/share/tarvok/guide).
QStringList guideFolders();

// The guide's language that the language file names with "lngHelpGuide" in
// section "Main". "ru" when the file, the key or a usable value is missing:
// only a plain tag of letters, digits, "_" and "-" names a folder.
QString guideLanguage(const QString& languageFilePath);

// The first language/index.html among folders; failing that, the first
// Russian one; "" when there is none.
QString guideFile(const QStringList& folders, const QString& language);

// The help window: the guide of the interface language in a browser with
// back, forward and contents. A top-level window of its own beside the main
// window, not one of its child windows, so that reading it leaves the open
// viewer where it is. It deletes itself when closed.
class THelpForm : public QWidget {
    Q_OBJECT
public:
    THelpForm(const QString& languageFilePath, const QStringList& folders,
              QWidget* parent = nullptr);

    // Shows the guide of the language file's language, unless it is already
    // the one shown (the page the operator is reading stays).
    void LoadLanguage(const QString& languageFilePath);

    // The guide file shown; "" while no guide was found.
    QString guideShown() const { return guide_; }
    QTextBrowser* browser() const { return browser_; }

    // The one help window of owner (the main window): made and shown when
    // there is none, otherwise brought to the front and switched to the
    // language file's guide.
    static THelpForm* open(QWidget* owner, const QString& languageFilePath);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showMissing(const QString& languageFilePath);

    QStringList folders_;
    QString guide_;
    QTextBrowser* browser_ = nullptr;
    bool closing_ = false;
};

} // namespace tarvok::app
