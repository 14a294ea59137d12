// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/stream_cursor.h"

#include "tables/daily_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>

#include <algorithm>

namespace tarvok::publish {

namespace {

// Reads only the first 12 bytes and takes two little-endian 16-bit values at offsets 8 and 10 as
// header and record length; a file that cannot be opened, is shorter than 12 bytes, has a header
// under 33 or a record length under 1 gives nullopt.
std::optional<Geometry> readGeometry(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray head = f.read(12);
    if (head.size() < 12)
        return std::nullopt;
    const auto u16 = [&](int at) {
        return static_cast<int>(static_cast<unsigned char>(head[at])) |
               static_cast<int>(static_cast<unsigned char>(head[at + 1])) << 8;
    };
    Geometry g{u16(8), u16(10)};
    if (g.headerLength < 33 || g.recordLength < 1)
        return std::nullopt;
    return g;
}

} // namespace

QList<DailyCount> countDailyFiles(const QString& dir, const QString& prefix,
                                  QHash<QString, Geometry>& cache)
{
    QList<DailyCount> files;
    const QFileInfoList entries =
        QDir(dir).entryInfoList({prefix + QStringLiteral("*.dbf")}, QDir::Files, QDir::Name);
    QSet<QString> seen;
    // Entries come in name order, and names whose date cannot be parsed are skipped without being
    // marked seen.
    for (const QFileInfo& info : entries) {
        const QString name = info.fileName();
        const auto date = tables::DailyFileDate(prefix, name);
        if (!date)
            continue;
        seen.insert(name);
        auto cached = cache.constFind(name);
        if (cached == cache.constEnd()) {
            // A file being created has no header yet: counted at the next scan.
            const auto g = readGeometry(info.filePath());
            if (!g)
                continue;
            cached = cache.insert(name, *g);
        }
        // Integer division drops a partly written last record. For example, a size of 1000 with a
        // header of 100 and records of 50 gives 900 / 50 = 18 records.
        const qint64 body = info.size() - cached->headerLength;
        files.append({name, *date, body > 0 ? body / cached->recordLength : 0});
    }
    // Geometry is dropped for names absent from this listing, so a file that reappears under the
    // same name has its header read again.
    for (auto it = cache.begin(); it != cache.end();)
        it = seen.contains(it.key()) ? std::next(it) : cache.erase(it);
    // The sort is stable, so files sharing a date keep the name order of the listing.
    std::stable_sort(files.begin(), files.end(),
                     [](const DailyCount& a, const DailyCount& b) { return a.date < b.date; });
    return files;
}

StreamCursor::Update StreamCursor::update(const QList<DailyCount>& files, const QDate& today,
                                          bool live)
{
    Update result;
    QSet<QString> present;
    for (const DailyCount& f : files)
        present.insert(f.name);

    // Files retention took away: what they still owed is lost.
    for (auto it = assigned_.begin(); it != assigned_.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        for (Run& run : runs_) {
            if (run.file != it.key() || run.lost)
                continue;
            for (std::int64_t s = std::max(run.firstSeq, acked_ + 1); s < run.endSeq(); ++s)
                if (!ackedAhead_.contains(s))
                    ++result.lost;
            run.lost = true;
        }
        it = assigned_.erase(it);
    }

    for (const DailyCount& f : files) {
        auto known = assigned_.find(f.name);
        if (known == assigned_.end()) {
            // This applies only to a fresh cursor; fromJson sets started_. On a first update with
            // files for yesterday (40 records) and today (10 records), yesterday is recorded as 40
            // already numbered, and today's records get numbers 1 to 10.
            const bool alreadyOut = !started_ && f.date < today;
            known = assigned_.insert(f.name, alreadyOut ? f.records : 0);
        }
        // A file that shrank (replaced after damage) keeps its numbering:
        // records it no longer has are skipped when they come up.
        if (f.records <= *known)
            continue;
        const std::int64_t count = f.records - *known;
        Run* last = runs_.isEmpty() ? nullptr : &runs_.last();
        // New records extend the last run only when they continue it in file, live flag, sequence
        // and record index; otherwise a new run starts at nextSeq_. This keeps runs_ ordered by
        // firstSeq with no overlaps.
        if (last && !last->lost && last->file == f.name && last->live == live &&
            last->endSeq() == nextSeq_ && last->firstRecord + last->count == *known) {
            last->count += count;
        } else {
            runs_.append({nextSeq_, f.name, *known, count, false, live});
        }
        nextSeq_ += count;
        result.added += count;
        *known = f.records;
    }
    started_ = true;
    settle();
    return result;
}

// upper_bound finds the first run starting after seq, and the run before it is the only candidate.
// With runs [1,10) and [10,15), seq 12 picks index 1, while seq 15 gives -1.
int StreamCursor::runIndex(std::int64_t seq) const
{
    auto it = std::upper_bound(runs_.begin(), runs_.end(), seq,
                               [](std::int64_t s, const Run& r) { return s < r.firstSeq; });
    if (it == runs_.begin())
        return -1;
    --it;
    return seq < it->endSeq() ? static_cast<int>(it - runs_.begin()) : -1;
}

std::optional<StreamCursor::Position> StreamCursor::locate(std::int64_t seq) const
{
    if (seq <= acked_ || ackedAhead_.contains(seq))
        return std::nullopt;
    const int i = runIndex(seq);
    if (i < 0 || runs_[i].lost)
        return std::nullopt;
    const Run& r = runs_[i];
    // The record index is the run's offset: for a run with firstSeq 10 and firstRecord 40, seq 12
    // maps to record 42.
    return Position{r.file, r.firstRecord + (seq - r.firstSeq), r.live};
}

std::int64_t StreamCursor::nextToSend(std::int64_t seq) const
{
    // A lost run is jumped over whole. An acknowledged-ahead number is stepped over one at a time,
    // so the result is either unsent and locatable or equals nextSeq_.
    seq = std::max(seq, acked_ + 1);
    while (seq < nextSeq_) {
        const int i = runIndex(seq);
        if (i >= 0 && runs_[i].lost) {
            seq = runs_[i].endSeq();
            continue;
        }
        if (!ackedAhead_.contains(seq))
            break;
        ++seq;
    }
    return seq;
}

void StreamCursor::acknowledge(std::int64_t seq)
{
    // Numbers already settled or never assigned are ignored, so a repeated or stray
    // acknowledgement changes nothing.
    if (seq <= acked_ || seq >= nextSeq_)
        return;
    ackedAhead_.insert(seq);
    settle();
}

void StreamCursor::markHistoric()
{
    for (Run& r : runs_)
        r.live = false;
}

void StreamCursor::settle()
{
    // acked_ advances over a contiguous stretch of acknowledged-ahead numbers and whole lost runs.
    // For example, acked_ 4 with ackedAhead_ {5, 6, 8} becomes 6, and 8 waits for 7.
    for (;;) {
        const std::int64_t s = acked_ + 1;
        if (s >= nextSeq_)
            break;
        if (ackedAhead_.remove(s)) {
            acked_ = s;
            continue;
        }
        const int i = runIndex(s);
        if (i >= 0 && runs_[i].lost) {
            acked_ = runs_[i].endSeq() - 1;
            continue;
        }
        break;
    }
    // A run is removed once its last number is at or below acked_, so runs_ holds only runs that
    // still owe something.
    while (!runs_.isEmpty() && runs_.first().endSeq() <= acked_ + 1)
        runs_.removeFirst();
    // Acknowledgements are taken in order per stream, so ackedAhead_ stays
    // small; numbers below acked_ are no longer needed.
    for (auto it = ackedAhead_.begin(); it != ackedAhead_.end();)
        it = *it <= acked_ ? ackedAhead_.erase(it) : std::next(it);
}

QJsonObject StreamCursor::toJson() const
{
    QJsonArray runs;
    // Each run is a five-element array. The live flag is left out, so every run read back comes in
    // as historic.
    for (const Run& r : runs_)
        runs.append(QJsonArray{static_cast<qint64>(r.firstSeq), r.file,
                               static_cast<qint64>(r.firstRecord), static_cast<qint64>(r.count),
                               r.lost});
    QJsonObject files;
    for (auto it = assigned_.cbegin(); it != assigned_.cend(); ++it)
        files.insert(it.key(), static_cast<qint64>(it.value()));
    // Numbers acknowledged ahead are not kept: after a restart they go once
    // more, which a consumer drops as duplicates.
    return {{QStringLiteral("next"), static_cast<qint64>(nextSeq_)},
            {QStringLiteral("acked"), static_cast<qint64>(acked_)},
            {QStringLiteral("runs"), runs},
            {QStringLiteral("files"), files}};
}

std::optional<StreamCursor> StreamCursor::fromJson(const QJsonObject& object)
{
    StreamCursor c;
    c.started_ = true;
    // A missing field reads as -1 and fails the checks. A cursor needs next ≥ 1 and 0 ≤ acked <
    // next.
    c.nextSeq_ = object.value(QStringLiteral("next")).toInteger(-1);
    c.acked_ = object.value(QStringLiteral("acked")).toInteger(-1);
    if (c.nextSeq_ < 1 || c.acked_ < 0 || c.acked_ >= c.nextSeq_)
        return std::nullopt;
    std::int64_t expected = -1;
    for (const QJsonValue& v : object.value(QStringLiteral("runs")).toArray()) {
        const QJsonArray a = v.toArray();
        Run r{a.at(0).toInteger(-1), a.at(1).toString(), a.at(2).toInteger(-1),
              a.at(3).toInteger(-1), a.at(4).toBool(),   false};
        // Runs must have all five fields, a file name and a positive count, end at or before next,
        // and not start before the previous run ends.
        if (a.size() != 5 || r.firstSeq < 1 || r.file.isEmpty() || r.firstRecord < 0 ||
            r.count < 1 || r.endSeq() > c.nextSeq_ || (expected >= 0 && r.firstSeq < expected))
            return std::nullopt;
        expected = r.endSeq();
        c.runs_.append(r);
    }
    const QJsonObject files = object.value(QStringLiteral("files")).toObject();
    for (auto it = files.begin(); it != files.end(); ++it) {
        const std::int64_t n = it.value().toInteger(-1);
        if (n < 0)
            return std::nullopt;
        c.assigned_.insert(it.key(), n);
    }
    // Settling here drops runs already covered by acked and folds in any lost runs at the front.
    c.settle();
    return c;
}

} // namespace tarvok::publish

