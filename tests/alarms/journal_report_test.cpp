// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/journal_report.h"
#include "platform/clock.h"
#include "reports/dbf_record_source.h"
#include "tables/dbf_table.h"
#include "tests/reports/report_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarvok::reports {
namespace {

using tables::DbfTable;

// A journal day as the event journal writes it: TIME C(8), DAT D, REC_STR
// C(90), CODZ N(9).
class JournalDay : public ::testing::Test {
protected:
    // Builds a four-field day file and appends four entries, the third with a null date, so the
    // tests see how an empty date field is shown.
    void SetUp() override
    {
        table.setPath(dir.filePath(QStringLiteral("jur_2024_01_05.dbf")));
        // Each of these table calls is expected to return a false value on success, which
        // ASSERT_FALSE checks; a failed step ends SetUp and the test.
        ASSERT_FALSE(table.create({tables::textField(QStringLiteral("TIME"), 8),
                                   tables::dateField(QStringLiteral("DAT")),
                                   tables::textField(QStringLiteral("REC_STR"), 90),
                                   tables::numberField(QStringLiteral("CODZ"))}));
        ASSERT_FALSE(table.open());
        const struct {
            const char* time;
            QDate date;
            const char* text;
            int code;
        } entries[] = {
            {"8:00:00", day, "Запуск программы", 0},
            {"8:00:05", day, "Авария насоса 3", 1},
            {"9:10:00", QDate(), "Без даты", 0},
            {"17:30:00", day, "Выход из программы", 2},
        };
        for (const auto& e : entries) {
            table.beginRecord();
            ASSERT_FALSE(table.setText(QStringLiteral("TIME"), QString::fromUtf8(e.time)));
            ASSERT_FALSE(table.setDate(QStringLiteral("DAT"), e.date));
            ASSERT_FALSE(table.setText(QStringLiteral("REC_STR"), QString::fromUtf8(e.text)));
            ASSERT_FALSE(table.setInteger(QStringLiteral("CODZ"), e.code));
            ASSERT_FALSE(table.post());
        }
    }

    // Walks the source from first() to the end, so every call starts at the first visible record
    // wherever an earlier walk stopped, and returns one text per record.
    QStringList column(RecordSource& source, const QString& field)
    {
        QStringList out;
        for (bool more = source.first(); more; more = source.next())
            out.append(source.text(field));
        return out;
    }

    // dir is declared before table, so the table is destroyed first and the temporary directory
    // and its file are removed afterwards.
    QTemporaryDir dir;
    DbfTable table;
    const QDate day{2024, 1, 5};
};

TEST_F(JournalDay, SourceShowsFieldsAsTheGridDoesThroughFilterAndOrder)
{
    // The source reads through the table, so filter and order changes made later on the table show
    // in it without building a new source.
    DbfRecordSource source(table);
    const QString shown = platform::shownDate(day);
    // The third entry's null date comes back as an empty string; the others appear in the
    // platform::shownDate form.
    EXPECT_EQ(column(source, QStringLiteral("DAT")), (QStringList{shown, shown, QString(), shown}));
    EXPECT_EQ(column(source, QStringLiteral("CODZ")),
              (QStringList{QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("2")}));
    // An unknown field name gives an empty string for each record instead of failing.
    EXPECT_EQ(column(source, QStringLiteral("NOSUCH")), QStringList(4, QString()));

    // Only entries with a non-zero CODZ pass, which leaves the alarm (1) and the exit (2);
    // ordering by REC_STR then puts "Авария" before "Выход", because А precedes В.
    table.setFilter([](const DbfTable& t) { return t.integer(QStringLiteral("CODZ")) != 0; });
    ASSERT_FALSE(table.setOrder(QStringLiteral("REC_STR")));
    EXPECT_EQ(
        column(source, QStringLiteral("REC_STR")),
        (QStringList{QStringLiteral("Авария насоса 3"), QStringLiteral("Выход из программы")}));
}

TEST_F(JournalDay, ReportPrintsEveryEntryInFileOrderUncoloured)
{
    // The five texts fill the report's variables, and the first two are joined into the title
    // "Event log of 1/5/24", which is expected both first and last on the page.
    const PreparedReport report = alarms::prepareJournal(
        table, alarms::journalVariables(QStringLiteral("Event log of"), QStringLiteral("1/5/24"),
                                        QStringLiteral("Time"), QStringLiteral("Date"),
                                        QStringLiteral("Event")));
    ASSERT_EQ(report.pages.size(), 1);
    const QString shown = platform::shownDate(day);
    // Entries follow file order, not time or code, and the undated entry adds no date string
    // between its time and its text.
    EXPECT_EQ(
        testing::stringsOf(report.pages.at(0)),
        (QStringList{QStringLiteral("Event log of 1/5/24"), QStringLiteral("Time"),
                     QStringLiteral("Date"), QStringLiteral("Event"), QStringLiteral("8:00:00"),
                     shown, QStringLiteral("Запуск программы"), QStringLiteral("8:00:05"), shown,
                     QStringLiteral("Авария насоса 3"), QStringLiteral("9:10:00"),
                     QStringLiteral("Без даты"), QStringLiteral("17:30:00"), shown,
                     QStringLiteral("Выход из программы"), QStringLiteral("Event log of 1/5/24")}));
    // Every text is black, so the journal's codes do not colour the printout the way they colour
    // the viewer's grid.
    for (const Primitive& p : testing::textsOf(report.pages.at(0)))
        EXPECT_EQ(p.color, QColor(Qt::black)) << p.text.toStdString();
}

} // namespace
} // namespace tarvok::reports
