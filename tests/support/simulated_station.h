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

// Starts tarvok-sim (with simArgs) on a link in dir and makes dir the
// station a main window then runs in: its settings file there (a poll every
// 50 ms), COM1 at the simulator, COM3 at nothing, and dir the working folder
// (the folder it was is put in previousDir). Returns what failed, or nothing.
inline QString startSimulatedStation(const QTemporaryDir& dir, QProcess& sim,
                                     const QStringList& simArgs, QString& previousDir)
{
    const QString plc = dir.filePath(QStringLiteral("plc"));
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(qEnvironmentVariable("TARVOK_BUILD_DIR") + QStringLiteral("/tarvok-sim"),
              QStringList{QStringLiteral("--link"), plc} + simArgs);
    if (!sim.waitForReadyRead(10000) || !QFileInfo::exists(plc))
        return QStringLiteral("the simulator did not make its link ") + plc;

    QFile ini(dir.filePath(QStringLiteral("tarvok.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write ") + ini.fileName();
    ini.write("[Data]\nDelayTime=50\n");
    ini.close();
    qputenv("TARVOK_INI", ini.fileName().toUtf8());
    qputenv("TARVOK_COM1", plc.toUtf8());
    qputenv("TARVOK_COM3", dir.filePath(QStringLiteral("no-such-port")).toUtf8());
    previousDir = QDir::currentPath();
    if (!QDir::setCurrent(dir.path()))
        return QStringLiteral("cannot enter ") + dir.path();
    return {};
}

} // namespace tarvok::testing
