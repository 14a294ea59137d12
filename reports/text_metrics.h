// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// Text is laid out once, at a fixed resolution that belongs to no device, and
// every device draws it scaled from there: the word a line breaks at is then
// the same on screen, on paper and in a PDF.

#include "reports/report.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>

namespace tarvok::reports::detail {

// Layout units per millimetre: font sizes are whole pixels in these units,
// so 10 pt (3.528 mm) is 353 units, within 0.1 % of its size on any device.
inline constexpr double UnitsPerMm = 100.0;

// Height of a font of pointSize in millimetres (1 pt = 1/72 inch).
inline constexpr double pointsToMm(double pointSize)
{
    return pointSize * 25.4 / 72.0;
}

// Maps the families the layouts name onto fonts a Debian system has with
// Cyrillic, unless the system has the named family itself. Idempotent.
void installReportFonts();

// The font at layout resolution, without hinting so that advances scale.
QFont layoutFont(const FontSpec& spec);

// Widths and heights in millimetres. Keeps a metrics object per font and the
// widths of texts already measured: report columns repeat their texts (dates,
// event names, material codes), and shaping a text costs far more than a
// lookup.
class TextMeasure {
public:
    double width(const FontSpec& font, const QString& text);
    double lineHeight(const FontSpec& font);

private:
    struct Entry {
        QFontMetricsF metrics;
        QHash<QString, double> widths;
    };
    Entry& entry(const FontSpec& font);

    struct Key {
        QString family;
        double size;
        bool bold, italic;
        friend bool operator==(const Key&, const Key&) = default;
        friend size_t qHash(const Key& k, size_t seed = 0)
        {
            return qHashMulti(seed, k.family, k.size, k.bold, k.italic);
        }
    };
    QHash<Key, Entry> m_fonts;
};

} // namespace tarvok::reports::detail
