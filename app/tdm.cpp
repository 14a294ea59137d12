// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/tdm.h"

#include "alarms/journal.h"
#include "archive/archive_recorder.h"
#include "dosing/dose_recorder.h"
#include "link/controller_link.h"
#include "link/poll_thread.h"
#include "platform/clock.h"
#include "platform/paths.h"
#include "publish/publisher.h"

#include <QSysInfo>

#include <cstdio>

namespace tarvok::app {

TDM::TDM(QObject* parent) : QObject(parent), settingsFile_(platform::settingsFilePath())
{
    setObjectName(QStringLiteral("DM"));
}

TDM::~TDM()
{
    // The thread's follow-up refers to the window and to this module.
    if (link.stopPolling)
        link.stopPolling();
    // A last try for what a failed write still holds: memory is gone next.
    retryHeld();
    // With a flush time of 0, the destructor does not wait on the broker.
    stopPublishing(0);
}

void TDM::startPublishing()
{
    const auto config = publish::readMqttConfig(settingsFile_, QSysInfo::machineHostName());
    if (const auto* error = std::get_if<publish::ConfigError>(&config)) {
        // A configuration error is written to stderr and also emitted, naming the key that was
        // wrong.
        std::fprintf(stderr, "tarvok: %s\n", qPrintable(error->message()));
        emit publishingTrouble(texts_.lngMqttConfig.arg(error->key));
        return;
    }
    const auto* mqtt = std::get_if<publish::MqttConfig>(&config);
    // A result that is neither an error nor a configuration means publishing is off, so no
    // publisher is created.
    if (!mqtt)
        return;
    publisher_ = std::make_unique<publish::Publisher>(*mqtt, programDir_, programVersion());
    connect(publisher_.get(), &publish::Publisher::troubleBegan, this,
            [this](publish::Trouble trouble, const QString& detail) {
                std::fprintf(stderr, "tarvok: mqtt: %s\n", qPrintable(detail));
                // Any trouble kind not listed here falls through to the network cause.
                const QString cause =
                    trouble == publish::Trouble::BadLogin      ? texts_.lngMqttCauseLogin
                    : trouble == publish::Trouble::Denied      ? texts_.lngMqttCauseDenied
                    : trouble == publish::Trouble::Certificate ? texts_.lngMqttCauseCert
                    : trouble == publish::Trouble::StateFile   ? texts_.lngMqttCauseState
                                                               : texts_.lngMqttCauseNet;
                emit publishingTrouble(texts_.lngMqttError.arg(cause));
            });
    connect(publisher_.get(), &publish::Publisher::troubleEnded, this,
            [this](qint64 late) { emit publishingResumed(texts_.lngMqttLate.arg(late)); });
    connect(publisher_.get(), &publish::Publisher::recordsLost, this,
            [this](publish::Stream stream, qint64 count) {
                std::fprintf(
                    stderr, "tarvok: mqtt: %lld %s records removed before they were sent\n",
                    static_cast<long long>(count), qPrintable(publish::streamTopic(stream)));
                emit publishingTrouble(texts_.lngMqttLost.arg(count));
            });
    // The publisher starts only after its signals are connected, so no early report is lost.
    publisher_->start();
}

void TDM::stopPublishing(int flushMs)
{
    if (publisher_)
        publisher_->stop(flushMs);
}

void TDM::publishPollStep(bool goodRead)
{
    if (!publisher_)
        return;
    publisher_->notifyRecords();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // After a failed read, no alarm bytes are passed on this step.
    if (goodRead)
        publisher_->setAlarmBytes(image_.alarmBytes, now);
    const int state = supervisor_.LinkState();
    // Supervisor state 1 maps to Good and 2 to Lost; any other value maps to Unknown.
    publisher_->setLink(state == 1   ? publish::LinkState::Good
                        : state == 2 ? publish::LinkState::Lost
                                     : publish::LinkState::Unknown,
                        now);
}

void TDM::setProgramDir(const QString& dir)
{
    programDir_ = dir;
    // Each call replaces the journal and both recorders, destroying the ones made by an earlier
    // call.
    journal_ = std::make_unique<alarms::Journal>(dir, settings_.MaxArhDay, platform::systemClock());
    journal_->setFailureReport([this](const QString& message) { emit journalTrouble(message); });
    auto recordingFailed = [this](const QString& message) { emit recordingTrouble(message); };
    auto recordingResumedAfter = [this](const QString& message) { emit recordingResumed(message); };
    doses_ = std::make_unique<dosing::DoseRecorder>(
        dir, settings_.MaxArhDay, platform::systemClock(), recordingFailed, recordingResumedAfter);
    archive_ = std::make_unique<archive::ArchiveRecorder>(
        dir, settings_.MaxArhDay, platform::systemClock(), recordingFailed, recordingResumedAfter);
    // The new journal and recorders start without texts, so the texts held now are handed to them
    // here.
    setTexts(texts_);
}

void TDM::setTexts(const MainTexts& texts)
{
    texts_ = texts;
    const tables::FailureCauses causes = texts.causes();
    // The journal gets an empty second text, where the recorders get their late-write message.
    if (journal_)
        journal_->setTexts({texts.lngJurError, QString(), texts.lngJurNotWritten, causes});
    if (doses_)
        doses_->setTexts({texts.lngDozError, texts.lngDozLate, texts.lngNotWritten, causes});
    if (archive_)
        archive_->setTexts({texts.lngArhError, texts.lngArhLate, texts.lngNotWritten, causes});
}

void TDM::enableControllerLink()
{
    // A second call keeps the existing link and hooks untouched.
    if (link_)
        return;
    link_ = std::make_unique<link::ControllerLink>(image_);
    link::ControllerLink& serial = *link_;
    // The hooks capture the link by reference; link_ is never reset here, so it lives as long as
    // this object.
    link.openPort = [&serial](int port, int speed, const QString& openText,
                              const QString& errorText) {
        return serial.Initial(port, speed, openText, errorText);
    };
    link.portOpen = [&serial] { return serial.PortOpen(); };
    link.closePort = [&serial] { serial.closePort(); };
    link.startPolling = [this, &serial](QObject* context, LinkHooks::FollowUp followUp) {
        // Whatever a failed write held back gets another try at every step,
        // after the step's own records, which queue behind it.
        auto stepThenRetry = [this, followUp = std::move(followUp)](bool open, int error) {
            if (followUp)
                followUp(open, error);
            // The retry runs after the follow-up, so the flags that CompleteDoza() or Arhive() set
            // in that follow-up are already in place. For example, a good read that called
            // CompleteDoza() skips the dose retry but still retries the archive if Arhive() was
            // not called.
            retryHeld();
        };
        // The thread receives the DelayTime setting as its pause between steps.
        pollThread_ = std::make_unique<link::TComThread>(serial, settings_.DelayTime, context,
                                                         std::move(stepThenRetry));
        pollThread_->start();
    };
    // The thread object outlives its stop: a task transfer or a port reopen
    // that was under way when the closing began may still hold and resume
    // it, which a stopped thread takes as nothing to do.
    link.stopPolling = [this] {
        // stopAndWait() blocks the caller until the thread has ended.
        if (pollThread_)
            pollThread_->stopAndWait();
    };
}

QString TDM::Initial(int port, int speed)
{
    // Without a link, the result has the same form as a failed open.
    if (!link.openPort)
        return texts_.lngCOMError + QStringLiteral(" -1");
    return link.openPort(port, speed, texts_.lngCOMOpen, texts_.lngCOMError);
}

bool TDM::PortOpen() const
{
    // An empty hook counts as a closed port.
    return link.portOpen && link.portOpen();
}

void TDM::CompleteDoza()
{
    if (doses_) {
        doses_->CompleteDoza(image_);
        // The flag is set only when a recorder exists, so without one retryHeld() has nothing to
        // skip.
        dosesTriedThisStep_ = true;
    }
}

void TDM::Arhive()
{
    if (archive_) {
        archive_->Arhive(image_);
        archiveTriedThisStep_ = true;
    }
}

void TDM::retryHeld()
{
    // The journal has no per-step flag and is flushed on every call.
    if (journal_)
        journal_->flush();
    // A good read's recording has already written what is held, up to its
    // bound: a second pass in the same step would double the step's work
    // while a backlog is caught up.
    if (doses_ && !dosesTriedThisStep_)
        doses_->retry();
    if (archive_ && !archiveTriedThisStep_)
        archive_->retry();
    // Both flags are cleared on every call, so each step starts without skips.
    dosesTriedThisStep_ = false;
    archiveTriedThisStep_ = false;
}

void TDM::resetRunState()
{
    // Assigning a default RunState clears alarmFirstPass along with any later flags.
    runState_ = RunState{};
    image_.snapshotTaken = false;
    supervisor_.reset();
}

void TDM::Jurnal(const QString& text, int code)
{
    if (journal_)
        journal_->Jurnal(text, code);
    // The publisher is told that files may have grown, so it can send the new journal entry.
    if (publisher_)
        publisher_->notifyRecords();
    // The observer is called after the journal and publisher, and also when neither exists.
    if (observer_)
        observer_(text, code);
}

bool TDM::TabViewFilterRecord(const tables::DbfTable& table) const
{
    // Both filters apply the same time window, so the viewer and the report accept the same
    // records.
    return dosing::timeAccepted(table, timeWindow_);
}

bool TDM::RapViewFilterRecord(const tables::DbfTable& table) const
{
    return dosing::timeAccepted(table, timeWindow_);
}

} // namespace tarvok::app
