// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "tables/dbf_error.h"

#include <QByteArray>
#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::archive {

// Dosers the archive has fields for; the history window's list goes on to
// entry 13, whose dosers have none.
inline constexpr int ArchivedDosers = 6;

struct HistoryFields {
    QString setpoint;  // "ZADk"
    QString corrected; // "KORk"
    QString weight;    // "VESk"
};

// The archive fields of doser 1..6; nullopt for any other number.
std::optional<HistoryFields> historyFields(int doser);

// Texts of section "History" of a language file; members start at the
// built-in Russian texts.
struct HistoryTexts {
    QString HistoryForm = QStringLiteral("История");
    QString labName = QStringLiteral("История за");
    QString btnClose = QStringLiteral("Закрыть");
    QString lngDozator = QStringLiteral("Насос");
    QString btnPrint = QStringLiteral("Печать");
    QString btnZoomIn = QStringLiteral("Увеличить");
    QString btnZoomOut = QStringLiteral("Уменьшить");
    QString btnReset = QStringLiteral("Восстановить");
    QString lngSeries1 = QStringLiteral("Заданный ток");
    QString lngSeries2 = QStringLiteral("Скор. задание");
    QString lngSeries3 = QStringLiteral("Текущий ток");
    QString lngVes = QStringLiteral("Ток");
    QString lngKg = QStringLiteral("А");
    QString lngTime = QStringLiteral("Время");
    QString lngWaitPlease = QStringLiteral("Подождите пожалуйста...");
};

// Never fails: a missing file, section or key keeps the built-in text.
HistoryTexts loadHistoryTexts(const QString& languageFile);

// "Насос 3": the doser list's entry for doser (1..13).
QString doserEntryText(const HistoryTexts& texts, int doser);
// The chart's two-line title: the list entry, then the date as the system
// shows dates.
QString chartTitle(const QString& entryText, const QDate& date);
// "Ток, А": the left axis title.
QString valueAxisTitle(const HistoryTexts& texts);
// "История за 03.05.2012 отсутствует", with lngAbsent of section "Main".
QString missingDayText(const HistoryTexts& texts, const QDate& date, const QString& lngAbsent);

class HistoryDay;

// Opens the archive table at path for reading through table and reads the
// trends of doser (1..6) in one pass over the records. The table is left
// open, as the window keeps the day it shows. For a doser without archive
// fields the file is opened (so a damaged file is still refused) but no
// record is read and the day is empty.
// serve is called after every `every` records, so that a caller can keep its
// windows painted while a large day loads.
// Errors: the table engine's (not found, invalid file, ...); UnknownField
// when the file lacks "TIME" or one of the doser's fields.
tables::Result<HistoryDay> loadHistoryDay(tables::DbfTable& table, const QString& path, int doser,
                                          const std::function<void()>& serve = {},
                                          int every = 20000);

// One doser's trends over one archive day. Point n is the n-th record of the
// file (file order, deleted records skipped): its three values and the text
// of its "TIME" field. A blank value reads as NaN, which the chart leaves as
// a gap rather than drawing a false zero.
class HistoryDay {
public:
    std::size_t size() const { return m_setpoint.size(); }
    bool empty() const { return m_setpoint.empty(); }
    const std::vector<double>& setpoint() const { return m_setpoint; }
    const std::vector<double>& corrected() const { return m_corrected; }
    const std::vector<double>& weight() const { return m_weight; }

    // The "TIME" text of point n without its padding; empty when there is no
    // point n (negative, or past the last record).
    QString timeText(std::int64_t n) const;

private:
    friend tables::Result<HistoryDay> loadHistoryDay(tables::DbfTable&, const QString&, int,
                                                     const std::function<void()>&, int);

    std::vector<double> m_setpoint;
    std::vector<double> m_corrected;
    std::vector<double> m_weight;
    // The stored bytes of every "TIME" field, m_timeWidth apart: one block
    // instead of a string per record keeps a 170,000-record day small.
    QByteArray m_times;
    int m_timeWidth = 0;
    bool m_cp866 = true;
};

// The point under a horizontal chart value: the nearest whole number, halves
// to the even one (2.5 gives 2, 3.5 gives 4); nullopt when that is negative.
std::optional<std::int64_t> pointIndex(double x);

// A value as the chart's axis format "#,##0.###" shows it: thousands
// grouped, at most three decimals with trailing zeros dropped, the locale's
// separators ("1 234,5" in Russian, "1,234.5" in English).
QString formatChartValue(double value, const QLocale& locale = QLocale::system());

} // namespace tarvok::archive
