// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/main_form.h"

#include "alarms/alarm_evaluator.h"
#include "alarms/attention_form.h"
#include "alarms/event_strip.h"
#include "alarms/event_strip_delegate.h"
#include "alarms/jurnal_form.h"
#include "app/about_box.h"
#include "app/attention_button.h"
#include "app/closing.h"
#include "app/desk_form.h"
#include "app/help_form.h"
#include "app/language.h"
#include "app/link_port_control.h"
#include "app/opt_form.h"
#include "app/options_apply.h"
#include "app/shift_texts.h"
#include "app/status_panel.h"
#include "archive/history_form.h"
#include "dosing/protocol_form.h"
#include "dosing/rap_dlg_form.h"
#include "link/link_supervisor.h"
#include "live/live_form.h"
#include "live/plant_view.h"
#include "mimic/mnemo_form.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tasks/link_task_port.h"
#include "tasks/table_form.h"
#include "tasks/task_transfer.h"
#include "widgets/child_windows.h"
#include "widgets/colours.h"
#include "widgets/palette.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMdiArea>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace tarvok::app {
namespace {

// Height in pixels of the strip above the child area, kept fixed so the tool buttons, attention
// button and status panel never grow with the window.
constexpr int TopPanelHeight = 25;

// A language text lands on whatever kind of component carries that name.
void setCaption(QObject* target, const QString& text)
{
    // A name with no matching child gives findChild a null pointer, every cast then fails and
    // nothing happens; a component of any other kind is also left unchanged. A QToolButton counts
    // as a QAbstractButton, so tool buttons get their text too.
    if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target))
        label->setText(text);
}

// The enum's value is used directly as the index into commands_, so each Command needs a slot
// there.
std::size_t slot(Command c)
{
    return static_cast<std::size_t>(c);
}

} // namespace

// The attention opener reads attentionByte from the controller image through the lambda each time
// it asks, so dm must outlive the form. The constructor builds the panels and menus first, because
// LoadLanguage and FormCreate find their components by object name and write to btnUpDown_ and
// statPanel_.
TMainFormAlb::TMainFormAlb(TDM& dm, MessageReporter report, QWidget* parent)
    : QMainWindow(parent), dm_(dm), report_(std::move(report)),
      strip_(new alarms::EventStripModel(this)), qtTexts_(std::make_unique<QtTexts>()),
      attention_(
          std::make_unique<alarms::AttentionOpener>([&dm] { return dm.image().attentionByte; }))
{
    setObjectName(QStringLiteral("MainFormAlb"));
    // Before the poll thread can start: it is fed from the first step on.
    plant_ = new live::PlantView(this);
    resize(866, 559);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    setFont(font);
    widgets::setBackground(this, Background);
    // The built-in window name until the chosen language file is read in FormCreate.
    setWindowTitle(mainWindowCaption(MainLanguage{}.windowName));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("ClientArea"));
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The panels are made with the window as parent; adding them to the column below moves them
    // under the client area.
    buildTopPanel();
    mdi_ = new QMdiArea(client);
    mdi_->setObjectName(QStringLiteral("MdiArea"));
    mdi_->setBackground(Background);
    buildEventPanel();
    column->addWidget(topPanel_);
    // Stretch 1 gives the child area all spare height; both panels have fixed heights.
    column->addWidget(mdi_, 1);
    column->addWidget(eventPanel_);
    setCentralWidget(client);
    // After the top panel, so that commands_ already holds each command's button when the menu
    // items are added beside them.
    buildMenus();

    // Journal trouble is shown on the strip only: journalling it would fail
    // the same way. Queued, as it may be reported on the poll thread.
    connect(
        &dm_, &TDM::journalTrouble, this,
        [this](const QString& message) { putOnStrip(message, alarms::EventRed); },
        Qt::QueuedConnection);
    // A dose or archive record that could not be written is an alarm the
    // operator must see, and it is journalled when the journal can be.
    connect(&dm_, &TDM::recordingTrouble, this,
            [this](const QString& message) { AvariaMemo(message, alarms::EventRed); });
    // The end of such a failure, with what was written late, is an ordinary
    // event.
    connect(&dm_, &TDM::recordingResumed, this,
            [this](const QString& message) { AvariaMemo(message, alarms::EventBlack); });
    // Publishing to the plant's broker: its outages the same way.
    connect(&dm_, &TDM::publishingTrouble, this,
            [this](const QString& message) { AvariaMemo(message, alarms::EventRed); });
    connect(&dm_, &TDM::publishingResumed, this,
            [this](const QString& message) { AvariaMemo(message, alarms::EventBlack); });
    // Attention-button clicks reach btnAttentionClick only through this signal, which
    // buildTopPanel wires to the button.
    connect(this, &TMainFormAlb::attentionRequested, this, &TMainFormAlb::btnAttentionClick);

    // Built-in captions first, so that a creation cut short still shows them.
    LoadLanguage(QString());
    // Runs inside the constructor, so settings are read and polling has started by the time the
    // constructor returns.
    FormCreate();
}

