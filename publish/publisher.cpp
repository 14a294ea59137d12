// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/publisher.h"

#include "platform/tcp_probe.h"
#include "publish/stream_cursor.h"
#include "tables/dbf_table.h"

#include <MQTTAsync.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>

namespace tarvok::publish {

namespace {

// Messages in flight per stream. Together with the three retained topics
// they stay within the 20 a broker allows by default (Mosquitto's
// max_inflight_messages), so no broker has to refuse or queue them, and
// events and doses keep windows of their own next to an archive catch-up.
constexpr int Window[StreamCount] = {4, 4, 8};
constexpr int MaxInflight = 20;
// Archive catch-up: at most this many per tick, so that a day of archive
// (about 170,000 records) goes in well under a minute while the link to the
// broker stays free for live events.
constexpr int ArchivePerTick = 500;
constexpr int TickMs = 100;
constexpr int ScanMs = 500;
constexpr int SaveMs = 500;
constexpr int KeepAliveSeconds = 10;
constexpr int ConnectTimeoutSeconds = 10;
constexpr int MaxBackoffSeconds = 60;

enum Kind { KindEvents = 0, KindDoses = 1, KindArchive = 2, KindStatus, KindLink, KindAlarms };
constexpr int RetainedCount = 3;

} // namespace

class PublishWorker : public QObject {
public:
    // What Paho's threads get back as context: never dereferenced after
    // the worker destroyed the client it was given to.
    struct Tag {
        PublishWorker* worker;
        quint64 epoch;
        int kind;
        std::int64_t seq;
    };

    PublishWorker(MqttConfig config, QString dir, QString version, BacklogState state,
                  Publisher* owner)
        : config_(std::move(config)), dir_(std::move(dir)), version_(std::move(version)),
          state_(std::move(state)), owner_(owner)
    {
        statePath_ = QDir(dir_).filePath(QStringLiteral("mqtt_state.json"));
        enabled_[KindArchive] = config_.archive;
        for (int s = 0; s < StreamCount; ++s)
            if (enabled_[s] && !state_.cursor(s))
                state_.cursor(s) = StreamCursor();
        if (!config_.archive)
            state_.archive.reset();
        retained_[0].topic = config_.topic(QStringLiteral("status")).toUtf8();
        retained_[1].topic = config_.topic(QStringLiteral("link")).toUtf8();
        retained_[2].topic = config_.topic(QStringLiteral("alarms")).toUtf8();
        for (int s = 0; s < StreamCount; ++s)
            topics_[s] = config_.topic(streamTopic(AllStreams[s])).toUtf8();
        offline_ = statusPayload(false, state_.session, version_);
        uri_ = config_.serverUri().toUtf8();
        clientId_ = config_.clientId.toUtf8();
        user_ = config_.user.toUtf8();
        ca_ = QFile::encodeName(config_.caFile);
        cert_ = QFile::encodeName(config_.certFile);
        key_ = QFile::encodeName(config_.keyFile);
    }

    ~PublishWorker() override { destroyClient(); }

    std::int64_t session() const { return state_.session; }

    void begin()
    {
        scanTimer_ = new QTimer(this);
        connect(scanTimer_, &QTimer::timeout, this, [this] { scan(); });
        scanTimer_->start(ScanMs);
        tickTimer_ = new QTimer(this);
        connect(tickTimer_, &QTimer::timeout, this, [this] {
            tokens_ = ArchivePerTick;
            pump();
        });
        tickTimer_->start(TickMs);
        saveTimer_ = new QTimer(this);
        saveTimer_->setSingleShot(true);
        connect(saveTimer_, &QTimer::timeout, this, [this] { save(); });
        retryTimer_ = new QTimer(this);
        retryTimer_->setSingleShot(true);
        connect(retryTimer_, &QTimer::timeout, this, [this] { connectNow(); });
        // The new session number is on disk before it is published: a run
        // killed early never shares its number with the next one.
        save();
        scan();
        connectNow();
    }

