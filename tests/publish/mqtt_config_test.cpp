// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "publish/mqtt_config.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvok::publish {
namespace {

// Tests readMqttConfig on a settings file whose [Mqtt] section the fixture writes after a fixed
// [Data] section, passing plant7 each time. The result is a variant: monostate when no Host is
// set, MqttConfig when all values pass, and ConfigError naming a bad key otherwise. Certificates
// and the password file are placed beside the settings file, where relative names resolve.
class MqttConfigTest : public ::testing::Test {
protected:
    ConfigResult read(const QString& mqttSection)
    {
        QFile ini(dir.filePath(QStringLiteral("tarvok.ini")));
        EXPECT_TRUE(ini.open(QIODevice::WriteOnly));
        // The trailing newline completes the last key line; the text is written as UTF-8.
        ini.write((QStringLiteral("[Data]\nComPort=2\n\n[Mqtt]\n") + mqttSection + u'\n').toUtf8());
        ini.close();
        // The second argument feeds the defaults, giving root tarvok/plant7 and client id
        // tarvok-plant7.
        return readMqttConfig(ini.fileName(), QStringLiteral("plant7"));
    }
    void file(const char* name, const QByteArray& bytes)
    {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QTemporaryDir dir;
};

TEST_F(MqttConfigTest, WithoutHostPublishingIsOff)
{
    EXPECT_TRUE(std::holds_alternative<std::monostate>(read(QString())));
    // A port alone does not turn publishing on.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(read(QStringLiteral("Port=1884"))));
}

TEST_F(MqttConfigTest, DefaultsFollowTheHostName)
{
    const auto result = read(QStringLiteral("Host=broker.plant"));
    const auto* c = std::get_if<MqttConfig>(&result);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->port, 1883);
    EXPECT_EQ(c->root, QStringLiteral("tarvok/plant7"));
    EXPECT_EQ(c->clientId, QStringLiteral("tarvok-plant7"));
    EXPECT_TRUE(c->archive);
    EXPECT_FALSE(c->tls());
    // With no TLS files the scheme is tcp and the default port 1883; with them the scheme is ssl
    // and the port 8883.
    EXPECT_EQ(c->serverUri(), QStringLiteral("tcp://broker.plant:1883"));
    EXPECT_EQ(c->topic(QStringLiteral("events")), QStringLiteral("tarvok/plant7/events"));
}

TEST_F(MqttConfigTest, TlsChangesTheDefaultPortAndScheme)
{
    file("ca.pem", "x");
    file("client.pem", "x");
    file("client.key", "x");
    const auto result =
        read(QStringLiteral("Host=::1\nCaFile=ca.pem\nCertFile=client.pem\nKeyFile=client.key"));
    const auto* c = std::get_if<MqttConfig>(&result);
    ASSERT_TRUE(c);
    // An IPv6 literal host is bracketed so its colons are not read as the port separator.
    EXPECT_EQ(c->serverUri(), QStringLiteral("ssl://[::1]:8883"));
    // Relative names are the settings file's neighbours.
    EXPECT_EQ(c->caFile, dir.filePath(QStringLiteral("ca.pem")));
    EXPECT_EQ(c->keyFile, dir.filePath(QStringLiteral("client.key")));
}

TEST_F(MqttConfigTest, PasswordIsReadFromItsFileWithoutTheNewline)
{
    // The password is the file's bytes without the final newline, with non-ASCII bytes kept as
    // they are.
    file("secret", "s3cr\xc3\xa9t\n");
    const auto result = read(
        QStringLiteral("Host=b\nUser=tarvok\nPasswordFile=secret\nRoot=plant/Цех 2\nArchive=0"));
    const auto* c = std::get_if<MqttConfig>(&result);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->password, QByteArray("s3cr\xc3\xa9t"));
    EXPECT_EQ(c->root, QStringLiteral("plant/Цех 2"));
    // Archive=0 turns archiving off; it is on by default.
    EXPECT_FALSE(c->archive);
}

// Every bad value names its key, and publishing stays off.
TEST_F(MqttConfigTest, BadValuesAreRefusedByKey)
{
    file("ca.pem", "x");
    file("secret", "pw");
    const struct {
        const char* section;
        const char* key;
    } cases[] = {
        {"Host=b\nPort=0", "Port"},
        {"Host=b\nPort=65536", "Port"},
        {"Host=b\nPort=18x3", "Port"},
        {"Host=b\nRoot=a/+/b", "Root"},
        {"Host=b\nRoot=plant/#", "Root"},
        {"Host=b\nRoot=$SYS/tarvok", "Root"},
        {"Host=b\nRoot=a//b", "Root"},
        {"Host=b\nRoot=/a", "Root"},
        {"Host=b\nRoot=a/", "Root"},
        {"Host=b\nArchive=yes", "Archive"},
        {"Host=b\nCaFile=missing.pem", "CaFile"},
        {"Host=b\nCaFile=ca.pem\nCertFile=ca.pem", "KeyFile"},
        {"Host=b\nCertFile=ca.pem\nKeyFile=ca.pem", "CaFile"},
        {"Host=b\nUser=u\nPasswordFile=nothing", "PasswordFile"},
        {"Host=b\nPasswordFile=secret", "User"},
        {"Host=b c", "Host"},
    };
    // Failing inputs are port 0, 65536 or with a letter, a root with a wildcard, a leading $, an
    // empty level or an edge slash, a non-boolean Archive, missing files, an incomplete TLS set, a
    // password file without a user, and a host with a blank.
    for (const auto& tc : cases) {
        const auto result = read(QString::fromUtf8(tc.section));
        const auto* error = std::get_if<ConfigError>(&result);
        ASSERT_TRUE(error) << tc.section;
        EXPECT_EQ(error->key, QString::fromLatin1(tc.key)) << tc.section;
        // Messages begin with the section and key, e.g. "[Mqtt] Port", so the user can find the
        // line.
        EXPECT_TRUE(error->message().startsWith(QStringLiteral("[Mqtt] ") + error->key));
    }
}

} // namespace
} // namespace tarvok::publish
