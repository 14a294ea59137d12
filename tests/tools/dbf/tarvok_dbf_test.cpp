// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers

// The tarvok-dbf program, run as engineers run it.

#include "tests/tables/table_test_support.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using tarvok::testing::foreignTable;
using tarvok::testing::writeAll;

namespace {

// status is -1 when the tool timed out or did not exit normally.
struct ToolRun {
    int status;
    QByteArray out;
    QString err;
};

// The binary is found through TARVOK_BUILD_DIR. An empty workDir leaves the process in the test's
// own working directory.
ToolRun runTool(const QStringList& args, const QString& workDir = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QString::fromLocal8Bit(qgetenv("TARVOK_BUILD_DIR")) + QStringLiteral("/tarvok-dbf"),
            args);
    // A run longer than 60 seconds counts as failed.
    if (!p.waitForFinished(60000))
        return {-1, {}, QStringLiteral("did not finish")};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            QString::fromUtf8(p.readAllStandardError())};
}

class TarvokDbfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        good = dir.filePath(QStringLiteral("good.dbf"));
        // Each record is one deletion flag (' ' live, '*' deleted) and then 12 + 8 + 9 = 29
        // characters of fields. With endMarker off, no end-of-file marker follows the records.
        ASSERT_TRUE(
            writeAll(good, foreignTable({{"name", 'C', 12}, {"dat", 'D', 8}, {"qty", 'N', 9}},
                                        {
                                            " plain       20240105       12",
                                            " a,b                          ",
                                            " say \"hi\"    20241305       -3",
                                            "*deleted     20240101        1",
                                            " \x8F\xE3\xE1\xAA        20240229      abc",
                                            "   lead                      7",
                                            " two\r\nlines              ",
                                            " zeros       20240101    00042",
                                            " plus        20240101       +5",
                                        },
                                        {.endMarker = false})));
    }

    QTemporaryDir dir;
    QString good;
};

TEST_F(TarvokDbfTest, PrintsEveryLiveRecordAsCsv)
{
    const ToolRun r = runTool({good});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // Expected output. Field names come out upper-cased. Trailing spaces are cut but leading ones
    // kept ("  lead"). The deleted record is skipped. Blank dates are empty, and month 13 prints
    // as 1899-12-30. "abc" becomes 0, and leading zeros and '+' drop off. Fields with a comma, a
    // quote or a line break are quoted, with inner quotes doubled.
    EXPECT_EQ(QString::fromUtf8(r.out), QStringLiteral("NAME,DAT,QTY\n"
                                                       "plain,2024-01-05,12\n"
                                                       "\"a,b\",,\n"
                                                       "\"say \"\"hi\"\"\",1899-12-30,-3\n"
                                                       "Пуск,2024-02-29,0\n"
                                                       "  lead,,7\n"
                                                       "\"two\r\nlines\",,\n"
                                                       "zeros,2024-01-01,42\n"
                                                       "plus,2024-01-01,5\n"));
    EXPECT_TRUE(r.err.isEmpty());
}

TEST_F(TarvokDbfTest, ARefusedFileIsReportedAndTheOthersStillPrinted)
{
    const QString bad = dir.filePath(QStringLiteral("bad.dbf"));
    QByteArray bytes = foreignTable({{"A", 'C', 3}}, {" abc"});
    // Overwrites the first header byte, so the tool refuses the file.
    bytes[0] = 0x30;
    ASSERT_TRUE(writeAll(bad, bytes));
    const QString missing = dir.filePath(QStringLiteral("missing.dbf"));

    // The bad file comes first, the good one second and the missing one last. The tool goes on
    // past each failure, prints the good table and exits with 1.
    const ToolRun r = runTool({bad, good, missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.startsWith("NAME,DAT,QTY\nplain,2024-01-05,12\n")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains(bad + QStringLiteral(": Invalid DBF file."))) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains(QStringLiteral("Open: file not found: \"%1\".").arg(missing)))
        << r.err.toStdString();

    // Run with no arguments at all, the tool fails.
    EXPECT_NE(runTool({}).status, 0);
}

// Options come before the files; "--" ends them, so that a table whose name
// begins with "-" can still be read.
TEST_F(TarvokDbfTest, HelpVersionAndTheEndOfOptions)
{
    // Files named like options, in the directory that the table of cases runs from.
    ASSERT_TRUE(QFile::copy(good, dir.filePath(QStringLiteral("--help"))));
    ASSERT_TRUE(QFile::copy(good, dir.filePath(QStringLiteral("-V"))));
    const QByteArray table = runTool({good}).out;
    ASSERT_TRUE(table.startsWith("NAME,DAT,QTY\n"));
    // TARVOK_VERSION comes from the build as a string literal and is joined here at compile time.
    const QByteArray version = "tarvok-dbf " TARVOK_VERSION "\n";
    const QByteArray usage = "usage: tarvok-dbf [--] FILE...\n";

    const struct {
        const char* name;
        QStringList args;
        int status;
        QByteArray out; // standard output starts with this, or is all of it for tables
        QString err;    // standard error contains this ("" for nothing)
    } cases[] = {
        {"help", {QStringLiteral("--help")}, 0, usage, {}},
        {"short help", {QStringLiteral("-h")}, 0, usage, {}},
        {"version", {QStringLiteral("--version")}, 0, version, {}},
        {"short version", {QStringLiteral("-V")}, 0, version, {}},
        {"file named --help", {QStringLiteral("--"), QStringLiteral("--help")}, 0, table, {}},
        {"files after --",
         {QStringLiteral("--"), QStringLiteral("-V"), QStringLiteral("--help")},
         0,
         table + table,
         {}},
        // After a file every argument is a file, "--help" too.
        {"--help after a file",
         {QStringLiteral("good.dbf"), QStringLiteral("--help"), QStringLiteral("--version")},
         1,
         table + table,
         QStringLiteral("--version")},
        {"unknown option",
         {QStringLiteral("--csv"), good},
         2,
         {},
         QStringLiteral("unknown option --csv")},
        {"no file", {}, 2, {}, QStringLiteral("usage: tarvok-dbf")},
        {"only --", {QStringLiteral("--")}, 2, {}, QStringLiteral("usage: tarvok-dbf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun r = runTool(c.args, dir.path());
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // Tables and empty output must match exactly. Help and version text need only start with
        // the expected line.
        if (c.out.startsWith(table) || c.out.isEmpty())
            EXPECT_EQ(r.out, c.out);
        else
            EXPECT_TRUE(r.out.startsWith(c.out)) << r.out.toStdString();
        if (c.err.isEmpty())
            EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        else
            EXPECT_TRUE(r.err.contains(c.err)) << r.err.toStdString();
    }
}

} // namespace