TMainFormAlb::~TMainFormAlb() = default;

// Menus and items start with empty texts; LoadLanguage fills them by object name. Command items
// stay disabled until setChildFactory gives them a factory.
void TMainFormAlb::buildMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));

    auto* mnuComands = new QMenu(this);
    mnuComands->setObjectName(QStringLiteral("mnuComands"));
    // The last number picks the function key: 1 gives F1 and 7 gives F7; the settings item passes
    // 0 and so gets no shortcut.
    addCommandItem(mnuComands, u"mnuTabZad", Picture::TaskTable, Command::TabZad, 1);
    addCommandItem(mnuComands, u"mnuMnemo", Picture::Mimic, Command::Mnemo, 2);
    addCommandItem(mnuComands, u"mnuHistory", Picture::History, Command::History, 3);
    addCommandItem(mnuComands, u"mnuJurnal", Picture::Journal, Command::Jurnal, 4);
    addCommandItem(mnuComands, u"mnuProtocol", Picture::Protocol, Command::Protocol, 5);
    addCommandItem(mnuComands, u"mnuRaport", Picture::Report, Command::Raport, 6);
    addCommandItem(mnuComands, u"mnuLive", live::TLiveForm::icon(), Command::Live, 7);
    bar->addMenu(mnuComands);

    auto* mnuService = new QMenu(this);
    mnuService->setObjectName(QStringLiteral("mnuService"));
    // The settings dialog needs no window factory: it is always there.
    addCommandItem(mnuService, u"mnuOptions", Picture::Settings, Command::Options, 0)
        ->setEnabled(true);
    // Stays disabled unless buildLanguageMenu finds at least one language file.
    mnuLanguage_ = new QMenu(mnuService);
    mnuLanguage_->setObjectName(QStringLiteral("mnuLanguage"));
    mnuLanguage_->setEnabled(false);
    mnuService->addMenu(mnuLanguage_);
    bar->addMenu(mnuService);

    auto* mnuOut = new QMenu(this);
    mnuOut->setObjectName(QStringLiteral("mnuOut"));
    QAction* mnuExit = mnuOut->addAction(pictureIcon(Picture::Exit), QString());
    mnuExit->setObjectName(QStringLiteral("mnuExit"));
    // Exit goes through close(), so closeEvent and FormClose run just as for the title bar's close
    // button.
    connect(mnuExit, &QAction::triggered, this, &QWidget::close);
    bar->addMenu(mnuOut);

    auto* mnuHelp = new QMenu(this);
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    QAction* mnuSprav = mnuHelp->addAction(pictureIcon(Picture::Help), QString());
    mnuSprav->setObjectName(QStringLiteral("mnuSprav"));
    // The guide is a window of its own, not a child: opening it leaves the
    // viewer it explains open beside it.
    connect(mnuSprav, &QAction::triggered, this,
            [this] { THelpForm::open(this, languageFilePath()); });
    QAction* mnuAbout = mnuHelp->addAction(QString());
    mnuAbout->setObjectName(QStringLiteral("mnuAbout"));
    // The about box is modal and lives on the stack, so it is destroyed as soon as exec() returns.
    connect(mnuAbout, &QAction::triggered, this, [this] {
        TAboutBox box(this);
        box.exec();
    });
    bar->addMenu(mnuHelp);
}

QAction* TMainFormAlb::addCommandItem(QMenu* menu, const char16_t* name, Picture picture,
                                      Command command, int functionKey)
{
    return addCommandItem(menu, name, pictureIcon(picture), command, functionKey);
}