    void scan()
    {
        const QDate today = QDate::currentDate();
        bool changed = false;
        for (int s = 0; s < StreamCount; ++s) {
            if (!enabled_[s])
                continue;
            const auto files = countDailyFiles(dir_, streamPrefix(AllStreams[s]), geometry_[s]);
            const auto update = state_.cursor(s)->update(files, today, connected_);
            if (update.lost > 0)
                tellLost(s, update.lost);
            changed = changed || update.added > 0 || update.lost > 0;
        }
        // Numbers are on disk before any of them goes out, so a number
        // the broker has seen is never given to another record.
        if (changed)
            save();
        pump();
    }

    void setRetained(int slot, QByteArray payload)
    {
        Retained& r = retained_[slot];
        if (r.payload == payload)
            return;
        r.payload = std::move(payload);
        r.dirty = true;
        pump();
    }

    void beginStop(int flushMs)
    {
        stopping_ = true;
        retryTimer_->stop();
        scan();
        if (!connected_) {
            // Nothing can go now; the will tells the broker, if it ever
            // had us, and the backlog waits for the next start.
            finish();
            return;
        }
        retained_[0].payload = offline_;
        retained_[0].dirty = true;
        offlineAcked_ = false;
        pump();
        QTimer::singleShot(std::max(0, flushMs), this, [this] { finish(); });
        checkStopped();
    }

    // --- Paho callbacks, on Paho's threads: copy and post, nothing else. ---

    static void onConnected(void* context, MQTTAsync_successData5*)
    {
        const Tag tag = *static_cast<Tag*>(context);
        QMetaObject::invokeMethod(
            tag.worker, [tag] { tag.worker->connected(tag.epoch); }, Qt::QueuedConnection);
    }

    static void onConnectFailed(void* context, MQTTAsync_failureData5* response)
    {
        const Tag tag = *static_cast<Tag*>(context);
        const int reason = response ? static_cast<int>(response->reasonCode) : 0;
        const int code = response ? response->code : 0;
        const QString message =
            response && response->message ? QString::fromUtf8(response->message) : QString();
        QMetaObject::invokeMethod(
            tag.worker,
            [tag, reason, code, message] {
                tag.worker->connectFailed(tag.epoch, reason, code, message);
            },
            Qt::QueuedConnection);
    }

    static void onConnectionLost(void* context, char* cause)
    {
        const Tag tag = *static_cast<Tag*>(context);
        const QString why = cause ? QString::fromUtf8(cause) : QString();
        QMetaObject::invokeMethod(
            tag.worker, [tag, why] { tag.worker->lost(tag.epoch, why); }, Qt::QueuedConnection);
    }

    static int onMessage(void*, char* topic, int, MQTTAsync_message* message)
    {
        // Nothing is subscribed; a broker's stray delivery is dropped.
        MQTTAsync_freeMessage(&message);
        MQTTAsync_free(topic);
        return 1;
    }

    static void onSent(void* context, MQTTAsync_successData5*)
    {
        Tag* tag = static_cast<Tag*>(context);
        const Tag copy = *tag;
        QMetaObject::invokeMethod(
            copy.worker, [copy, tag] { copy.worker->sent(copy, tag, true, 0, QString()); },
            Qt::QueuedConnection);
    }

    static void onSendFailed(void* context, MQTTAsync_failureData5* response)
    {
        Tag* tag = static_cast<Tag*>(context);
        const Tag copy = *tag;
        const int reason = response ? static_cast<int>(response->reasonCode) : 0;
        const QString message =
            response && response->message ? QString::fromUtf8(response->message) : QString();
        QMetaObject::invokeMethod(
            copy.worker,
            [copy, tag, reason, message] { copy.worker->sent(copy, tag, false, reason, message); },
            Qt::QueuedConnection);
    }

    static int onTlsError(const char* text, size_t length, void* context)
    {
        auto* worker = static_cast<PublishWorker*>(context);
        QMutexLocker lock(&worker->tlsMutex_);
        worker->tlsError_ = QString::fromUtf8(text, static_cast<qsizetype>(length)).trimmed();
        return 0;
    }

private:
    struct Retained {
        QByteArray topic;
        QByteArray payload;
        bool dirty = false;
        bool inflight = false;
    };

