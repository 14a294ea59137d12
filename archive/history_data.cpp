// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "archive/history_data.h"

#include "platform/clock.h"
#include "platform/cp1251.h"
#include "platform/cp866.h"
#include "platform/profile.h"
#include "tables/dbf_table.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace tarvok::archive {

// Reads the history window's texts from a language file and builds its title, axis and message
// strings from them. It also loads one doser's archive day from a DBF table into a HistoryDay, and
// maps chart coordinates to point indices and display text. loadHistoryDay opens the table before
// anything else, then checks that "TIME" and the doser's three fields exist. It then fills four
// parallel stores in one record pass, so that point n is element n of each value vector and slot n
// of the time block. The read-out and the chart read these stores back through timeText,
// pointIndex and formatChartValue.
HistoryTexts loadHistoryTexts(const QString& languageFile)
{
    const platform::ProfileFile file(languageFile);
    const QString section = QStringLiteral("History");
    HistoryTexts t;
    const auto load = [&](const char* key, QString& text) {
        text = file.value(section, QString::fromLatin1(key), text);
    };
    load("HistoryForm", t.HistoryForm);
    load("labName", t.labName);
    load("btnClose", t.btnClose);
    load("lngDozator", t.lngDozator);
    load("btnPrint", t.btnPrint);
    load("btnZoomIn", t.btnZoomIn);
    load("btnZoomOut", t.btnZoomOut);
    load("btnReset", t.btnReset);
    load("lngSeries1", t.lngSeries1);
    load("lngSeries2", t.lngSeries2);
    load("lngSeries3", t.lngSeries3);
    load("lngVes", t.lngVes);
    load("lngKg", t.lngKg);
    load("lngTime", t.lngTime);
    load("lngWaitPlease", t.lngWaitPlease);
    return t;
}

QString doserEntryText(const HistoryTexts& texts, int doser)
{
    // For example, the default texts and doser 3 give "Насос 3".
    return texts.lngDozator + u' ' + QString::number(doser);
}

QString chartTitle(const QString& entryText, const QDate& date)
{
    // The newline splits the chart title into two lines: the list entry above the date.
    return entryText + u'\n' + platform::shownDate(date);
}

QString valueAxisTitle(const HistoryTexts& texts)
{
    return texts.lngVes + QStringLiteral(", ") + texts.lngKg;
}

QString missingDayText(const HistoryTexts& texts, const QDate& date, const QString& lngAbsent)
{
    return texts.labName + u' ' + platform::shownDate(date) + u' ' + lngAbsent;
}

std::optional<HistoryFields> historyFields(int doser)
{
    if (doser < 1 || doser > ArchivedDosers)
        return std::nullopt;
    // For doser 3, k is "3", which gives the field names "ZAD3", "KOR3" and "VES3".
    const QString k = QString::number(doser);
    return HistoryFields{QStringLiteral("ZAD") + k, QStringLiteral("KOR") + k,
                         QStringLiteral("VES") + k};
}

QString HistoryDay::timeText(std::int64_t n) const
{
    // The width check also covers a day whose loading never reached the field setup, such as a
    // doser without archive fields.
    if (n < 0 || static_cast<std::uint64_t>(n) >= size() || m_timeWidth <= 0)
        return {};
    // Slot n starts at n * m_timeWidth, because loadHistoryDay pads every record's time to exactly
    // that width.
    QByteArrayView raw(m_times.constData() + n * m_timeWidth, m_timeWidth);
    while (!raw.isEmpty() && (raw.back() == ' ' || raw.back() == '\0'))
        raw.chop(1);
    // The code page flag is taken from the table at load time.
    return m_cp866 ? platform::fromCp866(raw) : platform::fromCp1251(raw);
}

namespace {

tables::Error missingField(const QString& name)
{
    return {tables::Error::Code::UnknownField, QStringLiteral("Field '%1' not found").arg(name)};
}

double valueOf(const std::optional<std::int64_t>& v)
{
    // A blank field yields NaN, so the chart shows a gap rather than a zero.
    return v ? static_cast<double>(*v) : std::numeric_limits<double>::quiet_NaN();
}

} // namespace

