// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace tarvok::testing {

// A station a main window runs in, for one test: tarvok-sim on a link in a
// folder of its own, its settings file there (a poll every 50 ms), COM1 at
// the simulator, COM3 at nothing, and that folder the working folder. When
// it goes, the simulator is stopped (which removes its link) and the
// working folder is the one it was: destroy the main window first.
class SimulatedStation {
public:
    SimulatedStation() = default;
    SimulatedStation(const SimulatedStation&) = delete;
    SimulatedStation& operator=(const SimulatedStation&) = delete;

    ~SimulatedStation()
    {
        if (sim_.state() != QProcess::NotRunning) {
            sim_.terminate();
            sim_.waitForFinished();
        }
        if (!previousDir_.isEmpty())
            QDir::setCurrent(previousDir_);
    }

    // Starts the simulator with simArgs; returns what failed, or nothing.
    QString start(const QStringList& simArgs)
    {
        if (!dir_.isValid())
            return QStringLiteral("no temporary folder");
        const QString plc = dir_.filePath(QStringLiteral("plc"));
        sim_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        sim_.start(qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/tarvok-sim"),
                   QStringList{QStringLiteral("--link"), plc} + simArgs);
        if (!sim_.waitForReadyRead(10000) || !QFileInfo::exists(plc))
            return QStringLiteral("the simulator did not make its link ") + plc;

        QFile ini(dir_.filePath(QStringLiteral("tarvok.ini")));
        if (!ini.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write ") + ini.fileName();
        ini.write("[Data]\nDelayTime=50\n");
        ini.close();
        qputenv("TARVOK_INI", ini.fileName().toUtf8());
        qputenv("TARVOK_COM1", plc.toUtf8());
        qputenv("TARVOK_COM3", dir_.filePath(QStringLiteral("no-such-port")).toUtf8());
        const QString current = QDir::currentPath();
        if (!QDir::setCurrent(dir_.path()))
            return QStringLiteral("cannot enter ") + dir_.path();
        previousDir_ = current;
        return {};
    }

    QString filePath(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
    QProcess sim_;
    QString previousDir_;
};

} // namespace tarvok::testing
