// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <variant>

namespace tarvok::publish {

// Section "Mqtt" of the settings file: where the plant's data go. Publishing
// is off unless "Host" is set.
struct MqttConfig {
    QString host;
    int port = 1883;
    QString root; // topic root, without a trailing "/"
    QString clientId;
    QString user;
    QByteArray password; // read from "PasswordFile"; never written or logged
    QString caFile;
    QString certFile;
    QString keyFile;
    bool archive = true;

    bool tls() const { return !caFile.isEmpty(); }
    // "tcp://host:port" or "ssl://host:port" (IPv6 addresses bracketed).
    QString serverUri() const;
    QString topic(const QString& leaf) const { return root + u'/' + leaf; }
};

// A bad value: the key and why, in English for standard error.
struct ConfigError {
    QString key;
    QString reason;
    QString message() const;
};

// Off (no "Host"), a configuration, or the first bad value found.
using ConfigResult = std::variant<std::monostate, MqttConfig, ConfigError>;

QString mqttSection();

// Reads section "Mqtt" of the settings file. hostName gives the defaults of
// "Root" and "ClientId". Relative file names are taken from the settings
// file's folder.
ConfigResult readMqttConfig(const QString& settingsFile, const QString& hostName);

// A topic root is one or more non-empty levels without the wildcards "+"
// and "#" and without a leading "$" (the broker's own topics).
bool validTopicRoot(const QString& root);

} // namespace tarvok::publish
