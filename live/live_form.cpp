// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "live/live_form.h"

#include "alarms/event_strip.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "tasks/material_legend.h"
#include "widgets/child_windows.h"
#include "widgets/colours.h"
#include "widgets/palette.h"
#include "widgets/title_bar.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace tarvok::live {

namespace {

// Ground of each doser panel, behind its captions, values and bar.
const QColor PanelGround(0xE8, 0xFF, 0xE8);
// Ground of each doser panel's title strip, which carries white bold text.
const QColor HeaderGround(0x3E, 0x61, 0xDB);
// What is no longer live: the last values read, in grey.
const QColor StaleText(0x80, 0x80, 0x80);
// Ground of the stop indicator while the plant is stopped but the values are stale; it takes the
// place of the live red.
const QColor StaleStop(0xC8, 0x96, 0x96);
// Bar fill while the weight is at or under its setpoint and the values are live.
const QColor BarFill(0x00, 0x80, 0x00);
// Bar fill, always full width, once the weight is over its setpoint.
const QColor BarOver(0xFF, 0x00, 0x00);
// Bar fill while stale; it wins over both live colours, so an over bar turns grey too.
const QColor BarStale(0xA0, 0xA0, 0xA0);
// Shown in every value field until a first good poll has been made.
const QString NoValue = QStringLiteral("—");

// Builds a bold, right-aligned value label; its text comes later from the show methods.
QLabel* valueLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Room for "-32768" whatever the value, so that a new value never moves
    // the panel's other labels.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("-000000")));
    return label;
}

// Builds a caption label with only its object name; LoadLanguage gives it its text.
QLabel* captionLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

} // namespace

WeightBar::WeightBar(QWidget* parent) : QWidget(parent)
{
    // paintEvent fills the whole rect white before anything else, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(12);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize WeightBar::sizeHint() const
{
    return {120, 12};
}

// Turns weight and setpoint into a fill in thousandths. Weight 450 at setpoint 600 gives
// 450*1000/600 = 750; weight 700 at 600 is over and gives 1000 in red. With setpoint 0, any
// positive weight is over and weight 0 gives an empty bar. A negative weight under a positive
// setpoint fills nothing.
void WeightBar::setLevel(int weight, int setpoint)
{
    // Without a setpoint there is nothing to fill against; a weight beyond
    // it fills the bar in red.
    const bool over = setpoint > 0 ? weight > setpoint : weight > 0;
    int permille = 0;
    if (over)
        permille = 1000;
    else if (setpoint > 0 && weight > 0)
        permille = static_cast<int>(static_cast<long long>(weight) * 1000 / setpoint);
    // Nothing changed: no repaint at all.
    if (permille == permille_ && over == over_)
        return;
    // The old pixel width is taken before the fields change, to compare with the new one below.
    const int oldWidth = permille_ * (width() - 2) / 1000;
    const bool wasOver = over_;
    permille_ = permille;
    over_ = over;
    // Repaints only when the drawn width or the colour changes. At width 122 the inside is 120
    // pixels: 750 and 751 both give 90 pixels, so that step paints nothing.
    if (oldWidth != permille_ * (width() - 2) / 1000 || wasOver != over_)
        update();
}

void WeightBar::setStale(bool stale)
{
    // Only a change of stale state needs a repaint.
    if (stale == stale_)
        return;
    stale_ = stale;
    update();
}

void WeightBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The frame rect is one pixel smaller because drawRect with a one-pixel pen covers one pixel
    // more on the right and bottom.
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), Qt::white);
    // The fill stays inside the one-pixel frame: it starts at 1,1 and is at most width-2 wide.
    const int filled = permille_ * (width() - 2) / 1000;
    if (filled > 0)
        p.fillRect(QRect(1, 1, filled, height() - 2),
                   stale_ ? BarStale : (over_ ? BarOver : BarFill));
    p.setPen(QColor(0x80, 0x80, 0x80));
    p.drawRect(frame);
}