    void connectNow()
    {
        if (stopping_)
            return;
        destroyClient();
        ++epoch_;
        connTag_ = Tag{this, epoch_, -1, 0};
        {
            QMutexLocker lock(&tlsMutex_);
            tlsError_.clear();
        }
        MQTTAsync_createOptions create = MQTTAsync_createOptions_initializer5;
        // Durability is the cursor over the daily files; Paho keeps nothing.
        if (MQTTAsync_createWithOptions(&client_, uri_.constData(), clientId_.constData(),
                                        MQTTCLIENT_PERSISTENCE_NONE, nullptr,
                                        &create) != MQTTASYNC_SUCCESS) {
            client_ = nullptr;
            failed(Trouble::Unreachable,
                   QStringLiteral("cannot create a client for ") + QString::fromUtf8(uri_));
            return;
        }
        MQTTAsync_setCallbacks(client_, &connTag_, &PublishWorker::onConnectionLost,
                               &PublishWorker::onMessage, nullptr);

        MQTTAsync_willOptions will = MQTTAsync_willOptions_initializer;
        will.topicName = retained_[0].topic.constData();
        will.message = offline_.constData();
        will.retained = 1;
        will.qos = 1;

        MQTTAsync_SSLOptions ssl = MQTTAsync_SSLOptions_initializer;
        ssl.trustStore = ca_.constData();
        ssl.keyStore = cert_.isEmpty() ? nullptr : cert_.constData();
        ssl.privateKey = key_.isEmpty() ? nullptr : key_.constData();
        ssl.enableServerCertAuth = 1;
        ssl.verify = 1; // the host name too
        ssl.ssl_error_cb = &PublishWorker::onTlsError;
        ssl.ssl_error_context = this;

        MQTTAsync_connectOptions options = MQTTAsync_connectOptions_initializer5;
        options.keepAliveInterval = KeepAliveSeconds;
        // The broker may have lost the session anyway (restarted without
        // persistence): everything unacknowledged goes again on every
        // connection, so keeping a session would only add a second replay.
        options.cleanstart = 1;
        options.maxInflight = MaxInflight;
        options.will = &will;
        options.connectTimeout = ConnectTimeoutSeconds;
        options.automaticReconnect = 0;
        options.onSuccess5 = &PublishWorker::onConnected;
        options.onFailure5 = &PublishWorker::onConnectFailed;
        options.context = &connTag_;
        if (!user_.isEmpty())
            options.username = user_.constData();
        if (!config_.password.isEmpty()) {
            options.binarypwd.data = config_.password.constData();
            options.binarypwd.len = static_cast<int>(config_.password.size());
        }
        if (config_.tls())
            options.ssl = &ssl;
        const int rc = MQTTAsync_connect(client_, &options);
        if (rc != MQTTASYNC_SUCCESS)
            failed(Trouble::Unreachable,
                   QStringLiteral("connect to %1: %2")
                       .arg(QString::fromUtf8(uri_), QString::fromUtf8(MQTTAsync_strerror(rc))));
    }

    void destroyClient()
    {
        if (client_)
            MQTTAsync_destroy(&client_);
        client_ = nullptr;
        for (Tag* t : tags_)
            delete t;
        tags_.clear();
        connected_ = false;
    }

    void connected(quint64 epoch)
    {
        if (epoch != epoch_ || !client_)
            return;
        connected_ = true;
        ackedThisConnection_ = false;
        for (int s = 0; s < StreamCount; ++s) {
            inflight_[s].clear();
            if (enabled_[s])
                sendPos_[s] = state_.cursor(s)->acknowledged() + 1;
        }
        if (!stopping_)
            retained_[0].payload = statusPayload(true, state_.session, version_);
        for (Retained& r : retained_) {
            r.inflight = false;
            r.dirty = !r.payload.isEmpty();
        }
        if (troubled_ && !recovering_) {
            recovering_ = true;
            late_ = 0;
            for (int s = 0; s < StreamCount; ++s) {
                if (!enabled_[s])
                    continue;
                recoveryTarget_[s] = state_.cursor(s)->nextSeq() - 1;
                late_ += state_.cursor(s)->pending();
            }
        }
        pump();
        checkRecovered();
    }