QAction* TMainFormAlb::addCommandItem(QMenu* menu, const char16_t* name, const QIcon& icon,
                                      Command command, int functionKey)
{
    // Text left empty here; the language file sets it through the object name given next.
    QAction* item = menu->addAction(icon, QString());
    item->setObjectName(QString::fromUtf16(name));
    // Qt's F-key codes are consecutive, so functionKey 3 gives Qt::Key_F1 + 2, which is F3; 0 or
    // less sets no shortcut.
    if (functionKey > 0)
        item->setShortcut(QKeySequence(Qt::Key_F1 + (functionKey - 1)));
    item->setEnabled(false);
    connect(item, &QAction::triggered, this, [this, command] { runCommand(command); });
    // setChildFactory later enables or disables this item through the slot; a second item for the
    // same command would replace the stored pointer.
    commands_[slot(command)].menuItem = item;
    return item;
}

QToolButton* TMainFormAlb::addCommandButton(const char16_t* name, Picture picture, Command command)
{
    return addCommandButton(name, pictureIcon(picture), command);
}

QToolButton* TMainFormAlb::addCommandButton(const char16_t* name, const QIcon& icon,
                                            Command command)
{
    // Needs toolBar2_ to exist, so buildTopPanel creates the toolbar before adding any command
    // button.
    auto* button = new QToolButton(toolBar2_);
    button->setObjectName(QString::fromUtf16(name));
    button->setIcon(icon);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setAutoRaise(true);
    // A fixed width of 115 keeps every command button the same size whatever the caption length in
    // the chosen language.
    button->setFixedWidth(115);
    button->setEnabled(false);
    connect(button, &QToolButton::clicked, this, [this, command] { runCommand(command); });
    toolBar2_->addWidget(button);
    commands_[slot(command)].button = button;
    return button;
}

