// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <cstdint>

namespace tarvok::tables {
class DbfTable;
}

namespace tarvok::publish {

// The recorded kinds published record by record, each from its daily files.
enum class Stream { Events, Doses, Archive };
inline constexpr Stream AllStreams[] = {Stream::Events, Stream::Doses, Stream::Archive};
inline constexpr int StreamCount = 3;

// "events", "doses", "archive": the topic under the root.
QString streamTopic(Stream stream);
// "jur_", "doz_", "arh_": the daily files the stream's records are in.
QString streamPrefix(Stream stream);

struct RecordMeta {
    std::int64_t seq = 0;
    std::int64_t session = 0;
    bool hist = false;
};

// The instant a record's stored local date and time name; invalid when
// either is blank or unreadable.
QDateTime storedInstant(const QDate& date, const QString& storedTime);

// One JSON object for the table's current record of that stream: the
// fields under their published names, numbers as numbers, `time` the stored
// local time with the UTC offset in force then, `ts` the same instant in
// UTC milliseconds (both null when the record carries no readable time).
QByteArray recordPayload(Stream stream, const tables::DbfTable& table, const RecordMeta& meta);

QByteArray statusPayload(bool online, std::int64_t session, const QString& version);

enum class LinkState { Unknown, Good, Lost };
QByteArray linkPayload(LinkState state, const QDateTime& at);

struct ActiveAlarm {
    int byte = 0; // controller image byte
    int bit = 0;
    QString text;
    QDateTime since;
    bool operator==(const ActiveAlarm&) const = default;
};
QByteArray alarmsPayload(const QDateTime& at, const QList<ActiveAlarm>& active);

} // namespace tarvok::publish
