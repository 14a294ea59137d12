// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/mqtt_config.h"

#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>

namespace tarvok::publish {

QString mqttSection()
{
    return QStringLiteral("Mqtt");
}

QString MqttConfig::serverUri() const
{
    // Only an IPv6 address holds colons; the URI needs it in brackets.
    const bool v6 = host.contains(u':');
    return QStringLiteral("%1://%2:%3")
        .arg(tls() ? QStringLiteral("ssl") : QStringLiteral("tcp"), v6 ? u'[' + host + u']' : host)
        .arg(port);
}

QString ConfigError::message() const
{
    return QStringLiteral("[Mqtt] %1: %2").arg(key, reason);
}

bool validTopicRoot(const QString& root)
{
    // A NUL character is refused along with the wildcards and the leading "$".
    if (root.isEmpty() || root.startsWith(u'$') || root.contains(u'+') || root.contains(u'#') ||
        root.contains(QChar(0)))
        return false;
    // Splitting on "/" leaves an empty level for a leading, trailing or doubled slash, so "a//b",
    // "/a" and "a/" all fail.
    const QStringList levels = root.split(u'/');
    for (const QString& level : levels)
        if (level.isEmpty())
            return false;
    // The limit is on the UTF-8 byte count, not the character count. It stays under MQTT's
    // 65535-byte topic limit with room for "/" and a leaf.
    return root.toUtf8().size() < 60000;
}

namespace {

// A file the configuration names: its absolute path, or the error.
std::variant<QString, ConfigError> readableFile(const QString& baseDir, const QString& key,
                                                const QString& name)
{
    // A relative name is taken from baseDir; an absolute name keeps its own folder.
    const QString path = QFileInfo(QDir(baseDir), name).absoluteFilePath();
    const QFileInfo info(path);
    if (!info.exists())
        return ConfigError{key, QStringLiteral("no such file: %1").arg(path)};
    if (!info.isFile() || !info.isReadable())
        return ConfigError{key, QStringLiteral("not a readable file: %1").arg(path)};
    return path;
}

} // namespace

ConfigResult readMqttConfig(const QString& settingsFile, const QString& hostName)
{
    const platform::ProfileFile file(settingsFile);
    const QString section = mqttSection();
    const auto value = [&](const char* key) {
        return file.value(section, QString::fromLatin1(key), QString());
    };
    MqttConfig config;
    config.host = value("Host");
    // An empty Host returns "off" before any other key is read, so bad values elsewhere in the
    // section are not reported then.
    if (config.host.isEmpty())
        return std::monostate{};
    // A space, slash or tab would break the URI built in serverUri.
    if (config.host.contains(u' ') || config.host.contains(u'/') || config.host.contains(u'\t'))
        return ConfigError{QStringLiteral("Host"),
                           QStringLiteral("not a host name: ") + config.host};

    const QString baseDir = QFileInfo(settingsFile).absolutePath();
    // The three file keys are checked in this order, and the first missing or unreadable file is
    // the error returned.
    for (auto [key, member] :
         {std::pair{"CaFile", &MqttConfig::caFile}, std::pair{"CertFile", &MqttConfig::certFile},
          std::pair{"KeyFile", &MqttConfig::keyFile}}) {
        const QString name = value(key);
        if (name.isEmpty())
            continue;
        auto path = readableFile(baseDir, QString::fromLatin1(key), name);
        if (auto* error = std::get_if<ConfigError>(&path))
            return *error;
        config.*member = std::get<QString>(path);
    }
    // tls() depends only on caFile, so a client certificate or key without a CA file would
    // silently go over plain TCP.
    if (!config.caFile.isEmpty() || !config.certFile.isEmpty() || !config.keyFile.isEmpty()) {
        if (config.caFile.isEmpty())
            return ConfigError{QStringLiteral("CaFile"),
                               QStringLiteral("a client certificate needs the CA file too")};
        // Both must be set or neither: CertFile alone blames KeyFile, and KeyFile alone blames
        // CertFile.
        if (config.certFile.isEmpty() != config.keyFile.isEmpty())
            return ConfigError{config.certFile.isEmpty() ? QStringLiteral("CertFile")
                                                         : QStringLiteral("KeyFile"),
                               QStringLiteral("the certificate and its key go together")};
    }

    const QString port = value("Port");
    // The default port must come after the file keys, because tls() reads caFile: 8883 with a CA
    // file, 1883 without.
    config.port = config.tls() ? 8883 : 1883;
    if (!port.isEmpty()) {
        bool ok = false;
        const int n = port.toInt(&ok, 10);
        // "+80" is refused explicitly; "0", "70000" and "80x" fail the range check or the parse.
        if (!ok || n < 1 || n > 65535 || port.startsWith(u'+'))
            return ConfigError{QStringLiteral("Port"),
                               QStringLiteral("not a port number: ") + port};
        config.port = n;
    }

    config.root = value("Root");
    // The default root is validated like a given one, so a hostName with "+" or "#" makes the
    // configuration fail.
    if (config.root.isEmpty())
        config.root = QStringLiteral("tarvok/") + hostName;
    if (!validTopicRoot(config.root))
        return ConfigError{
            QStringLiteral("Root"),
            QStringLiteral("not a topic root (no +, #, leading $ or empty level): ") + config.root};

    config.clientId = value("ClientId");
    if (config.clientId.isEmpty())
        config.clientId = QStringLiteral("tarvok-") + hostName;
    if (config.clientId.toUtf8().size() > 256)
        return ConfigError{QStringLiteral("ClientId"), QStringLiteral("longer than 256 bytes")};

    config.user = value("User");
    const QString passwordFile = value("PasswordFile");
    if (!passwordFile.isEmpty()) {
        auto path = readableFile(baseDir, QStringLiteral("PasswordFile"), passwordFile);
        if (auto* error = std::get_if<ConfigError>(&path))
            return *error;
        QFile f(std::get<QString>(path));
        // A file over 4096 bytes is reported with the same message as one that cannot be opened.
        if (!f.open(QIODevice::ReadOnly) || f.size() > 4096)
            return ConfigError{QStringLiteral("PasswordFile"),
                               QStringLiteral("cannot be read: ") + f.fileName()};
        config.password = f.readAll();
        // One line: the newline an editor or `echo` leaves is not part of it.
        while (config.password.endsWith('\n') || config.password.endsWith('\r'))
            config.password.chop(1);
        // This is checked only after the file was read, so file errors are reported first. A User
        // without a PasswordFile is allowed.
        if (config.user.isEmpty())
            return ConfigError{QStringLiteral("User"),
                               QStringLiteral("a password needs a user name")};
    }

    const QString archive = value("Archive");
    // An empty Archive keeps the default of true; any value other than "0" or "1" is an error.
    if (archive == QStringLiteral("0"))
        config.archive = false;
    else if (!archive.isEmpty() && archive != QStringLiteral("1"))
        return ConfigError{QStringLiteral("Archive"), QStringLiteral("0 or 1, not ") + archive};
    return config;
}

} // namespace tarvok::publish
