// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "tasks/table_form.h"

#include "tests/support/message_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

using tarvok::tasks::TaskBlock;
using tarvok::tasks::TaskLinkPort;
using tarvok::tasks::TaskTransfer;
using tarvok::tasks::TTableForm;

namespace {

// Logs hold, write and resume in call order. `answer` is the exchange code that every write
// returns.
struct FakePort : TaskLinkPort {
    QStringList log;
    int answer = 0;
    std::vector<TaskBlock> written;
    // The returned hold logs "resume" through its callback. The tests expect that entry after the
    // write.
    tarvok::link::PollHold hold() override
    {
        log << QStringLiteral("hold");
        return tarvok::link::PollHold([this] { log << QStringLiteral("resume"); });
    }
    int writeTaskBlock(const TaskBlock& block) override
    {
        log << QStringLiteral("write");
        written.push_back(block);
        return answer;
    }
};

using tarvok::testing::BoxAnswerer;

// Nothing is written at this path, so the form falls back to its built-in texts.
QString noLanguageFile(const QTemporaryDir& dir)
{
    return dir.path() + QStringLiteral("/none.ini");
}

} // namespace

class TableFormTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The TaskTransfer holds this port and the snapshot. Both are declared before `transfer`, so
    // they outlive it.
    FakePort port;
    TaskBlock snapshot{};
    std::unique_ptr<TaskTransfer> transfer;

    // An empty language means the missing file. WA_DeleteOnClose is turned off so that the
    // unique_ptr alone owns the form. fixedParts checks that it is on by default.
    std::unique_ptr<TTableForm> makeForm(const QString& language = {})
    {
        auto form = std::make_unique<TTableForm>(
            language.isEmpty() ? noLanguageFile(dir) : language, *transfer);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        return form;
    }

