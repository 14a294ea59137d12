// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// What the benchmarks of the workstation's day viewers share: the day's file
// they are measured on, the viewer shown on its own, the workstation's main
// window that --show-day opens the viewer in, and main().

#include "app/main_form.h"
#include "platform/clock.h"
#include "tables/dbf_table.h"

#include <QApplication>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace tarvok::bench {

// Writes a day's file of the given fields and number of records, record n
// filled by fill(table, n) (false when a field could not be set). Answers the
// file's path, or an empty one when it could not be written.
template <class Fill>
QString writeDayFile(const QString& path, const QList<tables::FieldDef>& fields, int records,
                     Fill fill)
{
    tables::DbfTable t;
    t.setPath(path);
    if (t.create(fields) || t.open())
        return QString();
    for (int n = 0; n < records; ++n) {
        t.beginRecord();
        if (!fill(t, n) || t.post())
            return QString();
    }
    t.close();
    return path;
}

// A window on its own at a common screen size, shown, its first events handled.
inline void showAt(QWidget& window, int width, int height)
{
    window.resize(width, height);
    window.show();
    QCoreApplication::processEvents();
}

// --show-day: the data folder becomes the working folder, as the workstation
// runs in it; false, said on standard error, when there is no such folder.
inline bool enterFolder(const QString& dir)
{
    if (QDir::setCurrent(dir))
        return true;
    std::fprintf(stderr, "no folder %s\n", qPrintable(dir));
    return false;
}

// --show-day: the workstation's main window over the working folder, its
// settings file in a temporary folder, the workstation's windows registered,
// shown at the given size; its messages go to standard error.
class MainWindow {
public:
    MainWindow(int width, int height)
    {
        qputenv("TARVOK_INI", m_config.filePath(QStringLiteral("tarvok.ini")).toUtf8());
        m_dm = std::make_unique<app::TDM>();
        m_main = std::make_unique<app::TMainFormAlb>(
            *m_dm, [](const QString& m) { std::fprintf(stderr, "%s\n", qPrintable(m)); });
        m_main->registerWorkstationWindows();
        m_main->resize(width, height);
        m_main->show();
    }

    // Runs a command of the menu; the child window it opened, or null when
    // that is not a Form.
    template <class Form> Form* open(app::Command command)
    {
        m_main->runCommand(command);
        QCoreApplication::processEvents();
        return qobject_cast<Form*>(m_main->mdiArea()->subWindowList().value(0)->widget());
    }

    app::TMainFormAlb& window() { return *m_main; }

private:
    QTemporaryDir m_config;
    std::unique_ptr<app::TDM> m_dm;
    std::unique_ptr<app::TMainFormAlb> m_main;
};

// main(): offscreen unless a platform is named, local time settled as the
// workstation does at start; `--show-day ARGS...` goes to showDay(ARGS),
// anything else to the benchmark library.
inline int runWindowBenchmarks(int argc, char** argv, int (*showDay)(const QStringList&))
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    platform::settleLocalTimeZone();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() > 1 && args[1] == QLatin1String("--show-day"))
        return showDay(args.mid(2));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace tarvok::bench
