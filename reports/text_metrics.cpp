// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "reports/text_metrics.h"

#include <QFontDatabase>
#include <QFontInfo>

#include <cmath>
#include <mutex>

namespace tarvok::reports::detail {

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
    f.setPixelSize(
        std::max(1, static_cast<int>(std::lround(pointsToMm(spec.pointSize) * UnitsPerMm))));
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QFontMetricsF& TextMeasure::metrics(const FontSpec& font)
{
    const Key key{font.family, font.pointSize, font.bold, font.italic};
    auto it = m_metrics.find(key);
    if (it == m_metrics.end())
        it = m_metrics.emplace(key, QFontMetricsF(layoutFont(font)));
    return *it;
}

double TextMeasure::width(const FontSpec& font, const QString& text)
{
    return metrics(font).horizontalAdvance(text) / UnitsPerMm;
}

double TextMeasure::lineHeight(const FontSpec& font)
{
    return metrics(font).height() / UnitsPerMm;
}

} // namespace tarvok::reports::detail
