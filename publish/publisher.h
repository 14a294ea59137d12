// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "alarms/active_alarms.h"
#include "publish/mqtt_config.h"
#include "publish/payloads.h"

#include <QDateTime>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

class QThread;

namespace tarvok::publish {

class PublishWorker;

// Why the broker could not be reached, as the operator is told.
enum class Trouble {
    Unreachable, // no answer, refused connection, lost connection
    BadLogin,    // wrong user name or password
    Denied,      // not authorised (to connect or to publish)
    Certificate, // TLS: the broker's certificate or name did not verify
    StateFile,   // the backlog's state file cannot be written
};

// The plant's data to an MQTT broker, from a thread of its own: records of
// the daily files by their persisted cursors, the link state and the alarm
// set as retained topics, and the program's status with the broker's last
// will. The poll step only tells it that something changed; every file
// read, network wait and TLS handshake happens on the publisher's thread.
// Create, connect the signals, start(); stop() before the end.
class Publisher : public QObject {
    Q_OBJECT
public:
    // dataDir holds the daily files and the state file "mqtt_state.json".
    Publisher(MqttConfig config, QString dataDir, QString version, QObject* parent = nullptr);
    ~Publisher() override;

    void start();
    // Publishes "offline", sends what it can until flushMs has passed and
    // ends the thread; what is left goes at the next start.
    void stop(int flushMs = 2000);

    // Any thread, microseconds: records were appended to daily files.
    void notifyRecords();
    // Window thread; cheap when nothing changed.
    void setLink(LinkState state, const QDateTime& at);
    void setAlarmBytes(const std::array<std::uint8_t, 6>& bytes, const QDateTime& at);

    // The session number of this run (1 at the first start).
    std::int64_t session() const;

signals:
    // Once per outage, on the thread that created the publisher. detail is
    // the client library's or broker's own text, for standard error.
    void troubleBegan(tarvok::publish::Trouble trouble, const QString& detail);
    // The broker took everything held during the outage: how many went late.
    void troubleEnded(qint64 sentLate);
    // Records whose daily file retention removed before they were sent.
    void recordsLost(tarvok::publish::Stream stream, qint64 count);

private:
    std::unique_ptr<QThread> thread_;
    PublishWorker* worker_ = nullptr; // lives on thread_
    std::atomic<bool> notified_{false};
    LinkState link_ = LinkState::Unknown;
    bool linkSet_ = false;
    alarms::ActiveAlarms alarms_;
    std::atomic<bool> stopped_{false};
};

} // namespace tarvok::publish