void TMainFormAlb::buildTopPanel()
{
    topPanel_ = new QFrame(this);
    topPanel_->setObjectName(QStringLiteral("TopPanel"));
    topPanel_->setFixedHeight(TopPanelHeight);
    widgets::setBackground(topPanel_, Background);
    auto* row = new QHBoxLayout(topPanel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    toolBar2_ = new QToolBar(topPanel_);
    toolBar2_->setObjectName(QStringLiteral("ToolBar2"));
    toolBar2_->setMovable(false);
    toolBar2_->setFloatable(false);
    toolBar2_->setIconSize(QSize(PictureSize, PictureSize));
    toolBar2_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar2_->setContentsMargins(0, 0, 0, 0);
    toolBar2_->layout()->setContentsMargins(0, 0, 0, 0);
    toolBar2_->layout()->setSpacing(0);
    addCommandButton(u"btnTabZad", Picture::TaskTable, Command::TabZad);
    addCommandButton(u"btnMnemo", Picture::Mimic, Command::Mnemo);
    addCommandButton(u"btnHistory", Picture::History, Command::History);
    addCommandButton(u"btnJurnal", Picture::Journal, Command::Jurnal);
    addCommandButton(u"btnProtocol", Picture::Protocol, Command::Protocol);
    addCommandButton(u"btnRaport", Picture::Report, Command::Raport);
    addCommandButton(u"btnLive", live::TLiveForm::icon(), Command::Live);
    row->addWidget(toolBar2_);

    btnAttention_ = new AttentionButton(topPanel_);
    connect(btnAttention_, &AttentionButton::clicked, this, &TMainFormAlb::attentionRequested);
    row->addWidget(btnAttention_);
    // The stretch pushes the status panel to the right edge of the top panel.
    row->addStretch(1);

    statPanel_ = new StatusPanel(topPanel_);
    row->addWidget(statPanel_);
}

void TMainFormAlb::buildEventPanel()
{
    eventPanel_ = new QFrame(this);
    eventPanel_->setObjectName(QStringLiteral("EventPanel"));
    // eventPanelExpanded compares the panel's maximum height with EventPanelCollapsed, so the
    // panel's height must only be changed with setFixedHeight to one of the two constants.
    eventPanel_->setFixedHeight(EventPanelCollapsed);
    widgets::setBackground(eventPanel_, Background);
    auto* row = new QHBoxLayout(eventPanel_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    stopPanel_ = new QLabel(eventPanel_);
    stopPanel_->setObjectName(QStringLiteral("StopPanel"));
    stopPanel_->setFixedWidth(98);
    stopPanel_->setAlignment(Qt::AlignCenter);
    stopPanel_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    QFont stopFont = stopPanel_->font();
    stopFont.setPointSize(10);
    stopFont.setBold(true);
    stopPanel_->setFont(stopFont);
    // Paints the panel in its normal, not-stopped colour before the first poll step decides.
    setStopped(false);
    row->addWidget(stopPanel_);

    lstAvaria_ = new QListView(eventPanel_);
    lstAvaria_->setObjectName(QStringLiteral("lstAvaria"));
    lstAvaria_->setModel(strip_);
    // The delegate is parented to the list, so it is destroyed with it.
    lstAvaria_->setItemDelegate(new alarms::EventStripDelegate(lstAvaria_));
    lstAvaria_->setFont(alarms::EventStripDelegate::lineFont());
    lstAvaria_->setUniformItemSizes(true);
    lstAvaria_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lstAvaria_->setSelectionMode(QAbstractItemView::SingleSelection);
    lstAvaria_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QPalette listPal = lstAvaria_->palette();
    listPal.setColor(QPalette::Base, Qt::white);
    lstAvaria_->setPalette(listPal);
    row->addWidget(lstAvaria_, 1);

    toolBar1_ = new QToolBar(eventPanel_);
    toolBar1_->setObjectName(QStringLiteral("ToolBar1"));
    toolBar1_->setMovable(false);
    toolBar1_->setFloatable(false);
    toolBar1_->setIconSize(QSize(PictureSize, PictureSize));
    toolBar1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolBar1_->layout()->setContentsMargins(0, 0, 0, 0);
    // Fixed size keeps the list, with stretch 1, taking all the width the stop panel and buttons
    // leave.
    toolBar1_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    btnClear_ = new QToolButton(toolBar1_);
    btnClear_->setObjectName(QStringLiteral("btnClear"));
    btnClear_->setIcon(pictureIcon(Picture::Clear));
    btnClear_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnClear_->setAutoRaise(true);
    connect(btnClear_, &QToolButton::clicked, this, &TMainFormAlb::btnClearClick);
    toolBar1_->addWidget(btnClear_);
    btnUpDown_ = new QToolButton(toolBar1_);
    btnUpDown_->setObjectName(QStringLiteral("btnUpDown"));
    btnUpDown_->setIcon(pictureIcon(Picture::Expand));
    btnUpDown_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnUpDown_->setAutoRaise(true);
    connect(btnUpDown_, &QToolButton::clicked, this, &TMainFormAlb::btnUpDownClick);
    toolBar1_->addWidget(btnUpDown_);
    row->addWidget(toolBar1_, 0, Qt::AlignTop);
}

// Uses the reporter main() supplied, which during a stop writes to standard error and the journal
// instead of showing a box; with none given, a message box is shown.
void TMainFormAlb::report(const QString& message)
{
    if (report_)
        report_(message);
    else
        QMessageBox::critical(this, windowTitle(), message);
}

// Order matters here: settings first, then the program directory, then the language menu and
// language, since both read settings().Language and ProgramDir(); the port is opened only after
// the texts it reports with are loaded.
void TMainFormAlb::FormCreate()
{
    // A bad number is reported and takes its default; the creation goes on
    // so that the workstation still gets its link, journal and start event.
    readSettings(dm_.settingsFile(), dm_.settings(), [this](const QString& m) { report(m); });
    // The language files and the daily files are looked up under this directory.
    dm_.setProgramDir(platform::currentDirectory());
    // Must come before the setStatus and showPicture calls below.
    statPanel_->createStatusBitmap();
    buildLanguageMenu();
    // An empty Language joins to the directory itself, which loadMainLanguage treats like a
    // missing file, so the built-in texts stay.
    LoadLanguage(platform::joinPath(dm_.ProgramDir(), dm_.settings().Language));
    dm_.startPublishing();

    const MainTexts& texts = dm_.texts();
    // Without a controller link there is no port: say so as a failed open
    // would, in red, so that the operator does not wait for data.
    const QString portMessage =
        dm_.Initial(dm_.settings().ComPort.load(), dm_.settings().ComSpeed.load());
    const bool portOpen = dm_.PortOpen();
    // The run flags are reset before the thread exists rather than just after
    // it: with a DelayTime of 0 its first exchange starts at once.
    dm_.resetRunState();
    // The poll thread's first step comes one DelayTime later and its
    // follow-up runs on this thread, so the steps below finish before it.
    if (dm_.link.startPolling)
        dm_.link.startPolling(
            this, [this](bool open, int exchangeError) { PollStepFollowUp(open, exchangeError); });
    statPanel_->setStatus(portMessage, portOpen ? StatusPanel::NormalText : QColor(Qt::red));
    // Shows the unplugged picture until the supervisor's first view after a poll step says
    // otherwise.
    statPanel_->showPicture(Picture::PlugDisconnected);
    // The start event is black, so it is journalled at level 0.
    AvariaMemo(texts.lngPuskPrg, alarms::EventBlack);
}

// runClosing returns a message when a step refuses, for instance when the settings cannot be
// written; it is reported and the close is cancelled, so the window stays open with its link.
bool TMainFormAlb::FormClose()
{
    ClosingSteps steps;
    steps.journalExit = [this] { dm_.Jurnal(dm_.texts().lngExitPrg, 2); };
    steps.saveSettings = [this] { return writeSettings(dm_.settingsFile(), dm_.settings()); };
    steps.stopPollThread = dm_.link.stopPolling;
    steps.closePort = dm_.link.closePort;
    steps.releaseStatusBitmap = [this] { statPanel_->releaseStatusBitmap(); };
    // The refusal is reported through report(), so during a stop it reaches standard error and the
    // journal rather than a box.
    if (const auto refused = runClosing(steps)) {
        report(*refused);
        return false;
    }
    // After the poll thread's last step and the exit entry, so both go out.
    dm_.stopPublishing();
    return true;
}

// closed_ lets a later close be accepted without running FormClose a second time, once the link
// has already been shut down.
void TMainFormAlb::closeEvent(QCloseEvent* event)
{
    if (closed_) {
        event->accept();
    } else if (FormClose()) {
        closed_ = true;
        event->accept();
        // main() connects this signal to quitting the application, queued, so the quit comes after
        // this event has been handled.
        emit closed();
    } else {
        event->ignore();
    }
}

void TMainFormAlb::buildLanguageMenu()
{
    // The settings file itself is excluded by languageFileNames, so it never shows as a language.
    const QStringList files = languageFileNames(dm_.ProgramDir(), dm_.settingsFile());
    int number = 0;
    for (const QString& file : files) {
        // The caption shows the name as it is ("&" is no accelerator); the
        // name itself is kept in the item's data, not read back from it.
        QAction* item = mnuLanguage_->addAction(QString(file).replace(u'&', QStringLiteral("&&")));
        item->setData(file);
        // Items are numbered from 1 in menu order: mnuLang1, mnuLang2 and so on.
        item->setObjectName(QStringLiteral("mnuLang%1").arg(++number));
        item->setCheckable(true);
        // An exact, case-sensitive match; when no file matches, no item is checked and
        // checkedLanguage_ stays null, so any item's click loads its file.
        if (file == dm_.settings().Language) {
            item->setChecked(true);
            checkedLanguage_ = item;
        }
        connect(item, &QAction::triggered, this, [this, item] { mnuLangClick(item); });
        languageItems_.push_back(item);
    }
    // Disabled when no language file was found.
    mnuLanguage_->setEnabled(!languageItems_.empty());
}

// Can run more than once; each call reapplies every caption and replaces the texts held by dm_ and
// the language of Qt's own texts.
void TMainFormAlb::LoadLanguage(const QString& path)
{
    const MainLanguage lang = loadMainLanguage(path);
    setWindowTitle(mainWindowCaption(lang.windowName));
    for (const auto& [name, text] : lang.captions)
        setCaption(findChild<QObject*>(name), text);
    dm_.setTexts(lang.texts);
    // Always the expand text, whatever the panel's state; mnuLangClick corrects it afterwards for
    // an expanded panel.
    btnUpDown_->setText(lang.texts.lngRazvernut);
    qtTexts_->use(lang.qtLanguage);
}

// Switching language closes the open child first, then stores the new file name in the settings,
// updates the checks and reloads the captions.
void TMainFormAlb::mnuLangClick(QAction* item)
{
    // A checkable action has already flipped its own mark when this runs.
    if (item == checkedLanguage_) {
        // Clicking the checked item has just unchecked it, so its mark is put back and nothing is
        // reloaded.
        item->setChecked(true);
        return;
    }
    closeChildren();
    dm_.settings().Language = item->data().toString();
    for (QAction* other : languageItems_)
        other->setChecked(false);
    item->setChecked(true);
    checkedLanguage_ = item;
    LoadLanguage(platform::joinPath(dm_.ProgramDir(), dm_.settings().Language));
    // The strip is emptied; its lines are not retranslated.
    strip_->clear();
    // Put right after LoadLanguage, which always sets the expand text.
    btnUpDown_->setText(eventPanelExpanded() ? dm_.texts().lngSvernut : dm_.texts().lngRazvernut);
}

// addLine returns the index of the new line; it is made current and the view scrolled to the top,
// so the newest line is what the operator sees.
void TMainFormAlb::putOnStrip(const QString& text, QRgb colour)
{
    const QModelIndex top = strip_->addLine(
        alarms::eventLineText(platform::systemClock().now(), text), alarms::isRedEvent(colour));
    lstAvaria_->selectionModel()->setCurrentIndex(top, QItemSelectionModel::ClearAndSelect);
    lstAvaria_->scrollToTop();
}

// Red events are journalled at level 1 and all others at 0, as isRedEvent decides from the colour.
void TMainFormAlb::AvariaMemo(const QString& text, QRgb colour)
{
    putOnStrip(text, colour);
    dm_.Jurnal(text, alarms::isRedEvent(colour) ? 1 : 0);
}

void TMainFormAlb::btnClearClick()
{
    strip_->clear();
}

bool TMainFormAlb::eventPanelExpanded() const
{
    // The panel's fixed height, not its current geometry: the window may not
    // have been laid out yet.
    return eventPanel_->maximumHeight() != EventPanelCollapsed;
}

// Switches between the two fixed heights and swaps icon and text to match; the texts come from the
// language now loaded.
void TMainFormAlb::btnUpDownClick()
{
    const MainTexts& texts = dm_.texts();
    if (!eventPanelExpanded()) {
        eventPanel_->setFixedHeight(EventPanelExpanded);
        btnUpDown_->setIcon(pictureIcon(Picture::Collapse));
        btnUpDown_->setText(texts.lngSvernut);
    } else {
        eventPanel_->setFixedHeight(EventPanelCollapsed);
        btnUpDown_->setIcon(pictureIcon(Picture::Expand));
        btnUpDown_->setText(texts.lngRazvernut);
    }
}

// The stopped flag is kept, and the panel turns red while the plant is stopped.
void TMainFormAlb::setStopped(bool stopped)
{
    stopped_ = stopped;
    QPalette pal = stopPanel_->palette();
    pal.setColor(QPalette::Window, stopped ? QColor(Qt::red) : StatusPanel::Background);
    pal.setColor(QPalette::WindowText, Qt::white);
    stopPanel_->setPalette(pal);
    // Without automatic fill a QLabel does not paint its palette's Window colour.
    stopPanel_->setAutoFillBackground(true);
}

// An empty factory disables both the command's menu item and its button; a non-empty one enables
// both.
void TMainFormAlb::setChildFactory(Command command, ChildFactory factory)
{
    CommandSlot& s = commands_[slot(command)];
    s.factory = std::move(factory);
    const bool enabled = static_cast<bool>(s.factory);
    if (s.menuItem)
        s.menuItem->setEnabled(enabled);
    if (s.button)
        s.button->setEnabled(enabled);
}

bool TMainFormAlb::hasChildFactory(Command command) const
{
    return static_cast<bool>(commands_[slot(command)].factory);
}

// Does nothing without a factory or when an open child refuses to close. A factory's QDialog is
// run modally and deleted when exec() returns; any other widget opens as a child window; null, as
// the report command gives, opens nothing.
void TMainFormAlb::runCommand(Command command)
{
    // The settings dialog is no viewer: it leaves the open child alone.
    if (command == Command::Options) {
        mnuOptionsClick();
        return;
    }
    const CommandSlot& s = commands_[slot(command)];
    if (!s.factory)
        return;
    if (!closeChildren())
        return;
    QWidget* made = s.factory();
    if (auto* dialog = qobject_cast<QDialog*>(made)) {
        std::unique_ptr<QDialog> owned(dialog);
        dialog->exec();
        return;
    }
    if (made)
        openChild([made] { return made; });
}

QWidget* TMainFormAlb::openChild(const ChildFactory& factory)
{
    return widgets::openChildWindow(*mdi_, factory);
}

bool TMainFormAlb::closeChildren()
{
    return widgets::closeChildWindows(*mdi_);
}

QString TMainFormAlb::languageFilePath() const
{
    return platform::joinPath(dm_.ProgramDir(), dm_.settings().Language);
}

// evaluateAlarms compares the current alarm bytes with the previous ones, taking the first-pass
// flag from the run state; each event it reports goes to the strip and the journal, red or black
// as it says.
void TMainFormAlb::VerifyAlarms()
{
    link::ControllerImage& image = dm_.image();
    alarms::evaluateAlarms(image.alarmBytes, image.previousAlarmBytes,
                           dm_.runState().alarmFirstPass, [this](const alarms::AlarmEvent& event) {
                               AvariaMemo(event.text,
                                          event.red ? alarms::EventRed : alarms::EventBlack);
                           });
}

// Runs on this thread after each poll step. Alarms, dosing, archive and the stop panel are handled
// only after a good read (port open and exchange Ok); the supervisor, publishing and the live view
// are given every step.
void TMainFormAlb::PollStepFollowUp(bool portOpen, int exchangeError)
{
    const bool goodRead = portOpen && exchangeError == link::ExchangeOk;
    if (goodRead) {
        VerifyAlarms();
        dm_.CompleteDoza();
        dm_.Arhive();
        setStopped(link::plantStopped(dm_.image()));
    }
    const link::LinkView view = dm_.supervisor().step(portOpen, exchangeError);
    dm_.publishPollStep(goodRead);
    const MainTexts& texts = dm_.texts();
    // Status text, colour and plug picture are redrawn only when the supervisor reports a change,
    // so they are not repainted every step.
    if (view.statusChanged) {
        statPanel_->setStatus(
            view.text == link::LinkView::Text::Good ? texts.lngSviazGood : texts.lngSviazBad,
            QColor::fromRgb(view.text == link::LinkView::Text::Good ? colours::StatusText
                                                                    : colours::Red));
        statPanel_->showPicture(view.plug == link::LinkView::Plug::Connected
                                    ? Picture::PlugConnected
                                    : Picture::PlugDisconnected);
    }
    // The supervisor marks a change of link state as an event, so each loss or recovery is put on
    // the strip and journalled.
    if (view.event == link::LinkView::Event::LinkBad)
        AvariaMemo(texts.lngSviazBad, colours::Red);
    else if (view.event == link::LinkView::Event::LinkGood)
        AvariaMemo(texts.lngSviazGood, colours::Blue);
    // The live view learns of every step, its window open or not, so that
    // it knows since when each alarm is set.
    plant_->step(goodRead ? &dm_.image() : nullptr, dm_.supervisor().LinkState(),
                 platform::systemClock().now());
}

void TMainFormAlb::mnuOptionsClick()
{
    // Reopens the port only when the dialog reports true.
    if (runOptionsDialog(this, dm_.settings(), languageFilePath()))
        reopenPort();
}

void TMainFormAlb::reopenPort()
{
    link::ControllerLink* serial = dm_.controllerLink();
    link::TComThread* thread = dm_.pollThread();
    // With no link or no poll thread the status shows the COM error text followed by " -1", and
    // nothing is reopened.
    if (!serial || !thread) {
        statPanel_->setStatus(dm_.texts().lngCOMError + QStringLiteral(" -1"), Qt::red);
        return;
    }
    // Made once and reused; its text callbacks read dm_'s texts at each opening.
    if (!portControl_)
        portControl_ = std::make_unique<LinkPortControl>(
            *serial, *thread, [this] { return dm_.texts().lngCOMOpen; },
            [this] { return dm_.texts().lngCOMError; });
    // A reopen still waiting when the program closes is dropped: the port
    // is closed for good then.
    const Scheduler unlessClosed = [this](int ms, std::function<void()> then) {
        QTimer::singleShot(ms, this, [this, then = std::move(then)] {
            if (!closed_)
                then();
        });
    };
    // The finished reopening shows its message in the reopen colour when the port opened and in
    // red when it did not.
    reopenPortLater(
        *portControl_, dm_.settings(), unlessClosed, [this](const PortControl::Opened& opened) {
            statPanel_->setStatus(opened.message,
                                  opened.ok ? QColor::fromRgb(colours::StatusTextAfterReopen)
                                            : QColor(Qt::red));
        });
}

void TMainFormAlb::btnAttentionClick()
{
    attention_->open(languageFilePath(), this);
}

// Builds the task port and transfer at the first call and reuses them; returns null, and builds
// nothing, while there is no link or poll thread.
tasks::TaskTransfer* TMainFormAlb::taskTransfer()
{
    link::ControllerLink* serial = dm_.controllerLink();
    link::TComThread* thread = dm_.pollThread();
    if (!serial || !thread)
        return nullptr;
    if (!taskTransfer_) {
        taskPort_ = std::make_unique<tasks::LinkTaskPort>(*serial, *thread);
        taskTransfer_ = std::make_unique<tasks::TaskTransfer>(*taskPort_, dm_.image().taskSnapshot,
                                                              tasks::waitProcessingEvents);
    }
    return taskTransfer_.get();
}

// The factories read languageFilePath() and the texts when the command runs, so a window opened
// after a language switch uses the new language. Mnemo always gets a factory; the task table only
// when a link exists.
void TMainFormAlb::registerWorkstationWindows()
{
    setChildFactory(Command::Mnemo, [this] { return new mimic::TMnemoForm(languageFilePath()); });
    if (taskTransfer())
        setChildFactory(Command::TabZad, [this]() -> QWidget* {
            return new tasks::TTableForm(languageFilePath(), *taskTransfer());
        });
    setChildFactory(Command::Jurnal, [this]() -> QWidget* {
        const MainTexts& t = dm().texts();
        return new alarms::TJurnalForm(languageFilePath(), dm().ProgramDir(),
                                       {t.lngAbsent, t.lngError, t.lngPreview});
    });
    setChildFactory(Command::History, [this]() -> QWidget* {
        const MainTexts& t = dm().texts();
        return new archive::THistoryForm(
            languageFilePath(), dm().ProgramDir(),
            {t.lngAbsent, t.lngError, t.lngPrintError, t.lngCausePrinter, t.causes()},
            [](const QString& text) -> std::unique_ptr<QWidget> {
                // The desk form is shown and painted at once and handed to the history form, which
                // owns it from then on.
                auto desk = std::make_unique<TDeskForm>();
                desk->setCaption(text);
                desk->showAndPaint();
                return desk;
            });
    });
    setChildFactory(Command::Protocol, [this]() -> QWidget* {
        const MainTexts& t = dm().texts();
        return new dosing::TProtocolForm(languageFilePath(), dm().ProgramDir(),
                                         {t.lngAbsent, t.lngError, t.lngPreview},
                                         dm().timeWindow());
    });
    setChildFactory(Command::Live, [this]() -> QWidget* {
        return new live::TLiveForm(languageFilePath(), *plant_, dm().ProgramDir());
    });
    // The report is no child window: the command runs it to the end.
    setChildFactory(Command::Raport, [this]() -> QWidget* {
        // Returns null, so runCommand has no child window to open.
        btnRaportClick();
        return nullptr;
    });
}

void TMainFormAlb::btnRaportClick()
{
    // Stops if an open child refuses to close.
    if (!closeChildren())
        return;
    const MainTexts& t = dm_.texts();
    dosing::RaportTexts texts;
    // The shift names come from the loaded texts, so the report follows the current language.
    texts.shift = shiftTexts(t);
    texts.lngError = t.lngError;
    texts.lngPreview = t.lngPreview;
    dosing::runRaportCommand(this, languageFilePath(), dm_.ProgramDir(), texts, dm_.timeWindow());
}

} // namespace tarvok::app
