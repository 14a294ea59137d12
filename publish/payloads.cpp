// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/payloads.h"

#include "platform/clock.h"
#include "tables/dbf_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>

namespace tarvok::publish {

QString streamTopic(Stream stream)
{
    // The Archive case breaks to the shared return below, so every enumerator gets a value and the
    // function returns on every path.
    switch (stream) {
    case Stream::Events:
        return QStringLiteral("events");
    case Stream::Doses:
        return QStringLiteral("doses");
    case Stream::Archive:
        break;
    }
    return QStringLiteral("archive");
}

QString streamPrefix(Stream stream)
{
    switch (stream) {
    case Stream::Events:
        return QStringLiteral("jur_");
    case Stream::Doses:
        return QStringLiteral("doz_");
    case Stream::Archive:
        break;
    }
    return QStringLiteral("arh_");
}

// An invalid date or an unparsable stored time gives an invalid QDateTime, which the payload
// helpers turn into nulls.
QDateTime storedInstant(const QDate& date, const QString& storedTime)
{
    const auto time = platform::parseStoredTime(storedTime);
    if (!date.isValid() || !time)
        return {};
    return QDateTime(date, *time);
}

namespace {

QJsonValue number(const tables::DbfTable& table, int field)
{
    // An empty or unreadable field becomes JSON null rather than 0, so a consumer can tell "no
    // value" from zero.
    const auto n = table.integer(field);
    return n ? QJsonValue(static_cast<qint64>(*n)) : QJsonValue(QJsonValue::Null);
}

QJsonValue number(const tables::DbfTable& table, const QString& field)
{
    return number(table, table.fieldIndex(field));
}

// Local time with its offset ("2024-01-05T09:15:00+03:00"), or null.
QJsonValue isoTime(const QDateTime& at)
{
    if (!at.isValid())
        return QJsonValue::Null;
    // Written out by hand: Qt's ISO form says "Z" for a zero offset, and
    // consumers that parse "+HH:MM" are told the offset the same way always.
    const int offset = at.offsetFromUtc();
    // offsetFromUtc is in seconds. For example, 10800 gives 180 minutes, so "+03:00"; -16200 gives
    // 270, so "-04:30"; zero gives "+00:00".
    const int minutes = std::abs(offset) / 60;
    return at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
               .arg(minutes / 60, 2, 10, QLatin1Char('0'))
               .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QJsonValue epochMs(const QDateTime& at)
{
    return at.isValid() ? QJsonValue(at.toMSecsSinceEpoch()) : QJsonValue(QJsonValue::Null);
}

QJsonArray doserNumbers(const tables::DbfTable& table, const char* prefix)
{
    QJsonArray values;
    // Reads fields prefix1 to prefix6, such as ZAD1 to ZAD6. Nulls stay in place, so index k-1
    // always belongs to doser k.
    for (int k = 1; k <= 6; ++k)
        values.append(number(table, QString::fromLatin1(prefix) + QString::number(k)));
    return values;
}

QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

QByteArray recordPayload(Stream stream, const tables::DbfTable& table, const RecordMeta& meta)
{
    // A missing DAT becomes an invalid QDate, so both "ts" and "time" come out null.
    const QDateTime at = storedInstant(table.date(QStringLiteral("DAT")).value_or(QDate()),
                                       table.text(QStringLiteral("TIME")));
    // These fields are common to every stream; the switch below adds the stream's own fields.
    // QJsonObject keeps keys sorted by name, so the serialized order is alphabetical, not
    // insertion order.
    QJsonObject o{{QStringLiteral("seq"), static_cast<qint64>(meta.seq)},
                  {QStringLiteral("session"), static_cast<qint64>(meta.session)},
                  {QStringLiteral("ts"), epochMs(at)},
                  {QStringLiteral("time"), isoTime(at)},
                  {QStringLiteral("hist"), meta.hist}};
    switch (stream) {
    case Stream::Events:
        o.insert(QStringLiteral("code"), number(table, QStringLiteral("CODZ")));
        o.insert(QStringLiteral("text"), table.text(QStringLiteral("REC_STR")));
        break;
    case Stream::Doses: {
        const QString doser = table.text(QStringLiteral("DOZATOR"));
        bool isNumber = false;
        // A text like "12" goes out as the number 12; anything that does not parse, such as "A",
        // goes out as the string itself.
        const int doserNumber = doser.toInt(&isNumber);
        o.insert(QStringLiteral("doser"), isNumber ? QJsonValue(doserNumber) : QJsonValue(doser));
        o.insert(QStringLiteral("setpoint"), number(table, QStringLiteral("ZAD")));
        o.insert(QStringLiteral("task"), number(table, QStringLiteral("SKOR_ZAD")));
        o.insert(QStringLiteral("material"), table.text(QStringLiteral("COD_MAT")));
        o.insert(QStringLiteral("weight"), number(table, QStringLiteral("VES")));
        // The recorder stores the mode in Russian whatever the language; a
        // foreign file's text goes out as it is.
        const QString mode = table.text(QStringLiteral("REG_DOZ"));
        // Only the two known Russian words are mapped; any other text, including an empty one,
        // passes through unchanged.
        o.insert(QStringLiteral("mode"), mode == QStringLiteral("Автомат") ? QStringLiteral("auto")
                                         : mode == QStringLiteral("Ручной")
                                             ? QStringLiteral("manual")
                                             : mode);
        break;
    }
    case Stream::Archive:
        // Each archive record carries three six-element arrays, indexed by doser.
        o.insert(QStringLiteral("setpoint"), doserNumbers(table, "ZAD"));
        o.insert(QStringLiteral("corrected"), doserNumbers(table, "KOR"));
        o.insert(QStringLiteral("weight"), doserNumbers(table, "VES"));
        break;
    }
    return compact(o);
}

QByteArray statusPayload(bool online, std::int64_t session, const QString& version)
{
    // For example, online with session 5 serializes as
    // {"session":5,"state":"online","version":"…"}.
    return compact(
        {{QStringLiteral("state"), online ? QStringLiteral("online") : QStringLiteral("offline")},
         {QStringLiteral("session"), static_cast<qint64>(session)},
         {QStringLiteral("version"), version}});
}

QByteArray linkPayload(LinkState state, const QDateTime& at)
{
    // Any state other than Good or Lost, Unknown included, is published as "unknown".
    const QString name = state == LinkState::Good   ? QStringLiteral("good")
                         : state == LinkState::Lost ? QStringLiteral("lost")
                                                    : QStringLiteral("unknown");
    return compact({{QStringLiteral("state"), name}, {QStringLiteral("ts"), epochMs(at)}});
}

QByteArray alarmsPayload(const QDateTime& at, const QList<ActiveAlarm>& active)
{
    QJsonArray list;
    // Alarms keep the order of the list passed in. An invalid "since" becomes null through
    // epochMs.
    for (const ActiveAlarm& a : active)
        list.append(QJsonObject{{QStringLiteral("byte"), a.byte},
                                {QStringLiteral("bit"), a.bit},
                                {QStringLiteral("text"), a.text},
                                {QStringLiteral("since"), epochMs(a.since)}});
    return compact({{QStringLiteral("ts"), epochMs(at)}, {QStringLiteral("active"), list}});
}

} // namespace tarvok::publish
