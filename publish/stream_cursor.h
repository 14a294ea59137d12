// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace tarvok::publish {

// One daily file of a stream as it is on disk now.
struct DailyCount {
    QString name; // bare file name
    QDate date;   // the date its name carries
    std::int64_t records = 0;
};

// The stream's daily files in dir (prefix*.dbf with a valid date in the
// name), oldest first, each with the whole records it holds, taken from its
// size and its header's geometry. Geometry is read once per file and kept in
// cache, so a scan costs one directory listing and one stat per file.
struct Geometry {
    int headerLength = 0;
    int recordLength = 0;
};
QList<DailyCount> countDailyFiles(const QString& dir, const QString& prefix,
                                  QHash<QString, Geometry>& cache);

// The backlog of one published stream, kept over the daily files themselves
// instead of a second copy of every record: sequence numbers are handed out
// in runs, each run naming the file and the first record it covers, and a
// run is forgotten once every number in it has been acknowledged by the
// broker. Numbers are assigned to every record a file gains, also records
// written late into an older day's file; a file removed by retention before
// its records were acknowledged makes those numbers lost (skipped and
// counted), never reused.
class StreamCursor {
public:
    struct Run {
        std::int64_t firstSeq = 0;
        QString file;
        std::int64_t firstRecord = 0;
        std::int64_t count = 0;
        bool lost = false; // its file went before the run was acknowledged
        bool live = false; // not persisted: assigned while the broker was reachable
        std::int64_t endSeq() const { return firstSeq + count; }
    };
    struct Position {
        QString file;
        std::int64_t record = 0;
        bool live = false;
    };
    struct Update {
        std::int64_t added = 0; // numbers assigned
        std::int64_t lost = 0;  // unacknowledged records whose file went
    };

    // Takes in the files as they are now. On the cursor's very first update
    // files dated before today count as published already: a newly
    // configured broker gets the day's records, not the whole retention.
    Update update(const QList<DailyCount>& files, const QDate& today, bool live);

    // Where the record of seq is; nullopt when it is acknowledged, lost or
    // not assigned.
    std::optional<Position> locate(std::int64_t seq) const;
    // The broker has this one; numbers may be acknowledged out of order.
    void acknowledge(std::int64_t seq);
    // The connection went: what was assigned is history when it goes out.
    void markHistoric();

    std::int64_t nextSeq() const { return nextSeq_; }
    // Every number up to this one is acknowledged or lost.
    std::int64_t acknowledged() const { return acked_; }
    std::int64_t pending() const { return nextSeq_ - 1 - acked_; }
    // The next number at or after seq that still has to go, or nextSeq().
    std::int64_t nextToSend(std::int64_t seq) const;
    const QList<Run>& runs() const { return runs_; }

    QJsonObject toJson() const;
    // A damaged object gives nullopt: the caller starts a fresh cursor.
    static std::optional<StreamCursor> fromJson(const QJsonObject& object);

private:
    void settle();
    int runIndex(std::int64_t seq) const;

    bool started_ = false;
    std::int64_t nextSeq_ = 1;
    std::int64_t acked_ = 0;
    QList<Run> runs_;
    QHash<QString, std::int64_t> assigned_; // records numbered per file
    QSet<std::int64_t> ackedAhead_;         // acknowledged beyond acked_ + 1
};

} // namespace tarvok::publish

namespace tarvok::publish {

// What the publisher keeps across runs, in one small JSON file of the
// working folder: the session number and each stream's cursor.
struct BacklogState {
    std::int64_t session = 0;
    std::optional<StreamCursor> events, doses, archive;

    std::optional<StreamCursor>& cursor(int stream);
    const std::optional<StreamCursor>& cursor(int stream) const;
    // A missing file is a first start; a damaged one too, and error says so.
    static BacklogState load(const QString& path, QString* error = nullptr);
    // Written durably (temporary file, sync, rename, folder sync); returns
    // the reason when it failed.
    QString save(const QString& path) const;
};

} // namespace tarvok::publish
