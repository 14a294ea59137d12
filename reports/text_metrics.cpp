// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/text_metrics.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cmath>
#include <mutex>

namespace tarvok::reports::detail {

// The substitutions are process-wide, so std::call_once makes them exactly once, even when several
// threads lay out reports at the same time.
void installReportFonts()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Metric-compatible stand-ins: the same advances as the fonts the
        // layouts were drawn with, so wraps fall where they were meant to.
        const struct {
            const char16_t* named;
            const char16_t* standIn;
        } map[] = {
            {u"Arial", u"Liberation Sans"},
            {u"Bookman Old Style", u"URW Bookman"},
        };
        const QStringList families = QFontDatabase::families();
        for (const auto& m : map) {
            const QString named = QString::fromUtf16(m.named);
            const QString standIn = QString::fromUtf16(m.standIn);
            if (!families.contains(named, Qt::CaseInsensitive) &&
                families.contains(standIn, Qt::CaseInsensitive))
                QFont::insertSubstitution(named, standIn);
        }
    });
}

QFont layoutFont(const FontSpec& spec)
{
    installReportFonts();
    QFont f(spec.family);
    // The pixel size is given in layout units: 10 pt is 3.528 mm, which times 100 rounds to 353.
    // std::max keeps a size that would round to zero at one pixel.
    f.setPixelSize(
        std::max(1, static_cast<int>(std::lround(pointsToMm(spec.pointSize) * UnitsPerMm))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

TextMeasure::Entry& TextMeasure::entry(const FontSpec& font)
{
    // The key holds every FontSpec field that layoutFont reads, so two specs that give the same
    // QFont share one metrics object and one width cache.
    const Key key{font.family, font.pointSize, font.bold, font.italic};
    auto it = m_fonts.find(key);
    if (it == m_fonts.end())
        it = m_fonts.insert(key, Entry{QFontMetricsF(layoutFont(font)), {}});
    return *it;
}

double TextMeasure::width(const FontSpec& font, const QString& text)
{
    // Bounded: a report of unique texts must not grow the cache without end.
    constexpr qsizetype MaxCached = 20000;
    Entry& e = entry(font);
    if (const auto hit = e.widths.constFind(text); hit != e.widths.cend())
        return *hit;
    // At the cap, this font's whole cache is dropped rather than single entries. It then refills
    // from the texts measured next.
    if (e.widths.size() >= MaxCached)
        e.widths.clear();
    const double w = e.metrics.horizontalAdvance(text) / UnitsPerMm;
    e.widths.insert(text, w);
    return w;
}

double TextMeasure::lineHeight(const FontSpec& font)
{
    return entry(font).metrics.height() / UnitsPerMm;
}

} // namespace tarvok::reports::detail
