// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/main_form.h"
#include "tests/app/workstation_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <memory>

using namespace tarvok;
using namespace tarvok::app;

Q_DECLARE_METATYPE(tarvok::app::Command)

namespace {

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What a maximised child puts into the menu bar: its system menu on the left,
// minimise / restore / close on the right.
QStringList menuBarChildControls(QMainWindow& window)
{
    QStringList found;
    for (Qt::Corner corner : {Qt::TopLeftCorner, Qt::TopRightCorner}) {
        const QWidget* w = window.menuBar()->cornerWidget(corner);
        if (w && w->isVisible())
            found.append(corner == Qt::TopLeftCorner ? QStringLiteral("system menu")
                                                     : QStringLiteral("window buttons"));
    }
    return found;
}

} // namespace

// Each child window's own close button, pressed inside the real main window
// as the operator sees it: maximised in the MDI area under the menu bar.
class ChildCloseTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void closeButtonRemovesTheWholeChild_data();
    void closeButtonRemovesTheWholeChild();
    void aWindowClosingItselfTakesItsFrame();

private:
    std::unique_ptr<testing::Workstation> station;
    TMainFormAlb* form = nullptr;
};

void ChildCloseTest::init()
{
    station = std::make_unique<testing::Workstation>();
    form = station->start();
    QVERIFY(form);
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void ChildCloseTest::cleanup()
{
    form = nullptr;
    station.reset();
}

void ChildCloseTest::closeButtonRemovesTheWholeChild_data()
{
    QTest::addColumn<Command>("command");
    QTest::newRow("task table") << Command::TabZad;
    QTest::newRow("mimic") << Command::Mnemo;
    QTest::newRow("history") << Command::History;
    QTest::newRow("journal viewer") << Command::Jurnal;
    QTest::newRow("protocol viewer") << Command::Protocol;
}

void ChildCloseTest::closeButtonRemovesTheWholeChild()
{
    QFETCH(Command, command);
    if (!form->hasChildFactory(command))
        QSKIP("this window is not part of the workstation yet");
    form->runCommand(command);
    QMdiArea* area = form->mdiArea();
    QCOMPARE(area->subWindowList().size(), 1);
    QMdiSubWindow* frame = area->subWindowList().first();
    QVERIFY(frame->isMaximized());
    QPointer<QWidget> child = frame->widget();
    QVERIFY(child);
    // Maximised, the child's controls sit in the menu bar: what must go.
    QCOMPARE(menuBarChildControls(*form),
             (QStringList{QStringLiteral("system menu"), QStringLiteral("window buttons")}));

    auto* close = child->findChild<QAbstractButton*>(QStringLiteral("btnClose"));
    QVERIFY(close);
    QTest::mouseClick(close, Qt::LeftButton);
    QCoreApplication::processEvents();
    flushDeletes();

    QVERIFY(area->subWindowList().isEmpty());
    QVERIFY(child.isNull());
    QCOMPARE(menuBarChildControls(*form), QStringList{});

    // And the command opens it again afterwards.
    form->runCommand(command);
    QCOMPARE(area->subWindowList().size(), 1);
}

void ChildCloseTest::aWindowClosingItselfTakesItsFrame()
{
    // Not through the helper: a window that simply closes itself.
    QPointer<QWidget> child = form->openChild([] { return new QWidget; });
    QVERIFY(child);
    QCOMPARE(form->mdiArea()->subWindowList().size(), 1);
    child->close();
    QTRY_VERIFY(form->mdiArea()->subWindowList().isEmpty());
    QVERIFY(child.isNull());
    QCOMPARE(menuBarChildControls(*form), QStringList{});
}

QTEST_MAIN(ChildCloseTest)
#include "child_close_test.moc"