tables::Result<HistoryDay> loadHistoryDay(tables::DbfTable& table, const QString& path, int doser,
                                          const std::function<void()>& serve, int every)
{
    // The file is opened before the doser is checked, so an unreadable file fails even for a doser
    // with no fields.
    table.setPath(path);
    if (tables::MaybeError e = table.open(tables::OpenMode::Read))
        return *e;

    HistoryDay day;
    const std::optional<HistoryFields> fields = historyFields(doser);
    if (!fields)
        return day;

    const QString timeName = QStringLiteral("TIME");
    const int time = table.fieldIndex(timeName);
    const int zad = table.fieldIndex(fields->setpoint);
    const int kor = table.fieldIndex(fields->corrected);
    const int ves = table.fieldIndex(fields->weight);
    // "TIME" is checked first, then the setpoint, corrected and weight fields in that order, and
    // the first missing one is reported.
    if (time < 0)
        return missingField(timeName);
    for (const auto& [index, name] :
         {std::pair{zad, fields->setpoint}, std::pair{kor, fields->corrected},
          std::pair{ves, fields->weight}})
        if (index < 0)
            return missingField(name);

    day.m_timeWidth = table.fields()[time].width;
    day.m_cp866 = table.isCp866();
    // The count is only a size hint: a negative count is clamped to zero, and the loop below stops
    // at the table's own end.
    const auto expected = static_cast<std::size_t>(std::max<std::int64_t>(table.recordCount(), 0));
    day.m_setpoint.reserve(expected);
    day.m_corrected.reserve(expected);
    day.m_weight.reserve(expected);
    day.m_times.reserve(static_cast<qsizetype>(expected) * day.m_timeWidth);

    int sinceServed = 0;
    for (bool more = table.first(); more; more = table.next()) {
        // Each record appends exactly one entry to each vector, which keeps the three series and
        // the time slots aligned.
        day.m_setpoint.push_back(valueOf(table.integer(zad)));
        day.m_corrected.push_back(valueOf(table.integer(kor)));
        day.m_weight.push_back(valueOf(table.integer(ves)));
        const QByteArrayView raw = table.rawField(time);
        // A field narrower than declared (never written by this program) is
        // padded so that every record keeps its slot.
        const qsizetype at = day.m_times.size();
        day.m_times.resize(at + day.m_timeWidth, ' ');
        std::memcpy(day.m_times.data() + at, raw.data(),
                    static_cast<std::size_t>(std::min<qsizetype>(raw.size(), day.m_timeWidth)));
        // With every = 20000, serve runs after records 20000, 40000 and so on. A value of every of
        // zero or less makes it run after each record.
        if (serve && ++sinceServed >= every) {
            sinceServed = 0;
            serve();
        }
    }
    return day;
}

std::optional<std::int64_t> pointIndex(double x)
{
    if (!std::isfinite(x))
        return std::nullopt;
    // The default rounding mode rounds halves to the even neighbour.
    const double n = std::nearbyint(x);
    // Values above half of the int64 maximum are refused along with negatives, which keeps the
    // cast in range.
    if (n < 0 || n > static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2))
        return std::nullopt;
    return static_cast<std::int64_t>(n);
}

QString formatChartValue(double value, const QLocale& locale)
{
    if (!std::isfinite(value))
        return {};
    // Round first, so that -0.0004 shows as 0 rather than -0.
    double rounded = std::round(value * 1000.0) / 1000.0;
    // This comparison is also true for -0.0, and the assignment replaces it with a positive zero.
    if (rounded == 0.0)
        rounded = 0.0;
    QLocale l(locale);
    // Clearing OmitGroupSeparator makes the thousands grouped even when the given locale omits
    // them.
    l.setNumberOptions(l.numberOptions() & ~QLocale::OmitGroupSeparator);
    QString text = l.toString(rounded, 'f', 3);
    const QString point = l.decimalPoint();
    const qsizetype dot = text.lastIndexOf(point);
    if (dot >= 0) {
        qsizetype end = text.size();
        const QString zero = l.zeroDigit();
        // This strips zero digits from the right but never past the decimal point. For example,
        // "1,234.500" becomes "1,234.5", and "2.000" becomes "2." and is then cut to "2".
        while (end > dot + point.size() && QStringView(text).sliced(0, end).endsWith(zero))
            end -= zero.size();
        if (end == dot + point.size())
            end = dot;
        text.truncate(end);
    }
    return text;
}

} // namespace tarvok::archive
