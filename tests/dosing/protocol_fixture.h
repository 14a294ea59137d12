// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// Protocol days written straight through the table engine, for the viewer,
// shift report, command-line and benchmark code that reads them back.

#include "dosing/dose_recorder.h"
#include "platform/paths.h"
#include "tables/daily_files.h"
#include "tables/dbf_table.h"

#include <QDate>
#include <QList>
#include <QString>

#include <initializer_list>
#include <optional>

namespace tarvok::testing {

// One protocol record; no ves stores a blank VES.
struct Dose {
    QString time;
    QString codMat = QStringLiteral("07");
    std::optional<qint64> ves = 100;
    QString regDoz = QStringLiteral("Автомат");
    QString dozator = QStringLiteral("1");
    int skorZad = 100;
};

inline QString protocolFile(const QString& dir, const QDate& day)
{
    return platform::joinPath(dir, tables::DailyFileName(QStringLiteral("doz_"), day));
}

// Writes the day's file in dir afresh; false (with the reason in error) when
// the engine refused.
inline bool writeProtocolDay(const QString& dir, const QDate& day, const QList<Dose>& doses,
                             QString* error = nullptr)
{
    tables::DbfTable t;
    t.setPath(protocolFile(dir, day));
    auto fail = [error](const tables::Error& e) {
        if (error)
            *error = e.message;
        return false;
    };
    if (auto e = t.create(dosing::DoseRecorder::fields()))
        return fail(*e);
    if (auto e = t.open())
        return fail(*e);
    for (const Dose& d : doses) {
        t.beginRecord();
        (void)t.setText(u"TIME", d.time);
        (void)t.setDate(u"DAT", day);
        const QStringList hm = d.time.split(u':');
        (void)t.setInteger(u"HOUR", hm.value(0).trimmed().toInt());
        (void)t.setInteger(u"MIN", hm.value(1).toInt());
        (void)t.setText(u"DOZATOR", d.dozator);
        (void)t.setInteger(u"ZAD", d.skorZad);
        (void)t.setInteger(u"SKOR_ZAD", d.skorZad);
        (void)t.setText(u"COD_MAT", d.codMat);
        if (d.ves)
            (void)t.setInteger(u"VES", *d.ves);
        (void)t.setText(u"REG_DOZ", d.regDoz);
        if (auto e = t.post())
            return fail(*e);
    }
    if (auto e = t.close())
        return fail(*e);
    return true;
}

// Texts written in the tests as plain (UTF-8) literals.
inline QStringList texts(std::initializer_list<const char*> items)
{
    QStringList out;
    for (const char* item : items)
        out.append(QString::fromUtf8(item));
    return out;
}

inline QList<Dose> dosesAt(std::initializer_list<const char*> times)
{
    QList<Dose> doses;
    for (const char* time : times)
        doses.append(Dose{QString::fromUtf8(time)});
    return doses;
}

} // namespace tarvok::testing