private Q_SLOTS:
    void init()
    {
        // Clears the log, the answer and the written blocks that earlier tests left behind.
        port = FakePort{};
        snapshot.fill(0);
        // The wait callback does nothing, so transfers in these tests take no real delay.
        transfer = std::make_unique<TaskTransfer>(port, snapshot, [](int) {});
    }

    void pumpPanels_data()
    {
        QTest::addColumn<int>("pump");
        QTest::addColumn<QPoint>("position");
        // Seven panels per row, 134 pixels apart except the last gap of 136. Pumps 8 to 13 reuse
        // the first six x positions at y 178. For example, pump 9 sits at (146, 178).
        const int xs[] = {12, 146, 280, 414, 548, 684, 820};
        for (int pump = 1; pump <= 13; ++pump) {
            const QPoint at = pump <= 7 ? QPoint(xs[pump - 1], 14) : QPoint(xs[pump - 8], 178);
            QTest::addRow("НАСОС %02d", pump) << pump << at;
        }
    }

    void pumpPanels()
    {
        QFETCH(int, pump);
        QFETCH(QPoint, position);
        auto form = makeForm();
        // Two digits, zero-padded: pump 3 gives "03", as in panPump03 and labPump03.
        const QString number = QStringLiteral("%1").arg(pump, 2, 10, QLatin1Char('0'));

        auto* panel = form->findChild<QFrame*>(QStringLiteral("panPump") + number);
        QVERIFY(panel);
        QCOMPARE(panel->geometry(), QRect(position, QSize(131, 159)));
        QCOMPARE(panel->palette().color(QPalette::Window), QColor(0xE8, 0xFF, 0xE8));

        auto* head = panel->findChild<QLabel*>(QStringLiteral("labPump") + number);
        QVERIFY(head);
        QCOMPARE(head->text(), QStringLiteral("НАСОС ") + number);
        QCOMPARE(head->palette().color(QPalette::Window), QColor(0x3E, 0x61, 0xDB));
        QCOMPARE(head->palette().color(QPalette::WindowText), QColor(Qt::white));
        QVERIFY(head->font().bold());
        // What is painted, not only what the palette holds: an inherited
        // background role once painted these in button colours.
        const QImage shown = panel->grab().toImage();
        // One sample in the panel's lower part and one just inside the header's corner.
        QCOMPARE(QColor(shown.pixel(panel->width() / 2, 150)), QColor(0xE8, 0xFF, 0xE8));
        QCOMPARE(QColor(shown.pixel(head->x() + 2, head->y() + 2)), QColor(0x3E, 0x61, 0xDB));

        // Each pump has two spin boxes, 2p-1 for the minimum (0 to 1000) and 2p for the maximum (0
        // to 8). Pump 13 has SpinEdit25 and SpinEdit26.
        auto* min = panel->findChild<QSpinBox*>(QStringLiteral("SpinEdit%1").arg(2 * pump - 1));
        auto* max = panel->findChild<QSpinBox*>(QStringLiteral("SpinEdit%1").arg(2 * pump));
        QVERIFY(min && max);
        QCOMPARE(min->minimum(), 0);
        QCOMPARE(min->maximum(), 1000);
        QCOMPARE(max->minimum(), 0);
        QCOMPARE(max->maximum(), 8);
        QCOMPARE(min->value(), 0);
        QCOMPARE(max->value(), 0);
        // findChildren searches recursively, so labels nested deeper in the panel count too.
        const QStringList labels = [panel] {
            QStringList l;
            for (auto* label : panel->findChildren<QLabel*>())
                l << label->text();
            return l;
        }();
        QVERIFY(labels.contains(QStringLiteral("Задание мин. тока (А)")));
        QVERIFY(labels.contains(QStringLiteral("Задание макс. тока (А)")));
    }

    void fixedParts()
    {
        auto form = makeForm();
        auto* rec = form->findChild<QPushButton*>(QStringLiteral("btnRec1"));
        QVERIFY(rec);
        QCOMPARE(rec->geometry(), QRect(362, 348, 191, 31));
        QVERIFY(rec->isDefault());
        QCOMPARE(rec->palette().color(QPalette::ButtonText), QColor(Qt::red));
        auto* name = form->findChild<QLabel*>(QStringLiteral("labName"));
        QVERIFY(name);
        QVERIFY(name->font().bold());
        QCOMPARE(name->font().pixelSize(), 19);
        QCOMPARE(name->palette().color(QPalette::WindowText), QColor(0x37, 0x6F, 0x6F));
        // A form built directly keeps the default attribute that makeForm switches off. The
        // temporary is destroyed at the end of the statement.
        QVERIFY(TTableForm(noLanguageFile(dir), *transfer).testAttribute(Qt::WA_DeleteOnClose));

        // Shown first, because isVisible is false for every child of an unshown window, hidden or
        // not.
        form->show();
        // Each of these exists but must stay hidden.
        for (const char* hidden : {"sePortion1", "panCnt1", "labPortion1", "panCnt2", "grpColor",
                                   "labMat0", "labMat9"}) {
            auto* w = form->findChild<QWidget*>(QString::fromLatin1(hidden));
            QVERIFY2(w, hidden);
            QVERIFY2(!w->isVisible(), hidden);
        }
        const auto boxes = form->findChildren<QCheckBox*>();
        // The ten check boxes are expected in findChildren order, labelled ПБ1 to ПБ10, all
        // checked.
        QCOMPARE(boxes.size(), 10);
        for (int i = 0; i < 10; ++i) {
            QCOMPARE(boxes[i]->text(), QStringLiteral("ПБ%1").arg(i + 1));
            QVERIFY(boxes[i]->isChecked());
        }
    }

    void texts_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected"); // caption, labName, btnClose, btnRec1, panCnt1,
                                                   // labPortion1, grpColor, labMat0, labMat9,
                                                   // lngWantRec, lngErrorRec
        const QStringList defaults{QStringLiteral("Таблица заданий"),
                                   QStringLiteral("Таблица заданий"),
                                   QStringLiteral("Закрыть"),
                                   QStringLiteral("Передать задание"),
                                   QStringLiteral("КОЛИЧЕСТВО ПОРЦИЙ"),
                                   QStringLiteral("Количество порций (1 - 10)"),
                                   QStringLiteral("Коды и цвета материалов"),
                                   QStringLiteral("0 - Нет материала"),
                                   QStringLiteral("9 - Шунгит"),
                                   QStringLiteral("Вы действительно желаете передать задание?"),
                                   QStringLiteral("Задание не передано.")};
        // An empty byte array means no file is written, so the form gets the missing path.
        QTest::newRow("no file") << QByteArray() << defaults;
        // A key outside the [Table] section changes nothing.
        QTest::newRow("other section only") << QByteArray("[Main]\nbtnClose=Close\n") << defaults;
        // TableForm sets the window caption. panCnt2 is given a value here, but the test checks
        // that it keeps its built-in text.
        QTest::newRow("every key")
            << QByteArray("[Table]\nTableForm=Tasks\nlabName=Task table\nbtnClose=Close\n"
                          "btnRec1=Send\npanCnt1=PORTIONS\nlabPortion1=Portions\n"
                          "grpColor=Materials\nlabMat0=0 - none\nlabMat9=9 - shungite\n"
                          "lngWantRec=Send it?\nlngErrorRec=Not sent.\n"
                          "panCnt2=ignored\n")
            << QStringList{QStringLiteral("Tasks"),        QStringLiteral("Task table"),
                           QStringLiteral("Close"),        QStringLiteral("Send"),
                           QStringLiteral("PORTIONS"),     QStringLiteral("Portions"),
                           QStringLiteral("Materials"),    QStringLiteral("0 - none"),
                           QStringLiteral("9 - shungite"), QStringLiteral("Send it?"),
                           QStringLiteral("Not sent.")};
    }

    void texts()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QString path = noLanguageFile(dir);
        if (!file.isEmpty()) {
            path = dir.path() + QStringLiteral("/lang.ini");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(file);
        }
        auto form = makeForm(path);
        // Reads the text of a label, a push button or a group box. A missing or other widget
        // yields a marker naming it, so the comparison fails and says which one.
        const auto text = [&form](const char* name) {
            QWidget* w = form->findChild<QWidget*>(QString::fromLatin1(name));
            if (auto* l = qobject_cast<QLabel*>(w))
                return l->text();
            if (auto* b = qobject_cast<QPushButton*>(w))
                return b->text();
            if (auto* g = qobject_cast<QGroupBox*>(w))
                return g->title();
            return QStringLiteral("<missing %1>").arg(QString::fromLatin1(name));
        };
        const QStringList actual{form->windowTitle(), text("labName"),     text("btnClose"),
                                 text("btnRec1"),     text("panCnt1"),     text("labPortion1"),
                                 text("grpColor"),    text("labMat0"),     text("labMat9"),
                                 form->wantRecText(), form->errorRecText()};
        QCOMPARE(actual, expected);
        // Even the "every key" file leaves this one built-in.
        QCOMPARE(text("panCnt2"), QStringLiteral("ИСКЛЮЧЕНИЕ ИЗ РАБОТЫ ПЕЧНЫХ БУНКЕРОВ"));
    }

    void portionsFromSnapshot_data()
    {
        QTest::addColumn<int>("byte0");
        QTest::addColumn<int>("shown");
        QTest::newRow("before any read") << 0 << 1;
        QTest::newRow("7 portions") << 7 << 7;
        QTest::newRow("10 portions") << 10 << 10;
        QTest::newRow("12 clamped") << 12 << 10;
        QTest::newRow("255 clamped") << 255 << 10;
    }

    void portionsFromSnapshot()
    {
        QFETCH(int, byte0);
        QFETCH(int, shown);
        // Set before the form is built, since the form reads the snapshot when it is constructed.
        snapshot[0] = static_cast<std::uint8_t>(byte0);
        auto form = makeForm();
        QCOMPARE(form->findChild<QSpinBox*>(QStringLiteral("sePortion1"))->value(), shown);
    }

    void transferThroughTheWindow_data()
    {
        // Only some refusal codes raise the error box: 1 and 5 do, 3 does not.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("errorShown");
        QTest::newRow("accepted") << 0 << false;
        QTest::newRow("refused 1") << 1 << true;
        QTest::newRow("refused 3, not reported") << 3 << false;
        QTest::newRow("no answer 5") << 5 << true;
    }

    void transferThroughTheWindow()
    {
        QFETCH(int, answer);
        QFETCH(bool, errorShown);
        // All sevens, so a snapshot replaced by zeros is plain to see.
        snapshot.fill(7);
        port.answer = answer;
        auto form = makeForm();
        form->show();
        // What the operator typed never reaches the block.
        form->findChild<QSpinBox*>(QStringLiteral("SpinEdit1"))->setValue(999);
        form->findChild<QSpinBox*>(QStringLiteral("SpinEdit26"))->setValue(8);

        // Answers the boxes in order: Yes to the confirmation, then Ok to the error box when one
        // appears.
        BoxAnswerer boxes({QMessageBox::Yes, QMessageBox::Ok});
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnRec1")), Qt::LeftButton);

        QCOMPARE(port.log, (QStringList{QStringLiteral("hold"), QStringLiteral("write"),
                                        QStringLiteral("resume")}));
        QCOMPARE(port.written.size(), size_t(1));
        // The block sent is all zeros, whatever the editors hold.
        QVERIFY(port.written[0] == TaskBlock{});
        QCOMPARE(boxes.seen.size(), errorShown ? 2 : 1);
        QCOMPARE(boxes.seen[0].caption, QStringLiteral("Таблица заданий"));
        QCOMPARE(boxes.seen[0].text, QStringLiteral("Вы действительно желаете передать задание?"));
        if (errorShown) {
            QCOMPARE(boxes.seen[1].text, QStringLiteral("Задание не передано."));
            QCOMPARE(boxes.seen[1].icon, QMessageBox::Critical);
        }
        TaskBlock expected;
        // Only an accepted transfer (answer 0) replaces the snapshot with the zeros sent.
        expected.fill(answer == 0 ? 0 : 7);
        QVERIFY(snapshot == expected);

        // The next window shows what the controller now holds: no portion
        // count after an accepted transfer, so the editor's minimum.
        auto next = makeForm();
        // After a refusal the snapshot still holds sevens, so byte 0 shows 7.
        QCOMPARE(next->findChild<QSpinBox*>(QStringLiteral("sePortion1"))->value(),
                 answer == 0 ? 1 : 7);
    }

    void declinedThroughTheWindow()
    {
        auto form = makeForm();
        form->show();
        // With No, the port is never held or written.
        BoxAnswerer boxes({QMessageBox::No});
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnRec1")), Qt::LeftButton);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY(port.log.isEmpty());
    }

    void closeButtonDestroysTheWindow()
    {
        // Created with new and watched by a QPointer, since the form keeps WA_DeleteOnClose and
        // deletes itself.
        QPointer<TTableForm> form = new TTableForm(noLanguageFile(dir), *transfer);
        form->show();
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("btnClose")),
                          Qt::LeftButton);
        // The close posts a deferred delete. Sending those events performs it without running an
        // event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(form.isNull());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need.
QTEST_MAIN(TableFormTest)
#include "table_form_test.moc"