    void connectFailed(quint64 epoch, int reason, int code, const QString& message)
    {
        if (epoch != epoch_)
            return;
        QString tls;
        {
            QMutexLocker lock(&tlsMutex_);
            tls = tlsError_;
        }
        Trouble trouble = Trouble::Unreachable;
        // The CONNACK's reason comes as the code under MQTT 5 (134, 135) and
        // as the 3.1.1 return code (4, 5) from older brokers. Mosquitto
        // answers a wrong password with 135 too.
        if (reason == MQTTREASONCODE_BAD_USER_NAME_OR_PASSWORD ||
            code == MQTTREASONCODE_BAD_USER_NAME_OR_PASSWORD || code == 4)
            trouble = Trouble::BadLogin;
        else if (reason == MQTTREASONCODE_NOT_AUTHORIZED || code == MQTTREASONCODE_NOT_AUTHORIZED ||
                 code == 5)
            trouble = Trouble::Denied;
        else if (config_.tls() &&
                 (!tls.isEmpty() ||
                  (!troubled_ && platform::tcpReachable(config_.host, config_.port, 2000))))
            // Paho checks the host name after the handshake and gives no
            // text for it: a broker that takes the TCP connection but not
            // the TLS session did not accept the certificate. Asked only
            // when the answer is told, once per outage.
            trouble = Trouble::Certificate;
        QString detail = failureText(QStringLiteral("connect to %1 failed"), reason, message);
        if (code)
            detail += QStringLiteral(" (code %1)").arg(code);
        if (!tls.isEmpty())
            detail += QStringLiteral(": ") + tls;
        failed(trouble, detail);
    }

