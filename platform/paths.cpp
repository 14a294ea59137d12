// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "platform/paths.h"

#include <QDir>

namespace tarvok::platform {

QString settingsFilePath()
{
    // TARVOK_INI, when set and non-empty, is returned as is, without checking that it exists.
    const QString explicitPath = qEnvironmentVariable("TARVOK_INI");
    if (!explicitPath.isEmpty())
        return explicitPath;
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // An unset or empty XDG_CONFIG_HOME falls back to ~/.config, so HOME=/home/u gives
    // /home/u/.config/tarvok.ini.
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/tarvok.ini");
}

QString currentDirectory()
{
    return QDir::currentPath();
}

QString joinPath(const QString& dir, const QString& name)
{
    return dir + QDir::separator() + name;
}

QString comDevicePath(int n)
{
    const QString fromEnv =
        qEnvironmentVariable(("TARVOK_COM" + QByteArray::number(n)).constData());
    if (!fromEnv.isEmpty())
        return fromEnv;
    // Port numbers count from 1 and device names from 0: with TARVOK_COM2 unset, n = 2 gives
    // /dev/ttyS1.
    return QStringLiteral("/dev/ttyS%1").arg(n - 1);
}

} // namespace tarvok::platform