// Reads every live-window text from the "Live" section of the language file. Each key's fallback
// is the field's own default in LiveTexts, so a key missing from the file keeps that default.
LiveTexts loadLiveTexts(const QString& path)
{
    const platform::ProfileFile file(path);
    const QString section = QStringLiteral("Live");
    LiveTexts t;
    // Pairs each file key with the LiveTexts field it fills, through a pointer to member, so one
    // loop reads them all.
    const struct {
        const char16_t* key;
        QString LiveTexts::*text;
    } keys[] = {
        {u"LiveForm", &LiveTexts::LiveForm},       {u"labName", &LiveTexts::labName},
        {u"btnClose", &LiveTexts::btnClose},       {u"lngDoser", &LiveTexts::lngDoser},
        {u"labZad", &LiveTexts::labZad},           {u"labKor", &LiveTexts::labKor},
        {u"labVes", &LiveTexts::labVes},           {u"labDose", &LiveTexts::labDose},
        {u"lngDose", &LiveTexts::lngDose},         {u"lngNoDose", &LiveTexts::lngNoDose},
        {u"labMode", &LiveTexts::labMode},         {u"lngAuto", &LiveTexts::lngAuto},
        {u"lngHand", &LiveTexts::lngHand},         {u"labStop", &LiveTexts::labStop},
        {u"lngStopped", &LiveTexts::lngStopped},   {u"lngRunning", &LiveTexts::lngRunning},
        {u"labLink", &LiveTexts::labLink},         {u"lngLinkGood", &LiveTexts::lngLinkGood},
        {u"lngLinkLost", &LiveTexts::lngLinkLost}, {u"lngLinkUnknown", &LiveTexts::lngLinkUnknown},
        {u"labLastPoll", &LiveTexts::labLastPoll}, {u"lngNoPoll", &LiveTexts::lngNoPoll},
        {u"grpAlarms", &LiveTexts::grpAlarms},     {u"lngBeforeStart", &LiveTexts::lngBeforeStart},
    };
    for (const auto& k : keys)
        t.*k.text = file.value(section, QString::fromUtf16(k.key), t.*k.text);
    return t;
}

TLiveForm::TLiveForm(const QString& languageFilePath, PlantView& plant, const QString& programDir,
                     QWidget* parent)
    : QWidget(parent), plant_(plant)
{
    setObjectName(QStringLiteral("LiveForm"));
    // The window deletes itself once closed.
    setAttribute(Qt::WA_DeleteOnClose);
    widgets::setBackground(this, palette().color(QPalette::Button));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const widgets::TitleBar topBar = widgets::makeTitleBar(this);
    labName_ = topBar.title;
    btnClose_ = topBar.close;
    outer->addWidget(topBar.bar);

    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("panClient"));
    // The content's palette as it is before any greying; applyStale starts from this copy each
    // time, so going back to live restores it exactly.
    livePalette_ = content_->palette();
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(8, 4, 8, 8);
    column->setSpacing(8);
    column->addWidget(buildStatusRow(content_));

    auto* doserArea = new QWidget(content_);
    doserArea->setObjectName(QStringLiteral("panDosers"));
    auto* grid = new QGridLayout(doserArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(8);
    // Dosers are laid out three to a row: doser 4 goes to row 1, column 0, and doser 5 to row 1,
    // column 1.
    for (int doser = 1; doser <= DoserCount; ++doser) {
        buildDoserPanel(doser, doserArea);
        grid->addWidget(dosers_[doser - 1].panel, (doser - 1) / 3, (doser - 1) % 3);
    }
    column->addWidget(doserArea);

    grpAlarms_ = new QGroupBox(content_);
    grpAlarms_->setObjectName(QStringLiteral("grpAlarms"));
    auto* alarmBox = new QVBoxLayout(grpAlarms_);
    lstAlarms_ = new QListWidget(grpAlarms_);
    lstAlarms_->setObjectName(QStringLiteral("lstAlarms"));
    lstAlarms_->setSelectionMode(QAbstractItemView::NoSelection);
    lstAlarms_->setFocusPolicy(Qt::NoFocus);
    lstAlarms_->setUniformItemSizes(true);
    QFont alarmFont = lstAlarms_->font();
    alarmFont.setBold(true);
    lstAlarms_->setFont(alarmFont);
    alarmBox->addWidget(lstAlarms_);
    column->addWidget(grpAlarms_, 1);
    outer->addWidget(content_, 1);

    connect(btnClose_, &QPushButton::clicked, this, &TLiveForm::btnCloseClick);

    // Runs only after every label and panel exists, since it sets their texts. It also runs before
    // applyStale and showPlant, which read texts_.
    LoadLanguage(languageFilePath);
    // The day's records are read for today's date before the first showing, so that it can draw
    // from them.
    plant_.readDayRecordsIfNeeded(programDir, platform::systemClock().now().date());
    connect(&plant_, &PlantView::changed, this, &TLiveForm::showPlant);
    // Any link state but Good starts the window stale.
    stale_ = plant_.link() != LinkShown::Good;
    applyStale();
    // Draws every part once; later calls come from the view's changed signal and redraw only what
    // changed.
    showPlant(Changes::all());
}

