// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/help_form.h"

#include "platform/profile.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace tarvok::app {
namespace {

QString mainSection()
{
    return QStringLiteral("Main");
}

QString russian()
{
    return QStringLiteral("ru");
}

// Beside the viewer rather than over its left side, where its day and the
// calendar are that the guide explains: at the screen's right, nearly its
// whole height.
void placeAtRight(QWidget* window, const QWidget* owner)
{
    const QScreen* screen = owner->screen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // The width is at most 760 and at most half the area. For a 1280×1024 area this gives 640 wide
    // and 921 high.
    const int width = std::min(760, area.width() / 2);
    const int height = area.height() * 9 / 10;
    window->resize(width, height);
    // The frame is not known before the first show: a margin stands for it.
    constexpr int Frame = 12;
    // The window ends a margin short of the right edge and is centred vertically. In the example
    // the top is (1024 − 921) / 2 = 51 below the area's top.
    window->move(area.right() - width - Frame, area.top() + (area.height() - height) / 2);
}

QString indexIn(const QString& folder, const QString& language)
{
    // The folder "/opt/g" and the language "en" give "/opt/g/en/index.html".
    return QDir(folder).filePath(language + QStringLiteral("/index.html"));
}

} // namespace

QStringList guideFolders()
{
    QStringList folders;
    const QString chosen = qEnvironmentVariable("TARVOK_GUIDE_DIR");
    // An empty variable adds nothing; a set one goes first, so its guide wins over all the others.
    if (!chosen.isEmpty())
        folders << chosen;
    const QDir program(QCoreApplication::applicationDirPath());
    folders << program.filePath(QStringLiteral("guide"));
    // The relative path from the macro is joined to the program's folder and cleaned, so ".."
    // parts are resolved.
    folders << QDir::cleanPath(program.filePath(QStringLiteral(TARVOK_GUIDE_FROM_PROGRAM)));
    for (const QString& data :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        folders << QDir(data).filePath(QStringLiteral("tarvok/guide"));
    // The first copy of each duplicate is kept, so the order of the search does not change.
    folders.removeDuplicates();
    return folders;
}

QString guideLanguage(const QString& languageFilePath)
{
    // The value becomes a path component, so only a short plain tag is accepted. "en" passes; "",
    // "../x" and "a/b" fail.
    static const QRegularExpression tag(QStringLiteral("^[A-Za-z0-9_-]{1,16}$"));
    const QString value = platform::readProfileString(languageFilePath, mainSection(),
                                                      QStringLiteral("lngHelpGuide"), russian());
    return tag.match(value).hasMatch() ? value : russian();
}

QString guideFile(const QStringList& folders, const QString& language)
{
    // The asked-for language is tried in every folder before Russian is tried in any. When the
    // language is "ru", the second pass repeats the first.
    for (const QString& lang : {language, russian()})
        for (const QString& folder : folders) {
            const QString index = indexIn(folder, lang);
            if (QFileInfo(index).isFile())
                return index;
        }
    return {};
}

THelpForm::THelpForm(const QString& languageFilePath, const QStringList& folders, QWidget* parent)
    : QWidget(parent, Qt::Window), folders_(folders)
{
    setObjectName(QStringLiteral("HelpForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(760, 640);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("Browser"));
    // Links outside the guide stay unopened: the station may have no
    // browser, and the guide needs none.
    browser_->setOpenExternalLinks(false);
    column->addWidget(bar);
    column->addWidget(browser_, 1);

    // The toolbar has pictures only, so it needs no texts of its own; each
    // button's tip is its key.
    const auto addButton = [this, bar](const char16_t* name, QStyle::StandardPixmap picture,
                                       const QKeySequence& key) {
        QAction* action = bar->addAction(style()->standardIcon(picture), QString());
        action->setObjectName(QString::fromUtf16(name));
        action->setShortcut(key);
        action->setToolTip(key.toString(QKeySequence::NativeText));
        return action;
    };
    QAction* back = addButton(u"btnBack", QStyle::SP_ArrowBack, QKeySequence::Back);
    QAction* forward = addButton(u"btnForward", QStyle::SP_ArrowForward, QKeySequence::Forward);
    QAction* home =
        addButton(u"btnHome", QStyle::SP_DirHomeIcon, QKeySequence(Qt::ALT | Qt::Key_Home));
    // Both start disabled; the browser's availability signals enable them once there is history to
    // move through.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QAction::triggered, browser_, &QTextBrowser::backward);
    connect(forward, &QAction::triggered, browser_, &QTextBrowser::forward);
    connect(home, &QAction::triggered, browser_, &QTextBrowser::home);
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    bar->addSeparator();
    // Larger print for a screen read from a step away.
    QAction* larger = addButton(u"btnZoomIn", QStyle::SP_ArrowUp, QKeySequence::ZoomIn);
    QAction* smaller = addButton(u"btnZoomOut", QStyle::SP_ArrowDown, QKeySequence::ZoomOut);
    // Each step enlarges or shrinks the font by two points.
    connect(larger, &QAction::triggered, browser_, [this] { browser_->zoomIn(2); });
    connect(smaller, &QAction::triggered, browser_, [this] { browser_->zoomOut(2); });
    // Escape closes the window through an action added to the window itself, since the toolbar has
    // no close button.
    auto* close = new QAction(this);
    close->setShortcut(Qt::Key_Escape);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    // The title follows the loaded page's own title; a page without one keeps the previous title.
    connect(browser_, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = browser_->documentTitle();
        if (!title.isEmpty())
            setWindowTitle(title);
    });
    LoadLanguage(languageFilePath);
}

void THelpForm::LoadLanguage(const QString& languageFilePath)
{
    const QString guide = guideFile(folders_, guideLanguage(languageFilePath));
    if (guide.isEmpty()) {
        // guide_ is cleared so that a later successful load sets the source again, even when it is
        // the same file as before the miss.
        guide_.clear();
        showMissing(languageFilePath);
        return;
    }
    // When the same guide is asked for again, the page and the history stay as they are.
    if (guide == guide_)
        return;
    guide_ = guide;
    // Back leads no further than this guide's first page, which is also
    // where the contents button goes.
    browser_->setSource(QUrl::fromLocalFile(guide));
    browser_->clearHistory();
}

void THelpForm::showMissing(const QString& languageFilePath)
{
    // Both texts come from section "Main" of the language file, with Russian defaults when the key
    // is missing.
    const platform::ProfileFile texts(languageFilePath);
    const QString caption =
        texts.value(mainSection(), QStringLiteral("mnuSprav"), QStringLiteral("Справка"));
    const QString absent =
        texts.value(mainSection(), QStringLiteral("lngAbsent"), QStringLiteral("отсутствует"));
    setWindowTitle(caption);
    browser_->clearHistory();
    // The texts and the folder paths are HTML-escaped, so a "<" or "&" in a path shows literally.
    QString body =
        QStringLiteral("<p>%1 %2:</p><ul>").arg(caption.toHtmlEscaped(), absent.toHtmlEscaped());
    for (const QString& folder : folders_)
        body += QStringLiteral("<li>%1</li>").arg(QDir::toNativeSeparators(folder).toHtmlEscaped());
    browser_->setHtml(body + QStringLiteral("</ul>"));
}

THelpForm* THelpForm::open(QWidget* owner, const QString& languageFilePath)
{
    // Only direct children of owner are checked. A window that is already closing is passed over,
    // so a new one is made instead of reusing one that is about to be deleted.
    for (THelpForm* form : owner->findChildren<THelpForm*>(Qt::FindDirectChildrenOnly))
        if (!form->closing_) {
            form->LoadLanguage(languageFilePath);
            // Only the minimised flag is cleared; a maximised state is kept.
            form->setWindowState(form->windowState() & ~Qt::WindowMinimized);
            form->show();
            form->raise();
            form->activateWindow();
            return form;
        }
    auto* form = new THelpForm(languageFilePath, guideFolders(), owner);
    // Placed before the first show, while the frame size is still unknown.
    placeAtRight(form, owner);
    form->show();
    return form;
}

void THelpForm::closeEvent(QCloseEvent* event)
{
    // The flag marks the time between close and the deferred deletion; open() relies on it to pass
    // this window over.
    closing_ = true;
    QWidget::closeEvent(event);
}

} // namespace tarvok::app
