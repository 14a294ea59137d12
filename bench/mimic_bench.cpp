// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
// Cost of one animation frame of the mimic window and of one transparent
// overlay on its largest picture, each beside the same work done with the
// former mask-and-raster-operation layer (bench/reference_raster.*) in the
// same run.
//
// The reference frame repeats the window's drawing steps on plain rasters:
// it leaves out the widgets' repaint requests, so it errs in the former
// layer's favour.
#include "bench/reference_raster.h"
#include "mimic/bubbles.h"
#include "mimic/gfxutil.h"
#include "mimic/mnemo_form.h"
#include "mimic/pictures.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <array>

namespace {

namespace ref = tarvok::bench::reference;
using tarvok::mimic::BubbleArea;

// The key colour for every reference overlay; BM_TowerOverlay passes the same value through
// platform::rgb, so both layers skip the same sprite pixels.
constexpr ref::ColorRef RefTeal = ref::rgb(0x00, 0x80, 0x80);

// Times DrawMnemo on the shown window; framesDrawn is read after the loop and reported as the
// frames counter beside the time.
void BM_DrawMnemo(benchmark::State& state)
{
    tarvok::mimic::TMnemoForm form(QString{});
    form.show();
    for (auto _ : state)
        form.DrawMnemo();
    state.counters["frames"] = form.framesDrawn();
}
// Nine repetitions, only their aggregates reported, so the mean and median can be set beside the
// reference's.
BENCHMARK(BM_DrawMnemo)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

// The window's frame as it was drawn through the former layer.
class ReferenceFrame {
public:
    // Each picture is converted to a reference raster once here, before any timing starts.
    ReferenceFrame()
        : m_mainTube(ref::Raster::fromImage(tarvok::mimic::mainTubePicture())),
          m_hiTube(ref::Raster::fromImage(tarvok::mimic::hiTubePicture())),
          m_shortTube(ref::Raster::fromImage(tarvok::mimic::shortTubePicture())),
          m_tower(ref::Raster::fromImage(tarvok::mimic::towerPicture())),
          m_mot1(ref::Raster::fromImage(tarvok::mimic::motorPicture(0))),
          m_mot2(ref::Raster::fromImage(tarvok::mimic::motorPicture(1))), m_field(1)
    {
        // Every motor target is 34 by 51, the exact area each frame's blit covers.
        for (auto& m : m_motors)
            m = ref::Raster::colour(34, 51);
    }

    // Order within the frame: main pipe, then the strip built from it, riser and short pipe, then
    // the tower and the motors.
    void draw()
    {
        // The main pipe is not copied to a shown raster of its own; its 48 rows go into the 59-row
        // strip below.
        pipe(m_field.mainPipe, m_mainOff, m_mainTube, nullptr);
        // The whole strip is cleared first, so the 11 rows below the copied pipe keep the face
        // colour.
        m_tube1Painter.fillRect(QRect(0, 0, 976, 59), Face);
        ref::Surface tubeDC(m_tube1);
        const ref::Surface mainDC(m_mainOff.raster);
        ref::bitBlt(tubeDC, 0, 0, 976, 48, mainDC, 0, 0, ref::RasterOp::SrcCopy);
        m_tube1Painter.setPen(QPen(Grey, 1));
        // Thirteen boxes 76 apart: the last starts at x 935 and ends at 948, inside the 976-wide
        // strip.
        for (int k = 0; k < 13; ++k) {
            m_tube1Painter.setBrush(k % 2 ? Water : Grey);
            m_tube1Painter.drawRect(QRect(23 + 76 * k, 43, 13, 17));
        }
        pipe(m_field.riser, m_riserOff, m_hiTube, &m_riserShown);
        pipe(m_field.shortPipe, m_shortOff, m_shortTube, &m_shortShown);

        // The tower is rebuilt from black each frame; only its upper 141 rows are filled with
        // water before the bubbles.
        m_towerOff.painter.fillRect(QRect(0, 0, 170, 365), Qt::black);
        m_field.towerUpper.move();
        m_field.towerLower.move();
        m_towerOff.painter.fillRect(QRect(0, 0, 170, 141), Water);
        bubbles(m_towerOff.painter, m_field.towerUpper, LightWater);
        bubbles(m_towerOff.painter, m_field.towerLower, Water);
        ref::Surface offDC(m_towerOff.raster);
        // The sprite goes one row up, so its top row falls outside; 364 of the 365 rows are then
        // copied to the shown raster.
        ref::DrawWholeBitmapKeyed(offDC, 0, -1, m_tower, RefTeal);
        ref::Surface shownDC(m_towerShown);
        ref::bitBlt(shownDC, 0, 0, 170, 364, offDC, 0, 0, ref::RasterOp::SrcCopy);

        // Which pumps run does not change the cost; every other one does here.
        m_motorFrame = !m_motorFrame;
        // Even motors always use the first picture; odd motors switch to the second picture on
        // every other frame.
        for (std::size_t k = 0; k < m_motors.size(); ++k) {
            const ref::Surface src(k % 2 && m_motorFrame ? m_mot2 : m_mot1);
            ref::Surface dst(m_motors[k]);
            ref::bitBlt(dst, 0, 0, 34, 51, src, 0, 0, ref::RasterOp::SrcCopy);
        }
    }

private:
    // The painter is declared after the raster, so it opens on an image that already exists.
    struct Offscreen {
        ref::Raster raster;
        QPainter painter;
        Offscreen(int w, int h) : raster(ref::Raster::colour(w, h)), painter(&raster.image()) {}
    };