QWidget* TLiveForm::buildStatusRow(QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("panStatus"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // Adds a caption, then a bold value label, then 18 pixels of space to the status row.
    const auto pair = [&](QLabel*& caption, const char16_t* captionName, QLabel*& value,
                          const char16_t* valueName) {
        caption = captionLabel(QString::fromUtf16(captionName), row);
        value = new QLabel(row);
        value->setObjectName(QString::fromUtf16(valueName));
        QFont font = value->font();
        font.setBold(true);
        value->setFont(font);
        layout->addWidget(caption);
        layout->addWidget(value);
        layout->addSpacing(18);
    };
    pair(labMode_, u"labMode", mode_, u"valMode");
    pair(labStop_, u"labStop", stop_, u"valStop");
    // The stop as the main window's indicator shows it: white on red while
    // stopped, on the panels' ground otherwise.
    stop_->setAlignment(Qt::AlignCenter);
    stop_->setFixedWidth(98);
    stop_->setFrameStyle(QFrame::Panel | QFrame::Raised);
    // Without auto-fill the Window colour that showStop sets would not be painted.
    stop_->setAutoFillBackground(true);
    pair(labLink_, u"labLink", link_, u"valLink");
    pair(labLastPoll_, u"labLastPoll", lastPoll_, u"valLastPoll");
    layout->addStretch(1);
    return row;
}

void TLiveForm::buildDoserPanel(int doser, QWidget* parent)
{
    DoserPanel& d = dosers_[doser - 1];
    const QString n = QString::number(doser);
    d.panel = new QFrame(parent);
    d.panel->setObjectName(QStringLiteral("panDoser") + n);
    d.panel->setFrameShape(QFrame::Panel);
    d.panel->setFrameShadow(QFrame::Raised);
    widgets::setBackground(d.panel, PanelGround);

    auto* grid = new QGridLayout(d.panel);
    grid->setContentsMargins(2, 2, 6, 6);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);

    d.title = new QLabel(d.panel);
    d.title->setObjectName(QStringLiteral("labDoser") + n);
    widgets::setBackground(d.title, HeaderGround);
    widgets::setPaletteColour(d.title, {QPalette::WindowText}, Qt::white);
    QFont bold = d.title->font();
    bold.setBold(true);
    d.title->setFont(bold);
    d.title->setAlignment(Qt::AlignCenter);
    d.title->setFixedHeight(20);
    // Title on row 0 across all three columns; column 0 stays empty as a 4-pixel margin, and
    // captions and values sit in columns 1 and 2.
    grid->addWidget(d.title, 0, 0, 1, 3);

    d.labZad = captionLabel(QStringLiteral("labZad") + n, d.panel);
    d.zad = valueLabel(QStringLiteral("valZad") + n, d.panel);
    d.labKor = captionLabel(QStringLiteral("labKor") + n, d.panel);
    d.kor = valueLabel(QStringLiteral("valKor") + n, d.panel);
    d.labVes = captionLabel(QStringLiteral("labVes") + n, d.panel);
    d.ves = valueLabel(QStringLiteral("valVes") + n, d.panel);
    d.bar = new WeightBar(d.panel);
    d.bar->setObjectName(QStringLiteral("barVes") + n);
    grid->addWidget(d.labZad, 1, 1);
    grid->addWidget(d.zad, 1, 2);
    grid->addWidget(d.labKor, 2, 1);
    grid->addWidget(d.kor, 2, 2);
    grid->addWidget(d.labVes, 3, 1);
    grid->addWidget(d.ves, 3, 2);
    // The bar spans the caption and value columns, under the weight.
    grid->addWidget(d.bar, 4, 1, 1, 2);

    d.labDose = captionLabel(QStringLiteral("labDose") + n, d.panel);
    d.dose = new QLabel(d.panel);
    d.dose->setObjectName(QStringLiteral("valDose") + n);
    d.dose->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->addWidget(d.labDose, 5, 1);
    grid->addWidget(d.dose, 5, 2);

    d.swatch = new QFrame(d.panel);
    d.swatch->setObjectName(QStringLiteral("shpMat") + n);
    d.swatch->setFixedSize(16, 16);
    d.swatch->setFrameShape(QFrame::Box);
    d.swatch->setAutoFillBackground(true);
    d.material = new QLabel(d.panel);
    d.material->setObjectName(QStringLiteral("valMat") + n);
    d.material->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The swatch keeps its column whether shown or not.
    QSizePolicy keep = d.swatch->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    d.swatch->setSizePolicy(keep);
    grid->addWidget(d.swatch, 6, 1, Qt::AlignLeft);
    grid->addWidget(d.material, 6, 2);
    grid->setColumnMinimumWidth(0, 4);
    grid->setColumnStretch(1, 1);
}

