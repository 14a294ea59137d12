// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// The main window on a live link to the controller simulator: the status
// panel and the strip through a port switch to a missing device and back,
// and a task transfer through the window's own transfer object.
#include "alarms/event_strip.h"
#include "app/main_form.h"
#include "app/status_panel.h"
#include "app/tdm.h"
#include "tasks/table_form.h"
#include "tasks/task_transfer.h"
#include "tests/support/simulated_station.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tarvok;
using namespace tarvok::app;

class MainFormLinkTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void portSwitchToMissingDeviceLosesTheLinkAndSwitchingBackRestoresIt();
    void taskTransferWritesThirtyZeroBytes();
    void closingDuringATransferLeavesItHarmless();
    void taskTableOpenedBeforeTheFirstGoodReadShowsTheSnapshot();

private:
    QString topLine() const;
    QString simLog() const;
    int portionsShown() const;

    std::unique_ptr<testing::SimulatedStation> station;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TMainFormAlb> form;
    QStringList messages;
};

void MainFormLinkTest::init()
{
    station = std::make_unique<testing::SimulatedStation>();
    const QString failed =
        station->start({QStringLiteral("--log"), station->filePath(QStringLiteral("sim.log"))});
    QVERIFY2(failed.isEmpty(), qPrintable(failed));

    dm = std::make_unique<TDM>();
    dm->enableControllerLink();
    form = std::make_unique<TMainFormAlb>(*dm, [this](const QString& m) { messages.append(m); });
}

void MainFormLinkTest::cleanup()
{
    if (form)
        form->close();
    form.reset();
    dm.reset();
    station.reset();
}

QString MainFormLinkTest::topLine() const
{
    return form->eventStrip().index(0, 0).data(Qt::DisplayRole).toString();
}

QString MainFormLinkTest::simLog() const
{
    QFile f(station->filePath(QStringLiteral("sim.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

void MainFormLinkTest::portSwitchToMissingDeviceLosesTheLinkAndSwitchingBackRestoresIt()
{
    const QString good = QStringLiteral("Связь с ШУ установлена");
    const QString bad = QStringLiteral("Сбой связи с ШУ");
    StatusPanel& status = form->statusPanel();
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), good, 15000);
    QCOMPARE(status.statusColour(), QColor(0x36, 0x36, 0x70));

    dm->settings().ComPort = 3;
    form->reopenPort();
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), QStringLiteral("Ошибка COM-порта -1"), 15000);
    QCOMPARE(status.statusColour(), QColor(Qt::red));
    // Four polls later the link is declared lost: an alarm event on the strip.
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), bad, 15000);
    QVERIFY(topLine().endsWith(bad));
    QVERIFY(form->eventStrip().index(0, 0).data(alarms::EventStripModel::RedFlagRole).toBool());

    dm->settings().ComPort = 1;
    form->reopenPort();
    QTRY_COMPARE_WITH_TIMEOUT(status.statusText(), good, 15000);
    QTRY_VERIFY_WITH_TIMEOUT(topLine().endsWith(good), 15000);
    QVERIFY(messages.isEmpty());
}

void MainFormLinkTest::taskTransferWritesThirtyZeroBytes()
{
    QTRY_COMPARE_WITH_TIMEOUT(form->statusPanel().statusText(),
                              QStringLiteral("Связь с ШУ установлена"), 15000);
    tasks::TaskTransfer* transfer = form->taskTransfer();
    QVERIFY(transfer);
    QList<int> failures;
    transfer->run([] { return true; }, [&failures](int code) { failures.append(code); });
    QVERIFY(failures.isEmpty());
    QString zeros = QStringLiteral("00");
    for (int i = 1; i < 30; ++i)
        zeros += QStringLiteral(" 00");
    QVERIFY(simLog().contains(QStringLiteral("request write start=150 count=30 data=") + zeros));
    QVERIFY(simLog().contains(QStringLiteral("reply write code=0")));
    // Polling goes on after the transfer.
    const int reads = static_cast<int>(simLog().count(QStringLiteral("request read")));
    QTRY_VERIFY_WITH_TIMEOUT(simLog().count(QStringLiteral("request read")) > reads + 2, 15000);
}

void MainFormLinkTest::closingDuringATransferLeavesItHarmless()
{
    QTRY_COMPARE_WITH_TIMEOUT(form->statusPanel().statusText(),
                              QStringLiteral("Связь с ШУ установлена"), 15000);
    tasks::TaskTransfer* transfer = form->taskTransfer();
    QVERIFY(transfer);
    const auto before = dm->image().taskSnapshot;
    QList<int> failures;
    // A SIGTERM (or the close box) while the question is open: the closing
    // stops the poll thread and closes the port under the transfer.
    transfer->run(
        [this] {
            const bool closed = form->close();
            return closed;
        },
        [&failures](int code) { failures.append(code); });
    QCOMPARE(failures, QList<int>{5});
    QCOMPARE(dm->image().taskSnapshot, before);
    QVERIFY(!dm->PortOpen());
    QVERIFY(!simLog().contains(QStringLiteral("request write")));
}

int MainFormLinkTest::portionsShown() const
{
    const auto* table = form->mdiArea()->findChild<tasks::TTableForm*>();
    const auto* editor =
        table ? table->findChild<QSpinBox*>(QStringLiteral("sePortion1")) : nullptr;
    return editor ? editor->value() : -1;
}

void MainFormLinkTest::taskTableOpenedBeforeTheFirstGoodReadShowsTheSnapshot()
{
    tasks::TaskTransfer* transfer = form->taskTransfer();
    QVERIFY(transfer);
    const auto openTable = [&] {
        return form->openChild([transfer] { return new tasks::TTableForm(QString(), *transfer); });
    };
    // Opened at once, while the poll thread makes its first read and takes
    // the snapshot: the editor shows the minimum or, if that read came first,
    // the controller's count; never a torn value.
    QVERIFY(openTable());
    QVERIFY(portionsShown() >= 1 && portionsShown() <= 10);
    QTRY_COMPARE_WITH_TIMEOUT(form->statusPanel().statusText(),
                              QStringLiteral("Связь с ШУ установлена"), 15000);
    const int portions = transfer->snapshotNow()[0];
    QVERIFY(portions >= 1 && portions <= 10); // the simulator's portion count

    QVERIFY(form->closeChildren());
    QTRY_COMPARE_WITH_TIMEOUT(portionsShown(), -1, 5000);
    QVERIFY(openTable());
    QCOMPARE(portionsShown(), portions);
}

QTEST_MAIN(MainFormLinkTest)
#include "main_form_link_test.moc"