    void lost(quint64 epoch, const QString& why)
    {
        if (epoch != epoch_)
            return;
        failed(Trouble::Unreachable,
               QStringLiteral("connection to %1 lost%2")
                   .arg(QString::fromUtf8(uri_),
                        why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }

    // For standard error: what failed, the broker's reason code by name and
    // the client library's own text.
    QString failureText(const QString& what, int reason, const QString& message) const
    {
        QString text = what.arg(QString::fromUtf8(uri_));
        if (reason)
            text += QStringLiteral(": reason %1 (%2)")
                        .arg(reason)
                        .arg(QString::fromUtf8(
                            MQTTReasonCode_toString(static_cast<MQTTReasonCodes>(reason))));
        if (!message.isEmpty())
            text += QStringLiteral(": ") + message;
        return text;
    }

    // The connection is gone or was refused: try again after the backoff.
    void failed(Trouble trouble, const QString& detail)
    {
        // A connection that goes down fails every publish in flight and
        // reports itself lost as well: only the first of those schedules the
        // next try, or twenty failures of one outage would double the pause
        // twenty times, to a minute.
        if (failedEpoch_ == epoch_)
            return;
        failedEpoch_ = epoch_;
        const bool wasConnected = connected_;
        connected_ = false;
        recovering_ = false;
        for (auto& set : inflight_)
            set.clear();
        for (int s = 0; s < StreamCount; ++s)
            if (enabled_[s])
                state_.cursor(s)->markHistoric();
        if (!troubled_) {
            troubled_ = true;
            report(trouble, detail);
        }
        if (stopping_)
            return;
        // A connection that took nothing does not reset the backoff: a
        // broker that accepts and then denies every message is not hammered.
        if (wasConnected && ackedThisConnection_)
            backoff_ = 1;
        retryTimer_->start(backoff_ * 1000);
        backoff_ = std::min(backoff_ * 2, MaxBackoffSeconds);
        // The client is not destroyed here: this may be its own callback's
        // aftermath; the next connectNow() replaces it.
    }

    void sent(const Tag& tag, Tag* pointer, bool ok, int reason, const QString& message)
    {
        if (tag.epoch != epoch_)
            return;
        if (tags_.erase(pointer))
            delete pointer;
        if (!ok) {
            const QString detail = failureText(reason ? QStringLiteral("publish to %1 refused")
                                                      : QStringLiteral("publish to %1 failed"),
                                               reason, message);
            const Trouble trouble =
                reason == MQTTREASONCODE_NOT_AUTHORIZED ? Trouble::Denied : Trouble::Unreachable;
            // What was refused stays in the backlog; the next connection,
            // after the backoff, sends it again.
            if (client_ && connected_) {
                MQTTAsync_disconnectOptions d = MQTTAsync_disconnectOptions_initializer5;
                d.timeout = 0;
                MQTTAsync_disconnect(client_, &d);
            }
            failed(trouble, detail);
            return;
        }
        ackedThisConnection_ = true;
        backoff_ = 1;
        if (tag.kind >= KindStatus) {
            Retained& r = retained_[tag.kind - KindStatus];
            r.inflight = false;
            if (tag.kind == KindStatus && stopping_ && tag.seq == 1)
                offlineAcked_ = true;
        } else {
            inflight_[tag.kind].remove(tag.seq);
            state_.cursor(tag.kind)->acknowledge(tag.seq);
            if (!saveTimer_->isActive())
                saveTimer_->start(SaveMs);
        }
        pump();
        checkRecovered();
        checkStopped();
    }

    bool publish(const QByteArray& topic, const QByteArray& payload, bool retained, int kind,
                 std::int64_t seq)
    {
        auto* tag = new Tag{this, epoch_, kind, seq};
        MQTTAsync_responseOptions response = MQTTAsync_responseOptions_initializer;
        response.onSuccess5 = &PublishWorker::onSent;
        response.onFailure5 = &PublishWorker::onSendFailed;
        response.context = tag;
        MQTTAsync_message message = MQTTAsync_message_initializer;
        message.payload = const_cast<char*>(payload.constData());
        message.payloadlen = static_cast<int>(payload.size());
        message.qos = 1;
        message.retained = retained ? 1 : 0;
        tags_.insert(tag);
        if (MQTTAsync_sendMessage(client_, topic.constData(), &message, &response) !=
            MQTTASYNC_SUCCESS) {
            tags_.erase(tag);
            delete tag;
            return false;
        }
        return true;
    }

    enum class Read { Ok, Missing, Later };

    Read readRecord(int s, const StreamCursor::Position& pos, const RecordMeta& meta,
                    QByteArray& payload)
    {
        tables::DbfTable& table = tables_[s];
        const QString path = QDir(dir_).filePath(pos.file);
        if (table.path() != path || !table.isOpen()) {
            table.setPath(path);
            if (table.open(tables::OpenMode::Read))
                return QFile::exists(path) ? Read::Later : Read::Missing;
        }
        if (pos.record >= table.recordCount() && table.refresh())
            return Read::Later;
        if (pos.record >= table.recordCount() || !table.goTo(pos.record))
            return Read::Missing;
        payload = recordPayload(AllStreams[s], table, meta);
        return Read::Ok;
    }

    void pump()
    {
        if (!connected_ || !client_)
            return;
        for (int i = 0; i < RetainedCount; ++i) {
            Retained& r = retained_[i];
            if (!r.dirty || r.inflight || r.payload.isEmpty())
                continue;
            // The status slot's sequence 1 marks the closing "offline".
            const bool offline = i == 0 && r.payload == offline_;
            if (!publish(r.topic, r.payload, true, KindStatus + i, offline ? 1 : 0))
                return;
            r.dirty = false;
            r.inflight = true;
        }
        for (int s = 0; s < StreamCount; ++s) {
            if (!enabled_[s])
                continue;
            StreamCursor& cursor = *state_.cursor(s);
            while (inflight_[s].size() < Window[s] && (s != KindArchive || tokens_ > 0)) {
                const std::int64_t seq = cursor.nextToSend(sendPos_[s]);
                if (seq >= cursor.nextSeq())
                    break;
                const auto pos = cursor.locate(seq);
                if (!pos) {
                    sendPos_[s] = seq + 1;
                    continue;
                }
                const RecordMeta meta{seq, state_.session, !pos->live || seq <= highestSent_[s]};
                QByteArray payload;
                const Read read = readRecord(s, *pos, meta, payload);
                if (read == Read::Later)
                    break;
                if (read == Read::Missing) {
                    // The file lost that record (replaced or cut): nothing
                    // to send, counted like a file retention took away.
                    cursor.acknowledge(seq);
                    sendPos_[s] = seq + 1;
                    tellLost(s, 1);
                    continue;
                }
                if (!publish(topics_[s], payload, false, s, seq))
                    return;
                inflight_[s].insert(seq);
                highestSent_[s] = std::max(highestSent_[s], seq);
                sendPos_[s] = seq + 1;
                if (s == KindArchive)
                    --tokens_;
            }
        }
    }

    void checkRecovered()
    {
        if (!recovering_)
            return;
        for (int s = 0; s < StreamCount; ++s)
            if (enabled_[s] && state_.cursor(s)->acknowledged() < recoveryTarget_[s])
                return;
        recovering_ = false;
        troubled_ = false;
        const qint64 late = late_;
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, late] { emit owner->troubleEnded(late); },
            Qt::QueuedConnection);
    }