#include "platform/durable_file.h"

#include <QJsonDocument>

namespace tarvok::publish {

namespace {
// The array index is the stream number used by cursor(int).
const char* const StreamKeys[] = {"events", "doses", "archive"};
}

std::optional<StreamCursor>& BacklogState::cursor(int stream)
{
    // Any number other than 0 or 1 selects archive.
    return stream == 0 ? events : stream == 1 ? doses : archive;
}

const std::optional<StreamCursor>& BacklogState::cursor(int stream) const
{
    return stream == 0 ? events : stream == 1 ? doses : archive;
}

BacklogState BacklogState::load(const QString& path, QString* error)
{
    BacklogState state;
    QFile f(path);
    // A missing file gives session 0 and no cursors, that is, a first start.
    if (!f.exists())
        return state;
    QJsonParseError parse{};
    // A file that cannot be opened, is 16 MiB or larger, or does not parse yields an empty
    // document. Its session then reads as -1, and the whole state is discarded.
    const QJsonDocument doc = f.open(QIODevice::ReadOnly) && f.size() < 16 * 1024 * 1024
                                  ? QJsonDocument::fromJson(f.readAll(), &parse)
                                  : QJsonDocument();
    const QJsonObject o = doc.object();
    state.session = o.value(QStringLiteral("session")).toInteger(-1);
    if (state.session < 0) {
        if (error)
            *error = QStringLiteral("%1: damaged, publishing starts afresh").arg(path);
        return {};
    }
    for (int s = 0; s < 3; ++s) {
        const QJsonValue v = o.value(QString::fromLatin1(StreamKeys[s]));
        // A stream absent from the file keeps no cursor. A damaged one is reset to nullopt and
        // reported; a later damaged stream overwrites the message.
        if (v.isUndefined())
            continue;
        state.cursor(s) = StreamCursor::fromJson(v.toObject());
        if (!state.cursor(s) && error)
            *error = QStringLiteral("%1: the %2 cursor is damaged and starts afresh")
                         .arg(path, QString::fromLatin1(StreamKeys[s]));
    }
    return state;
}

QString BacklogState::save(const QString& path) const
{
    QJsonObject o{{QStringLiteral("session"), static_cast<qint64>(session)}};
    // Streams without a cursor are left out, and load reads them back as absent.
    for (int s = 0; s < 3; ++s) {
        const auto& c = cursor(s);
        if (c)
            o.insert(QString::fromLatin1(StreamKeys[s]), c->toJson());
    }
    return platform::writeFileDurably(path, QJsonDocument(o).toJson(QJsonDocument::Compact));
}

} // namespace tarvok::publish