void TLiveForm::LoadLanguage(const QString& languageFilePath)
{
    texts_ = loadLiveTexts(languageFilePath);
    const platform::ProfileFile file(languageFilePath);
    // Material names default to the legend's built-in text for codes 0 up to MaterialCodeCount-1;
    // the language file may replace each of them.
    for (int code = 0; code < tasks::MaterialCodeCount; ++code)
        materialNames_[code] =
            file.value(tasks::materialLegendSection(), tasks::materialLegendKey(code),
                       QString::fromUtf16(tasks::materialLegend[code].text));

    setWindowTitle(texts_.LiveForm);
    labName_->setText(texts_.labName);
    btnClose_->setText(texts_.btnClose);
    labMode_->setText(texts_.labMode);
    labStop_->setText(texts_.labStop);
    labLink_->setText(texts_.labLink);
    labLastPoll_->setText(texts_.labLastPoll);
    grpAlarms_->setTitle(texts_.grpAlarms);
    for (int doser = 1; doser <= DoserCount; ++doser) {
        DoserPanel& d = dosers_[doser - 1];
        // The doser number fills the lowest-numbered placeholder in lngDoser.
        d.title->setText(texts_.lngDoser.arg(doser));
        d.labZad->setText(texts_.labZad);
        d.labKor->setText(texts_.labKor);
        d.labVes->setText(texts_.labVes);
        d.labDose->setText(texts_.labDose);
    }
}

QString TLiveForm::materialName(int code) const
{
    // A code the legend does not know is shown as it came.
    return code < tasks::MaterialCodeCount ? materialNames_[code] : QString::number(code);
}

void TLiveForm::showPlant(const Changes& changes)
{
    // The link is handled first, so stale_ is already current when the other parts below draw with
    // it.
    if (changes.link) {
        const bool stale = plant_.link() != LinkShown::Good;
        // applyStale runs only on a change, since it rebuilds the palette, the stop indicator and
        // the alarm list.
        if (stale != stale_) {
            stale_ = stale;
            applyStale();
        }
        showLink();
    }
    for (int i = 0; i < DoserCount; ++i) {
        // values and doses are bit masks, with bit i for doser i+1: a mask of 0b101 redraws dosers
        // 1 and 3.
        if (changes.values & (1u << i))
            showDoser(i + 1);
        if (changes.doses & (1u << i))
            showDose(i + 1);
    }
    if (changes.mode)
        showMode();
    if (changes.stop)
        showStop();
    if (changes.lastPoll)
        showLastPoll();
    if (changes.alarms)
        showAlarms();
}

void TLiveForm::showDoser(int doser)
{
    DoserPanel& d = dosers_[doser - 1];
    // Before any good poll there is nothing to show: dashes and an empty bar.
    if (!plant_.lastGoodPoll().isValid()) {
        d.zad->setText(NoValue);
        d.kor->setText(NoValue);
        d.ves->setText(NoValue);
        d.bar->setLevel(0, 0);
        return;
    }
    const DoserValues& v = plant_.values(doser);
    d.zad->setText(QString::number(v.setpoint));
    d.kor->setText(QString::number(v.corrected));
    d.ves->setText(QString::number(v.weight));
    d.bar->setLevel(v.weight, v.setpoint);
}

void TLiveForm::showDose(int doser)
{
    DoserPanel& d = dosers_[doser - 1];
    const std::optional<FinishedDose>& dose = plant_.lastDose(doser);
    // No finished dose yet: the no-dose text, no material and a hidden swatch, which still keeps
    // its column.
    if (!dose) {
        d.dose->setText(texts_.lngNoDose);
        d.material->clear();
        d.swatch->hide();
        return;
    }
    // The time goes into lngDose's first placeholder and the weight into its second.
    d.dose->setText(texts_.lngDose.arg(platform::shownTime(dose->at.time())).arg(dose->weight));
    d.material->setText(materialName(dose->material));
    // Only codes the legend knows have a swatch colour; any other code hides it.
    if (dose->material < tasks::MaterialCodeCount) {
        widgets::setPaletteColour(d.swatch, {QPalette::Window},
                                  QColor::fromRgb(tasks::materialLegend[dose->material].swatch));
        d.swatch->show();
    } else {
        d.swatch->hide();
    }
}