    // Draws each bubble of all three shape sets, shifted by the rule's drawOffsetX.
    static void bubbles(QPainter& p, const BubbleArea& area, const QColor& outline)
    {
        const auto& r = area.rule();
        p.setPen(QPen(outline, 1));
        p.setBrush(Water);
        for (int i = 0; i < r.count; ++i)
            for (std::size_t s = 0; s < 3; ++s) {
                const auto& q = area.set(int(s))[std::size_t(i)];
                p.drawEllipse(QRect(q.x + r.drawOffsetX, q.y, r.shapeW[s] - 1, r.shapeH[s] - 1));
            }
    }

    // Moves the bubbles, repaints water and bubbles, keys the sprite over them, and copies the
    // result when a shown raster is given; with null the result stays in off.raster.
    static void pipe(BubbleArea& area, Offscreen& off, const ref::Raster& sprite,
                     ref::Raster* shown)
    {
        area.move();
        off.painter.fillRect(QRect(0, 0, off.raster.width(), off.raster.height()), Water);
        bubbles(off.painter, area, LightWater);
        ref::Surface offDC(off.raster);
        ref::DrawWholeBitmapKeyed(offDC, 0, 0, sprite, RefTeal);
        if (shown) {
            ref::Surface shownDC(*shown);
            ref::bitBlt(shownDC, 0, 0, shown->width(), shown->height(), offDC, 0, 0,
                        ref::RasterOp::SrcCopy);
        }
    }

    inline static const QColor Face{0xDF, 0xDF, 0xDE};
    inline static const QColor Water{0x00, 0x93, 0xDD};
    inline static const QColor LightWater{0x79, 0xD3, 0xFF};
    inline static const QColor Grey{0x80, 0x80, 0x80};

    ref::Raster m_mainTube, m_hiTube, m_shortTube, m_tower, m_mot1, m_mot2;
    tarvok::mimic::BubbleField m_field;
    // The short pipe is 70 rows offscreen but 68 shown; the copy takes only the shown height.
    Offscreen m_mainOff{976, 48}, m_riserOff{47, 447}, m_shortOff{207, 70}, m_towerOff{170, 365};
    ref::Raster m_tube1 = ref::Raster::colour(976, 59);
    // Must stay declared after m_tube1, whose image it paints on.
    QPainter m_tube1Painter{&m_tube1.image()};
    ref::Raster m_riserShown = ref::Raster::colour(47, 447);
    ref::Raster m_shortShown = ref::Raster::colour(207, 68);
    ref::Raster m_towerShown = ref::Raster::colour(170, 364);
    std::array<ref::Raster, 13> m_motors;
    bool m_motorFrame = false;
};

void BM_DrawMnemoReference(benchmark::State& state)
{
    ReferenceFrame frame;
    for (auto _ : state)
        frame.draw();
}
BENCHMARK(BM_DrawMnemoReference)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The current layer, on the same 170 by 365 target, offset and key; the target is never cleared,
// so each pass overlays the last result.
void BM_TowerOverlay(benchmark::State& state)
{
    using namespace tarvok;
    const platform::Raster sprite = platform::Raster::fromImage(mimic::towerPicture());
    platform::Raster target = platform::Raster::colour(170, 365);
    QPainter canvas(&target.image());
    for (auto _ : state)
        mimic::DrawWholeBitmapKeyed(canvas, 0, -1, sprite, platform::rgb(0, 0x80, 0x80));
}
BENCHMARK(BM_TowerOverlay)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

// The same overlay through the reference layer, to set beside BM_TowerOverlay.
void BM_TowerOverlayReference(benchmark::State& state)
{
    const ref::Raster sprite = ref::Raster::fromImage(tarvok::mimic::towerPicture());
    ref::Raster target = ref::Raster::colour(170, 365);
    ref::Surface canvas(target);
    for (auto _ : state)
        ref::DrawWholeBitmapKeyed(canvas, 0, -1, sprite, RefTeal);
}
BENCHMARK(BM_TowerOverlayReference)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, overriding any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
