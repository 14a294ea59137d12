// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// Pictures of what a new user sees, for looking at by eye:
//   tarvok_app_screenshots OUTDIR [LANGDIR]
// writes OUTDIR/<language>-<window>.png for no language file and for every
// "*.ini" of LANGDIR (default: the source tree's lang/), the splash, the
// settings dialog, and the main window after the task table was closed by
// its own button. Run it under xvfb-run or with QT_QPA_PLATFORM=offscreen.
#include "app/about_box.h"
#include "app/fonts.h"
#include "app/main_form.h"
#include "app/opt_form.h"
#include "app/splash_form.h"
#include "link/controller_image.h"
#include "tests/app/workstation_fixture.h"
#include "tests/support/modal_windows.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>

using namespace tarvok;
using namespace tarvok::app;

namespace {

QString outDir;

void save(QWidget& w, const QString& name)
{
    QTest::qWait(150);
    const QString path = outDir + u'/' + name + QStringLiteral(".png");
    if (!w.grab().save(path))
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Grabs the modal window open() shows, then rejects it.
void saveModal(const std::function<void()>& open, const QString& name)
{
    tarvok::testing::ModalWatcher<> watcher([name](QWidget* modal) { save(*modal, name); });
    open();
}

void put16(link::ControllerImage& image, int at, int value)
{
    image.main[at] = static_cast<std::uint8_t>(value & 0xFF);
    image.main[at + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putAlarms(link::ControllerImage& image, std::array<std::uint8_t, 6> bytes)
{
    image.alarmBytes = bytes;
    for (int i = 0; i < 6; ++i)
        image.main[83 + i] = bytes[i];
}

// The live view after two polls of a plant in mid-run, handed to the main
// window's follow-up as the poll thread would: alarms set before the start
// and one raised since, four doses finished between the polls (one of a code
// the legend lacks); then with the link lost.
void shootLive(TMainFormAlb& form, const QString& prefix)
{
    if (!form.hasChildFactory(Command::Live))
        return;
    link::ControllerImage& image = form.dm().image();
    const int setpoints[] = {1000, 1500, 800, 1200, 600, 2000};
    const int weights[] = {640, 1510, 0, 1190, -2, 1330};
    for (int k = 1; k <= 6; ++k) {
        put16(image, 3 * k, setpoints[k - 1]);
        put16(image, 19 + 2 * k, setpoints[k - 1] - 10 * k);
        put16(image, 34 + 2 * k, weights[k - 1]);
        image.dosers[k - 1].bytes[0] = 1;
    }
    image.mode = 1;
    putAlarms(image, {0x00, 0x40, 0, 0, 0x04, 0});
    form.PollStepFollowUp(true, link::ExchangeOk);

    const int materials[] = {1, 7, 0, 12, 0, 5};
    for (int k : {1, 2, 4, 6}) {
        auto& b = image.dosers[k - 1].bytes;
        b[0] = 2;
        b[5] = static_cast<std::uint8_t>(materials[k - 1]);
        const int unloaded = setpoints[k - 1] - 7 * k;
        b[6] = static_cast<std::uint8_t>(unloaded & 0xFF);
        b[7] = static_cast<std::uint8_t>(unloaded >> 8);
    }
    putAlarms(image, {0x00, 0x40, 0x80, 0, 0x04, 0});
    form.PollStepFollowUp(true, link::ExchangeOk);
    form.runCommand(Command::Live);
    save(form, prefix + QStringLiteral("-live"));

    for (int failed = 0; failed < 4; ++failed)
        form.PollStepFollowUp(true, link::ExchangeNoReply);
    save(form, prefix + QStringLiteral("-live-lost"));
    form.closeChildren();
}

void shootLanguage(const QString& langDir, const QString& file)
{
    app::testing::Workstation station;
    if (!file.isEmpty())
        QFile::copy(langDir + u'/' + file, station.workPath(file));
    const QString prefix = file.isEmpty() ? QStringLiteral("builtin") : QFileInfo(file).baseName();
    TMainFormAlb* started = station.start(file);
    if (!started || !QTest::qWaitForWindowExposed(started)) {
        std::fprintf(stderr, "main window not shown\n");
        return;
    }
    TMainFormAlb& form = *started;
    save(form, prefix + QStringLiteral("-main"));

    const struct {
        Command command;
        const char* name;
    } children[] = {{Command::TabZad, "table"},
                    {Command::Mnemo, "mimic"},
                    {Command::History, "history"},
                    {Command::Jurnal, "journal"},
                    {Command::Protocol, "protocol"}};
    for (const auto& c : children) {
        if (!form.hasChildFactory(c.command))
            continue;
        form.runCommand(c.command);
        save(form, prefix + u'-' + QString::fromLatin1(c.name));
        // The task table's question, with Qt's Yes and No in the language.
        if (c.command == Command::TabZad && !form.mdiArea()->subWindowList().isEmpty())
            if (auto* send =
                    form.mdiArea()->subWindowList().first()->widget()->findChild<QAbstractButton*>(
                        QStringLiteral("btnRec1")))
                saveModal([send] { send->click(); }, prefix + QStringLiteral("-question"));
        // The protocol viewer opens the report preview for a saved report.
        if (c.command == Command::Protocol && !form.mdiArea()->subWindowList().isEmpty())
            if (auto* open =
                    form.mdiArea()->subWindowList().first()->widget()->findChild<QAbstractButton*>(
                        QStringLiteral("btnOpen")))
                saveModal([open] { open->click(); }, prefix + QStringLiteral("-preview"));
    }
    form.closeChildren();
    shootLive(form, prefix);

    if (form.hasChildFactory(Command::Raport))
        saveModal([&form] { form.runCommand(Command::Raport); },
                  prefix + QStringLiteral("-report-dialog"));
    saveModal([&form] { form.runCommand(Command::Options); }, prefix + QStringLiteral("-settings"));
    saveModal([&form] { form.findChild<QAction*>(QStringLiteral("mnuAbout"))->trigger(); },
              prefix + QStringLiteral("-about"));

    form.btnAttentionClick();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("AttentionForm") && w->isVisible()) {
            save(*w, prefix + QStringLiteral("-attention"));
            w->close();
        }

    if (file.isEmpty()) {
        // The task table closed with its own button: no frame left, no
        // maximised child's buttons left in the menu bar.
        form.runCommand(Command::TabZad);
        save(form, QStringLiteral("table-open"));
        if (!form.mdiArea()->subWindowList().isEmpty())
            if (auto* close =
                    form.mdiArea()->subWindowList().first()->widget()->findChild<QAbstractButton*>(
                        QStringLiteral("btnClose")))
                QTest::mouseClick(close, Qt::LeftButton);
        QTest::qWait(100);
        save(form, QStringLiteral("table-closed"));
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    installFontSubstitutions();
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUTDIR [LANGDIR]\n", argv[0]);
        return 2;
    }
    outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(outDir);
    const QString langDir =
        QDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(TARVOK_LANG_DIR))
            .absolutePath();

    {
        TSplashForm splash;
        splash.showAndPaint();
        save(splash, QStringLiteral("splash"));
    }
    {
        Settings settings;
        TOptForm dialog(settings, QString());
        dialog.show();
        save(dialog, QStringLiteral("settings-arrows"));
    }
    shootLanguage(langDir, QString());
    for (const QString& file : QDir(langDir).entryList({QStringLiteral("*.ini")}, QDir::Files))
        shootLanguage(langDir, file);
    return 0;
}
