// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "mimic/mnemo_form.h"

#include "mimic/gfxutil.h"
#include "mimic/mimic_picture.h"
#include "mimic/pictures.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "widgets/child_windows.h"
#include "widgets/colours.h"
#include "widgets/palette.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <chrono>

namespace tarvok::mimic {

namespace {

const QColor WindowColour = QColor::fromRgb(colours::Face);
const QColor Lime(0x00, 0xFF, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Water(0x00, 0x93, 0xDD);
const QColor LightWater(0x79, 0xD3, 0xFF);
const QColor Grey(0x80, 0x80, 0x80);
const QColor UnitBlue(0x71, 0xD0, 0xFF);
const QColor CurrentYellow(0xFF, 0xFF, 0xB7);

// The see-through key for the sprites: their pipe interiors are filled with this same teal, so the
// water frame underneath shows through.
constexpr Color TealRef = platform::rgb(0x00, 0x80, 0x80);

// lampOn picks a lime or red lamp, current is the text in the amps box, and a non-null alarm1
// brings up a red panel with alarm1 over alarm2. running decides both the branch colour and
// whether the motor turns.
struct PumpUnit {
    const char16_t* name;
    bool lampOn;
    const char16_t* current;
    const char16_t* alarm1;
    const char16_t* alarm2;
    bool running;
};

// The station as the picture shows it; nothing changes it at run time.
constexpr std::array<PumpUnit, TMnemoForm::PumpCount> Pumps = {{
    {u"Н13", true, u"60", nullptr, nullptr, true},
    {u"Н12", false, u"55", u"Повышение", u"напряжения", false},
    {u"Н11", false, u"50", u"Понижение", u"напряжения", false},
    {u"Н10", true, u"50", nullptr, nullptr, true},
    {u"Н09", false, u"40", u"Перекос", u"фаз", false},
    {u"Н08", false, u"70", u"Повышение", u"тока", false},
    {u"Н07", true, u"50", nullptr, nullptr, true},
    {u"Н06", false, u"70", u"Замыкание", u"на корпус", false},
    {u"Н05", false, u"35", u"Понижение ", u"тока", false},
    {u"Н04", false, u"60", u"Нет датчика", u"\"сухого хода\"", false},
    {u"Н03", true, u"55", nullptr, nullptr, true},
    {u"Н02", true, u"50", nullptr, nullptr, true},
    {u"Н01", true, u"60", nullptr, nullptr, true},
}};

// Link-check lamps: the thirteen pumps and the coordinator; false is red.
constexpr std::array<bool, 14> LinkGood = {true, true,  true, true, true, false, true,
                                           true, false, true, true, true, true,  false};

// Reads the UTF-16 literal up to its terminating null.
QString text(const char16_t* s)
{
    return QString::fromUtf16(s);
}

// Sizes are in pixels, matching the layout's fixed pixel geometry.
QFont arial(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

// Labels, panels and read-only boxes alike: text in foreground, and, when
// background is valid, the ground in it (Base for the boxes).
void setColours(QWidget* w, const QColor& background, const QColor& foreground)
{
    // An invalid colour leaves the ground alone; label() passes one, so labels take only a text
    // colour.
    if (background.isValid()) {
        widgets::setBackground(w, background);
        widgets::setPaletteColour(w, {QPalette::Base}, background);
    }
    widgets::setPaletteColour(w, {QPalette::WindowText, QPalette::Text}, foreground);
}

QLabel* label(QWidget* parent, const QString& caption, int x, int y, const QFont& font,
              const QColor& colour = Qt::black)
{
    // adjustSize fits the label to its caption before it is placed, so callers give only a
    // position.
    auto* l = new QLabel(caption, parent);
    l->setFont(font);
    setColours(l, QColor(), colour);
    l->adjustSize();
    l->move(x, y);
    return l;
}

QLabel* panel(QWidget* parent, int x, int y, int w, int h, const QColor& background,
              const QString& caption = QString(), const QFont& font = QFont(),
              const QColor& colour = Qt::black)
{
    // A raised one-pixel panel with centred text, used both for coloured tiles with captions and
    // for bare backgrounds.
    auto* p = new QLabel(caption, parent);
    p->setGeometry(x, y, w, h);
    p->setFrameStyle(QFrame::Panel | QFrame::Raised);
    p->setLineWidth(1);
    p->setAlignment(Qt::AlignCenter);
    p->setFont(font);
    setColours(p, background, colour);
    return p;
}

QLineEdit* readOnlyBox(QWidget* parent, int x, int y, int w, int h, const QString& value,
                       const QFont& font, const QColor& background = Qt::white)
{
    // Read-only and never focused, so the box only displays a value; zero margins let
    // 17-pixel-high boxes show their text.
    auto* e = new QLineEdit(value, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setFont(font);
    e->setAlignment(Qt::AlignCenter);
    e->setTextMargins(0, 0, 0, 0);
    e->setContentsMargins(0, 0, 0, 0);
    e->setGeometry(x, y, w, h);
    setColours(e, background, Qt::black);
    return e;
}

// A round lamp in a box; the circle takes the box's smaller side.
class Lamp : public QWidget {
public:
    Lamp(const QColor& colour, QWidget* parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // One less than the smaller side keeps the antialiased outline inside; a 17x19 lamp gets d
        // = 16 and a circle at (0, 1).
        const int d = std::min(width(), height()) - 1;
        p.setPen(Qt::black);
        p.setBrush(m_colour);
        p.drawEllipse(QRectF((width() - 1 - d) / 2.0, (height() - 1 - d) / 2.0, d, d));
    }

private:
    QColor m_colour;
};

} // namespace

// One frame buffer and a painter bound to it. The painter is declared after the image, so it is
// destroyed first and ends painting before the image goes.
struct TMnemoForm::Offscreen {
    QImage image;
    QPainter painter; // kept open for the window's life: no set-up per frame

    Offscreen(int w, int h) : image(w, h, QImage::Format_RGB32), painter(&image)
    {
        painter.fillRect(image.rect(), Qt::black);
    }
};

TMnemoForm::TMnemoForm(const QString& languageFilePath, QWidget* parent) : QWidget(parent)
{
    FormCreate(languageFilePath);
}

// Defined here because Offscreen is incomplete in the header, and the unique_ptr members need its
// full type to be destroyed.
TMnemoForm::~TMnemoForm() = default;

bool TMnemoForm::pumpRunning(int unit)
{
    // unit must lie in 0..PumpCount-1; std::array's operator[] does not check.
    return Pumps[std::size_t(unit)].running;
}

void TMnemoForm::FormCreate(const QString& languageFilePath)
{
    setObjectName(QStringLiteral("MnemoForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(arial(11, false));
    setColours(this, WindowColour, Qt::black);
    resize(DesignWidth, DesignHeight);
    setMinimumSize(DesignWidth, DesignHeight);

    // buildLayout must come first: LoadLanguage sets btnClose's text, and the pictures used below
    // are made there.
    buildLayout();
    LoadLanguage(languageFilePath);

    // The main pipe sprite goes on with Teal see-through, like the others.
    m_mainOff = std::make_unique<Offscreen>(976, 48);
    // Each offscreen buffer has its sprite's size: 47x447 riser, 207x70 short pipe, 170x365 tower.
    m_riserOff = std::make_unique<Offscreen>(47, 447);
    m_shortOff = std::make_unique<Offscreen>(207, 70);
    m_towerOff = std::make_unique<Offscreen>(170, 365);
    // Tube1 gets its own painter, kept open like the offscreen ones; FormClose releases it.
    m_tube1Painter = std::make_unique<QPainter>(&Tube1->image());

    // Seeded from the clock, so each window starts with a different particle layout; the count is
    // cut to 32 bits.
    const auto seed =
        std::uint32_t(std::chrono::high_resolution_clock::now().time_since_epoch().count());
    m_bubbles = std::make_unique<BubbleField>(seed);
    m_motorFrame = false;

    m_lightBluePen = QPen(LightWater, 1);
    m_bluePen = QPen(Water, 1);
    m_greyPen = QPen(Grey, 1);
    m_blueBrush = QBrush(Water);
    m_greyBrush = QBrush(Grey);

    DrawTimer = new QTimer(this);
    DrawTimer->setObjectName(QStringLiteral("DrawTimer"));
    // A tick every 50 ms, about twenty frames a second.
    DrawTimer->setInterval(50);
    connect(DrawTimer, &QTimer::timeout, this, &TMnemoForm::DrawTimerTimer);
    DrawTimer->start();
}

void TMnemoForm::LoadLanguage(const QString& languageFilePath)
{
    const platform::ProfileFile file(languageFilePath);
    const QString section = QStringLiteral("Mnemo");
    setWindowTitle(file.value(section, QStringLiteral("MnemoForm"), text(u"Мнемосхема")));
    btnClose->setText(file.value(section, QStringLiteral("btnClose"), text(u"Закрыть")));
}

void TMnemoForm::buildLayout()
{
    const QFont bold = arial(11, true);

    // Hidden sources of every picture drawn.
    imgMainTube = new MimicPicture(QStringLiteral("imgMainTube"), mainTubePicture(), this);
    imgHiTube = new MimicPicture(QStringLiteral("imgHiTube"), hiTubePicture(), this);
    imgShortTube = new MimicPicture(QStringLiteral("imgShortTube"), shortTubePicture(), this);
    imgTower = new MimicPicture(QStringLiteral("imgTower"), towerPicture(), this);
    imgMot1 = new MimicPicture(QStringLiteral("imgMot1"), motorPicture(0), this);
    imgMot2 = new MimicPicture(QStringLiteral("imgMot2"), motorPicture(1), this);
    // The sources stay hidden; they only hold the sprites and the two motor frames as rasters.
    for (QWidget* w : {static_cast<QWidget*>(imgMainTube), static_cast<QWidget*>(imgHiTube),
                       static_cast<QWidget*>(imgShortTube), static_cast<QWidget*>(imgTower),
                       static_cast<QWidget*>(imgMot1), static_cast<QWidget*>(imgMot2)})
        w->hide();

    // Date and time.
    QLabel* clockPanel = panel(this, 2, 2, 77, 37, Qt::black);
    // The clock sits on a plain black ground with lime text.
    clockPanel->setFrameStyle(QFrame::NoFrame);
    LblDate = new QLabel(clockPanel);
    LblDate->setObjectName(QStringLiteral("LblDate"));
    LblDate->setGeometry(2, 4, 71, 14);
    LblTime = new QLabel(clockPanel);
    LblTime->setObjectName(QStringLiteral("LblTime"));
    LblTime->setGeometry(3, 20, 71, 14);
    for (QLabel* l : {LblDate, LblTime}) {
        l->setFont(bold);
        l->setAlignment(Qt::AlignCenter);
        setColours(l, QColor(), Lime);
    }

    btnClose = new QPushButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setGeometry(2, 42, 77, 25);
    connect(btnClose, &QPushButton::clicked, this, &TMnemoForm::btnCloseClick);

    label(this, text(u"Водозабор №4"), 220, 20, arial(24, true), QColor(0x00, 0x00, 0xFF));

    // Link-check row.
    label(this, text(u"Контроль связи"), 256, 104, arial(13, true));
    // Fourteen tiles 42 pixels apart: k from 0 to 12 are the pumps and k = 13 is the coordinator,
    // at x = 20 + 42 * 13 = 566.
    for (int k = 0; k < 14; ++k) {
        const QString caption = k < PumpCount ? text(Pumps[std::size_t(k)].name) : text(u"Коор");
        panel(this, 20 + 42 * k, 124, 39, 31, LinkGood[std::size_t(k)] ? Lime : Red, caption, bold);
    }

    // Water flow.
    label(this, text(u"Расход воды"), 846, 96, font());
    // The flow value is fixed text.
    readOnlyBox(this, 857, 122, 38, 17, QStringLiteral("30"), font());
    label(this, text(u"м"), 898, 124, font());
    // A smaller "3" set six pixels higher after "м" makes the cubic-metre unit.
    label(this, QStringLiteral("3"), 906, 118, arial(8, false));

    // Pipes; the main pipe's picture also carries the branches to the pumps.
    Tube1 = new MimicPicture(QStringLiteral("Tube1"), 976, 59, this);
    // Tube1 is 59 rows high against the 48 of the main pipe frame; the rows below hold the pump
    // branches drawn each frame.
    Tube1->move(12, 452);
    HiTube = new MimicPicture(QStringLiteral("HiTube"), 47, 447, this);
    HiTube->move(926, 6);
    ShortTube = new MimicPicture(QStringLiteral("ShortTube"), 207, 68, this);
    ShortTube->move(720, 5);
    Tower = new MimicPicture(QStringLiteral("Tower"), 170, 364, this);
    Tower->move(666, 72);
    // Filled with the window colour so they show only the ground until the first tick draws into
    // them.
    for (MimicPicture* pic : {Tube1, HiTube, ShortTube, Tower})
        pic->image().fill(WindowColour);

    // Pump units.
    for (int k = 0; k < PumpCount; ++k) {
        const PumpUnit& unit = Pumps[std::size_t(k)];
        // The 76-pixel step matches the branch rectangles at 23 + 76k in DrawMnemo; pump 2 sits at
        // X = 168.
        const int X = 16 + 76 * k;
        panel(this, X, 510, 52, 83, UnitBlue);
        QLabel* inner = panel(this, X + 5, 514, 43, 57, WindowColour);
        inner->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The object name is the pump name with its Cyrillic Н replaced by a Latin H. The motor
        // starts on imgMot1's shared pixels.
        auto* motor = new MimicPicture(text(unit.name).replace(u'Н', u'H'), imgMot1->image(), this);
        motor->move(X + 9, 516);
        m_motors[std::size_t(k)] = motor;
        auto* lamp = new Lamp(unit.lampOn ? Lime : Red, this);
        lamp->setGeometry(X + 4, 572, 17, 19);
        label(this, text(unit.name), X + 24, 576, bold);

        // Pumps 0 to 5 are labelled Ф5, pumps 6 to 12 Ф6.
        label(this, text(k <= 5 ? u"Ф5" : u"Ф6"), X + 54, 510, bold);
        label(this, text(u"Ток (А)"), X - 6, 598, font());
        readOnlyBox(this, X + 31, 596, 28, 17, text(unit.current), bold, CurrentYellow);
        label(this, text(u"Авария"), X + 8, 614, font());
        // Without an alarm, a blank panel of the same size keeps the row's shape.
        if (unit.alarm1)
            panel(this, X - 6, 628, 69, 31, Red, text(unit.alarm1) + u'\n' + text(unit.alarm2),
                  font(), Qt::white);
        else
            panel(this, X - 6, 628, 69, 31, WindowColour);
    }
}

void TMnemoForm::DrawTimerTimer()
{
    // After FormClose has released the buffers, a late timeout leaves the clock untouched and
    // draws nothing.
    if (!m_mainOff)
        return;
    const QDateTime now = platform::systemClock().now();
    LblDate->setText(platform::shownDate(now.date()));
    LblTime->setText(platform::shownTime(now.time()));
    DrawMnemo();
}

// Cached shapes are matched by size and outline RGB only, so pens differing only in width or alpha
// share a shape. References stay valid because push_back on a deque never moves existing elements.
const QImage& TMnemoForm::stamp(int w, int h, const QPen& outline)
{
    const QRgb colour = outline.color().rgb();
    for (const Stamp& known : m_stamps)
        if (known.w == w && known.h == h && known.outline == colour)
            return known.image;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(outline);
    p.setBrush(m_blueBrush);
    // An aliased one-pixel outline covers its rectangle's right and bottom
    // edge too: one less keeps the shape inside its box.
    p.drawEllipse(QRect(0, 0, w - 1, h - 1));
    p.end();
    m_stamps.push_back(Stamp{w, h, colour, std::move(image)});
    return m_stamps.back().image;
}

void TMnemoForm::drawBubbles(QPainter& p, const BubbleArea& area, const QPen& outline)
{
    const AreaRule& r = area.rule();
    // One shape per particle set, each set with its own size.
    const std::array<const QImage*, 3> shapes = {&stamp(r.shapeW[0], r.shapeH[0], outline),
                                                 &stamp(r.shapeW[1], r.shapeH[1], outline),
                                                 &stamp(r.shapeW[2], r.shapeH[2], outline)};
    // Particle by particle, set 1 to 3: where shapes overlap, the later one
    // is on top.
    for (int i = 0; i < r.count; ++i)
        for (int s = 0; s < 3; ++s) {
            const Particle& q = area.set(s)[std::size_t(i)];
            // drawOffsetX shifts the particles sideways only; y is used as it stands.
            p.drawImage(q.x + r.drawOffsetX, q.y, *shapes[std::size_t(s)]);
        }
}

// The order matters: particles move, the buffer is flooded with water, the bubbles are drawn, then
// the sprite is laid over them. Its walls hide particles that stray outside, and its teal interior
// lets the water show. With shown null, the frame stays in the buffer.
void TMnemoForm::pipeFrame(BubbleArea& area, Offscreen& off, const platform::Raster& sprite,
                           MimicPicture* shown)
{
    area.move();
    off.painter.fillRect(off.image.rect(), Water);
    drawBubbles(off.painter, area, m_lightBluePen);
    DrawWholeBitmapKeyed(off.painter, 0, 0, sprite, TealRef);
    if (shown)
        shown->copyFrom(off.image);
}

void TMnemoForm::DrawMnemo()
{
    if (!m_mainOff)
        return;
    // Counted before drawing, so framesDrawn includes the frame under way.
    ++m_frames;
    BubbleField& b = *m_bubbles;

    // Main pipe, then the picture that shows it with the pump branches.
    pipeFrame(b.mainPipe, *m_mainOff, imgMainTube->raster(), nullptr);
    {
        QPainter& p = *m_tube1Painter;
        // Cleared every frame because the main pipe frame covers only the top 48 rows, and the
        // branches below are redrawn over the ground.
        p.fillRect(Tube1->image().rect(), WindowColour);
        p.drawImage(0, 0, m_mainOff->image);
        p.setPen(m_greyPen);
        for (int k = 0; k < PumpCount; ++k) {
            p.setBrush(Pumps[std::size_t(k)].running ? m_blueBrush : m_greyBrush);
            // Corners (23 + 76k, 43) and (36 + 76k, 60), both on the outline.
            p.drawRect(QRect(23 + 76 * k, 43, 13, 17));
        }
        // Painting through the kept-open painter schedules no repaint by itself.
        Tube1->update();
    }

    pipeFrame(b.riser, *m_riserOff, imgHiTube->raster(), HiTube);
    pipeFrame(b.shortPipe, *m_shortOff, imgShortTube->raster(), ShortTube);

    // Tower: water in the tank above, drops falling through the dark below.
    {
        Offscreen& off = *m_towerOff;
        // The tower starts black below; its top 141 rows become water, matching the tank interior
        // of towerPicture, which ends at row 141.
        off.painter.fillRect(off.image.rect(), Qt::black);
        b.towerUpper.move();
        b.towerLower.move();
        off.painter.fillRect(QRect(0, 0, off.image.width(), 141), Water);
        drawBubbles(off.painter, b.towerUpper, m_lightBluePen);
        drawBubbles(off.painter, b.towerLower, m_bluePen);
        // The sprite is laid one row higher than the buffer.
        DrawWholeBitmapKeyed(off.painter, 0, -1, imgTower->raster(), TealRef);
        Tower->copyFrom(off.image);
    }

    // Motors: running ones alternate their two frames, stopped ones stand.
    // The pictures share the source's pixels; nothing paints on them.
    m_motorFrame = !m_motorFrame;
    // m_motorFrame flips on every tick, so a running motor swaps frames every 50 ms, while a
    // stopped one always shows imgMot1.
    for (int k = 0; k < PumpCount; ++k) {
        const bool turned = Pumps[std::size_t(k)].running && m_motorFrame;
        m_motors[std::size_t(k)]->share((turned ? imgMot2 : imgMot1)->image());
    }
}

void TMnemoForm::btnCloseClick()
{
    widgets::closeChildWindowOf(this);
}

// The timer stops first, so no tick runs against the released painters and buffers. With m_mainOff
// null, DrawTimerTimer, DrawMnemo and the offscreen accessors then do nothing or return null.
void TMnemoForm::FormClose()
{
    DrawTimer->stop();
    // Tube1's painter is ended here, before Qt deletes Tube1 and its image with the window.
    m_tube1Painter.reset();
    m_mainOff.reset();
    m_riserOff.reset();
    m_shortOff.reset();
    m_towerOff.reset();
}

void TMnemoForm::closeEvent(QCloseEvent* event)
{
    FormClose();
    event->accept();
}

const QImage* TMnemoForm::offscreenMainTube() const
{
    // Null once FormClose has run.
    return m_mainOff ? &m_mainOff->image : nullptr;
}
const QImage* TMnemoForm::offscreenHiTube() const
{
    return m_riserOff ? &m_riserOff->image : nullptr;
}
const QImage* TMnemoForm::offscreenShortTube() const
{
    return m_shortOff ? &m_shortOff->image : nullptr;
}
const QImage* TMnemoForm::offscreenTower() const
{
    return m_towerOff ? &m_towerOff->image : nullptr;
}

} // namespace tarvok::mimic