    void checkStopped()
    {
        if (!stopping_ || !offlineAcked_)
            return;
        for (int s = 0; s < StreamCount; ++s)
            if (enabled_[s] && state_.cursor(s)->pending() > 0)
                return;
        finish();
    }

    void finish()
    {
        if (finished_)
            return;
        finished_ = true;
        // Stopped here, on their own thread: the worker is deleted from
        // the owner's once this thread has ended.
        for (QTimer* timer : {scanTimer_, tickTimer_, saveTimer_, retryTimer_})
            timer->stop();
        save();
        if (client_ && connected_) {
            MQTTAsync_disconnectOptions d = MQTTAsync_disconnectOptions_initializer5;
            // Unless "offline" is in, the broker publishes the will.
            d.reasonCode = offlineAcked_ ? MQTTREASONCODE_NORMAL_DISCONNECTION
                                         : MQTTREASONCODE_DISCONNECT_WITH_WILL_MESSAGE;
            d.timeout = 200;
            MQTTAsync_disconnect(client_, &d);
            // The DISCONNECT packet goes from Paho's sending thread.
            QThread::msleep(50);
        }
        destroyClient();
        thread()->quit();
    }

    void save()
    {
        saveTimer_->stop();
        const QString error = state_.save(statePath_);
        if (error.isEmpty()) {
            stateTroubled_ = false;
        } else if (!stateTroubled_) {
            stateTroubled_ = true;
            report(Trouble::StateFile, statePath_ + QStringLiteral(": ") + error);
        }
    }

    void report(Trouble trouble, const QString& detail)
    {
        QMetaObject::invokeMethod(
            owner_,
            [owner = owner_, trouble, detail] { emit owner->troubleBegan(trouble, detail); },
            Qt::QueuedConnection);
    }

    void tellLost(int s, std::int64_t count)
    {
        const Stream stream = AllStreams[s];
        const qint64 n = count;
        QMetaObject::invokeMethod(
            owner_, [owner = owner_, stream, n] { emit owner->recordsLost(stream, n); },
            Qt::QueuedConnection);
    }

    MqttConfig config_;
    QString dir_;
    QString version_;
    BacklogState state_;
    Publisher* owner_;
    QString statePath_;
    bool enabled_[StreamCount] = {true, true, true};
    QByteArray topics_[StreamCount];
    Retained retained_[RetainedCount];
    QByteArray offline_, uri_, clientId_, user_, ca_, cert_, key_;
    QHash<QString, Geometry> geometry_[StreamCount];
    tables::DbfTable tables_[StreamCount];

    MQTTAsync client_ = nullptr;
    quint64 epoch_ = 0;
    Tag connTag_{};
    std::unordered_set<Tag*> tags_;
    bool connected_ = false;
    bool ackedThisConnection_ = false;
    int backoff_ = 1;
    quint64 failedEpoch_ = ~quint64(0); // the connection whose failure was handled
    QSet<std::int64_t> inflight_[StreamCount];
    std::int64_t sendPos_[StreamCount] = {1, 1, 1};
    std::int64_t highestSent_[StreamCount] = {0, 0, 0};
    int tokens_ = ArchivePerTick;

