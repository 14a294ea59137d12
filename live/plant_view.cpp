// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "live/plant_view.h"

#include "alarms/alarm_evaluator.h"
#include "dosing/dose_recorder.h"
#include "link/link_supervisor.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"

namespace tarvok::live {

namespace {

std::uint8_t doserBit(int index)
{
    return static_cast<std::uint8_t>(1u << index);
}

} // namespace

PlantView::PlantView(QObject* parent) : QObject(parent) {}

void PlantView::step(const link::ControllerImage* goodRead, int linkState, const QDateTime& now)
{
    Changes changes;
    if (goodRead) {
        readValues(*goodRead, changes);
        readDoses(*goodRead, now, changes);
        const bool automatic = (goodRead->mode & 1) != 0;
        const bool stopped = link::plantStopped(*goodRead);
        changes.mode = !hasRead_ || automatic != automatic_;
        changes.stop = !hasRead_ || stopped != stopped_;
        automatic_ = automatic;
        stopped_ = stopped;
        readAlarms(*goodRead, now, changes);
        lastGoodPoll_ = now;
        changes.lastPoll = true;
        hasRead_ = true;
    }
    const LinkShown link = linkState == 1   ? LinkShown::Good
                           : linkState == 2 ? LinkShown::Lost
                                            : LinkShown::Unknown;
    changes.link = link != link_;
    link_ = link;
    if (changes.any())
        emit changed(changes);
}

void PlantView::readValues(const link::ControllerImage& image, Changes& changes)
{
    for (int i = 0; i < DoserCount; ++i) {
        const int k = i + 1;
        const DoserValues now{image.u16(3 * k), image.u16(19 + 2 * k), image.s16(34 + 2 * k)};
        if (!hasRead_ || now != values_[i])
            changes.values |= doserBit(i);
        values_[i] = now;
    }
}

void PlantView::startDay(const QDate& day, bool watchedWhole, Changes& changes)
{
    for (int i = 0; i < DoserCount; ++i)
        if (doses_[i]) {
            doses_[i].reset();
            changes.doses |= doserBit(i);
        }
    dosesDay_ = day;
    dayComplete_ = watchedWhole;
}

void PlantView::readDoses(const link::ControllerImage& image, const QDateTime& now,
                          Changes& changes)
{
    // The doses shown are the day's. A run that was already watching when
    // the day began sees every dose of it (the first good read after a
    // lost link still finds those finished meanwhile), so that day's file
    // need not be read.
    if (now.date() != dosesDay_)
        startDay(now.date(), primed_, changes);
    for (int i = 0; i < DoserCount; ++i) {
        const link::DoserRecord& record = image.dosers[i];
        // The protocol's own rule, against this view's own copy of the
        // previous good read: the recorder's copy has been taken by now.
        if (primed_ && dosing::DoseRecorder::doseFinished(record.marker(), markers_[i])) {
            doses_[i] = FinishedDose{now, record.material(), record.weight()};
            changes.doses |= doserBit(i);
        }
        markers_[i] = record.marker();
    }
    primed_ = true;
}

void PlantView::readAlarms(const link::ControllerImage& image, const QDateTime& now,
                           Changes& changes)
{
    const bool first = !alarms_.evaluated();
    const alarms::ActiveAlarms::Update update = alarms_.update(image.alarmBytes, now);
    // A first read with no alarm set still replaces "nothing read yet".
    changes.alarms = update.listChanged || (update.read && first);
}

bool PlantView::needsDayRecords(const QDate& day) const
{
    return !(day == dosesDay_ && dayComplete_);
}

void PlantView::takeDayRecords(const QDate& day, const DayDoses& fromFile)
{
    Changes changes;
    if (day != dosesDay_)
        startDay(day, false, changes);
    for (int i = 0; i < DoserCount; ++i)
        if (!doses_[i] && fromFile[i]) {
            doses_[i] = fromFile[i];
            changes.doses |= doserBit(i);
        }
    dayComplete_ = true;
    if (changes.any())
        emit changed(changes);
}

void PlantView::readDayRecordsIfNeeded(const QString& dir, const QDate& day)
{
    if (needsDayRecords(day))
        takeDayRecords(day, lastDosesOfDay(dir, day));
}

DayDoses lastDosesOfDay(const QString& dir, const QDate& day)
{
    DayDoses found;
    tables::DbfTable table;
    table.setPath(platform::joinPath(dir, tables::DailyFileName(QStringLiteral("doz_"), day)));
    if (table.open(tables::OpenMode::Read))
        return found;
    const int doser = table.fieldIndex(u"DOZATOR");
    const int time = table.fieldIndex(u"TIME");
    const int date = table.fieldIndex(u"DAT");
    const int material = table.fieldIndex(u"COD_MAT");
    const int weight = table.fieldIndex(u"VES");
    // From the end: a busy day holds tens of thousands of records, and the
    // six wanted are among the last.
    int missing = DoserCount;
    for (std::int64_t n = table.recordCount() - 1; n >= 0 && missing > 0; --n) {
        if (!table.goTo(n) || table.isDeleted())
            continue;
        bool isNumber = false;
        const int k = table.text(doser).trimmed().toInt(&isNumber);
        if (!isNumber || k < 1 || k > DoserCount || found[k - 1])
            continue;
        const auto at = platform::parseStoredTime(table.text(time).trimmed());
        const auto code = table.text(material).trimmed().toUInt(&isNumber);
        const auto kg = table.integer(weight);
        if (!at || !isNumber || code > 255 || !kg || *kg < 0 || *kg > 65535)
            continue;
        const auto recordDay = table.date(date);
        found[k - 1] =
            FinishedDose{QDateTime(recordDay.value_or(day), *at), static_cast<std::uint8_t>(code),
                         static_cast<std::uint16_t>(*kg)};
        --missing;
    }
    table.close();
    return found;
}

} // namespace tarvok::live