void TLiveForm::showMode()
{
    // A dash until the first good poll, then automatic or manual mode.
    mode_->setText(!plant_.lastGoodPoll().isValid() ? NoValue
                   : plant_.automatic()             ? texts_.lngAuto
                                                    : texts_.lngHand);
}

void TLiveForm::showStop()
{
    // Colours by case: stopped and live is white on red; stopped and stale is white on StaleStop;
    // running, or nothing read yet, is black on Face when live and grey on Face when stale.
    const bool read = plant_.lastGoodPoll().isValid();
    const bool stopped = read && plant_.stopped();
    stop_->setText(!read ? NoValue : stopped ? texts_.lngStopped : texts_.lngRunning);
    QColor ground = stopped ? QColor(Qt::red) : QColor::fromRgb(colours::Face);
    if (stopped && stale_)
        ground = StaleStop;
    QColor text = stopped ? QColor(Qt::white) : QColor(Qt::black);
    if (stale_ && !stopped)
        text = StaleText;
    QPalette pal = stop_->palette();
    pal.setColor(QPalette::Window, ground);
    pal.setColor(QPalette::WindowText, text);
    stop_->setPalette(pal);
}

void TLiveForm::showLink()
{
    QString text = texts_.lngLinkUnknown;
    QColor colour = StaleText;
    // Any state other than Good or Lost shows the unknown text in grey.
    if (plant_.link() == LinkShown::Good) {
        text = texts_.lngLinkGood;
        colour = QColor::fromRgb(colours::StatusText);
    } else if (plant_.link() == LinkShown::Lost) {
        text = texts_.lngLinkLost;
        colour = Qt::red;
    }
    link_->setText(text);
    widgets::setPaletteColour(link_, {QPalette::WindowText}, colour);
}

void TLiveForm::showLastPoll()
{
    const QDateTime& at = plant_.lastGoodPoll();
    // Date, two spaces, time of the last good poll; the no-poll text until there has been one.
    lastPoll_->setText(at.isValid() ? platform::shownDate(at.date()) + QStringLiteral("  ") +
                                          platform::shownTime(at.time())
                                    : texts_.lngNoPoll);
}

void TLiveForm::showAlarms()
{
    // The list is rebuilt from scratch each time, so its colour follows the current stale state.
    lstAlarms_->clear();
    const QColor colour = stale_ ? StaleText : QColor(Qt::red);
    for (const ActiveAlarm& alarm : plant_.alarms()) {
        // An alarm with no raise time gets the before-start text in front instead of a time stamp.
        const QString line = alarm.raisedAt
                                 ? alarms::eventLineText(*alarm.raisedAt, alarm.text)
                                 : texts_.lngBeforeStart + QStringLiteral("  ") + alarm.text;
        auto* item = new QListWidgetItem(line, lstAlarms_);
        item->setForeground(colour);
    }
}

void TLiveForm::applyStale()
{
    // Every text that does not colour itself turns grey; the link's own
    // text (red) and the last good poll's time say why.
    QPalette pal = livePalette_;
    if (stale_) {
        pal.setColor(QPalette::WindowText, StaleText);
        pal.setColor(QPalette::Text, StaleText);
    }
    // Setting the palette on the content reaches every child that does not set its own colours.
    content_->setPalette(pal);
    for (DoserPanel& d : dosers_)
        d.bar->setStale(stale_);
    // The stop indicator and the alarm list set their own colours, so the palette change above
    // does not reach them and they are redrawn here.
    showStop();
    showAlarms();
}

void TLiveForm::btnCloseClick()
{
    widgets::closeChildWindowOf(this);
}

QIcon TLiveForm::icon()
{
    // Three weigh hoppers filled to different levels.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const QColor ink(0x20, 0x20, 0x50);
    // Fill heights of the three hoppers; the middle one is drawn red, the others green.
    const int levels[] = {9, 5, 11};
    for (int i = 0; i < 3; ++i) {
        // Hoppers 4 pixels wide at x = 1, 6 and 11, each 13 pixels tall from y = 2, so each bottom
        // row is 14.
        const QRect hopper(1 + 5 * i, 2, 4, 13);
        p.fillRect(hopper, Qt::white);
        // Fills up from the bottom: for a level of 9 the fill starts at y = 15 - 9 = 6.
        p.fillRect(QRect(hopper.left(), hopper.bottom() + 1 - levels[i], 4, levels[i]),
                   i == 1 ? QColor(0xFF, 0x00, 0x00) : QColor(0x00, 0x80, 0x00));
        p.setPen(ink);
        p.drawRect(hopper.adjusted(0, 0, -1, -1));
    }
    p.end();
    return QIcon(pixmap);
}

} // namespace tarvok::live