    bool troubled_ = false;
    bool recovering_ = false;
    std::int64_t recoveryTarget_[StreamCount] = {0, 0, 0};
    std::int64_t late_ = 0;
    bool stateTroubled_ = false;

    bool stopping_ = false;
    bool offlineAcked_ = false;
    bool finished_ = false;

    QMutex tlsMutex_;
    QString tlsError_;

    QTimer* scanTimer_ = nullptr;
    QTimer* tickTimer_ = nullptr;
    QTimer* saveTimer_ = nullptr;
    QTimer* retryTimer_ = nullptr;
};

Publisher::Publisher(MqttConfig config, QString dataDir, QString version, QObject* parent)
    : QObject(parent)
{
    const QString statePath = QDir(dataDir).filePath(QStringLiteral("mqtt_state.json"));
    QString damage;
    BacklogState state = BacklogState::load(statePath, &damage);
    ++state.session;
    thread_ = std::make_unique<QThread>();
    thread_->setObjectName(QStringLiteral("mqtt"));
    worker_ = new PublishWorker(std::move(config), std::move(dataDir), std::move(version),
                                std::move(state), this);
    worker_->moveToThread(thread_.get());
    if (!damage.isEmpty())
        QMetaObject::invokeMethod(
            this, [this, damage] { emit troubleBegan(Trouble::StateFile, damage); },
            Qt::QueuedConnection);
}

Publisher::~Publisher()
{
    stop(0);
}

std::int64_t Publisher::session() const
{
    return worker_ ? worker_->session() : 0;
}

void Publisher::start()
{
    thread_->start();
    QMetaObject::invokeMethod(
        worker_, [w = worker_] { w->begin(); }, Qt::QueuedConnection);
}

void Publisher::stop(int flushMs)
{
    if (stopped_)
        return;
    stopped_ = true;
    if (thread_->isRunning()) {
        QMetaObject::invokeMethod(
            worker_, [w = worker_, flushMs] { w->beginStop(flushMs); }, Qt::QueuedConnection);
        if (!thread_->wait(QDeadlineTimer(flushMs + 2000))) {
            thread_->quit();
            if (!thread_->wait(1000)) {
                // Stuck in the client library: the program is ending, so
                // the thread and its worker are left to the process's end
                // rather than deleted under it.
                std::fputs("tarvok: mqtt: the publishing thread did not end in time\n", stderr);
                (void)thread_.release();
                worker_ = nullptr;
                return;
            }
        }
    }
    delete worker_;
    worker_ = nullptr;
}

void Publisher::notifyRecords()
{
    if (stopped_ || notified_.exchange(true))
        return;
    QMetaObject::invokeMethod(
        worker_,
        [this] {
            notified_ = false;
            worker_->scan();
        },
        Qt::QueuedConnection);
}

void Publisher::setLink(LinkState state, const QDateTime& at)
{
    if (stopped_ || (linkSet_ && state == link_))
        return;
    linkSet_ = true;
    link_ = state;
    QMetaObject::invokeMethod(
        worker_, [w = worker_, p = linkPayload(state, at)] { w->setRetained(1, p); },
        Qt::QueuedConnection);
}

void Publisher::setAlarmBytes(const std::array<std::uint8_t, 6>& bytes, const QDateTime& at)
{
    if (stopped_ || !alarms_.update(bytes, at).read)
        return;
    // In image order, each since it was seen set (the first read for those
    // set before the start).
    QList<ActiveAlarm> active;
    for (const alarms::ActiveAlarm& a : alarms_.list())
        active.append({83 + a.alarmByte, a.bit, a.text, a.raisedAt.value_or(alarms_.firstRead())});
    std::sort(active.begin(), active.end(), [](const ActiveAlarm& x, const ActiveAlarm& y) {
        return std::pair(x.byte, x.bit) < std::pair(y.byte, y.bit);
    });
    QMetaObject::invokeMethod(
        worker_, [w = worker_, p = alarmsPayload(at, active)] { w->setRetained(2, p); },
        Qt::QueuedConnection);
}

} // namespace tarvok::publish
