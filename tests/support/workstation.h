// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The workstation's main window with its windows registered, in a fresh
// working folder and with a private settings file, for the tests of the
// windows it opens.

#include "app/main_form.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace tarvok::testing {

// TDM and TMainFormAlb with the working folder and the settings file in
// temporary folders; the workstation's windows registered. One at a time: it
// sets the working folder and the environment, and puts them back when it
// goes.
class Workstation {
public:
    Workstation()
    {
        savedCwd_ = QDir::currentPath();
        entered_ = QDir::setCurrent(workDir.path());
        qputenv("TARVOK_INI", configDir.filePath(QStringLiteral("tarvok.ini")).toUtf8());
    }
    ~Workstation()
    {
        if (form)
            form->close();
        form.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm.reset();
        QDir::setCurrent(savedCwd_);
        qunsetenv("TARVOK_INI");
    }
    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    // Whether the working folder became the current one.
    bool entered() const { return entered_; }

    // After the day files and language files are in place: the main window
    // reads the settings and the language when it is created.
    void create(const QString& language = {})
    {
        if (!language.isEmpty()) {
            QFile ini(configDir.filePath(QStringLiteral("tarvok.ini")));
            QVERIFY(ini.open(QIODevice::WriteOnly));
            ini.write("[Data]\r\nLanguage=" + language.toUtf8() + "\r\n");
        }
        dm = std::make_unique<app::TDM>();
        form = std::make_unique<app::TMainFormAlb>(*dm, [](const QString&) {});
        form->registerWorkstationWindows();
        form->resize(1000, 700);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    QString path(const QString& name) const { return workDir.filePath(name); }

    QTemporaryDir configDir;
    QTemporaryDir workDir;
    std::unique_ptr<app::TDM> dm;
    std::unique_ptr<app::TMainFormAlb> form;

private:
    QString savedCwd_;
    bool entered_ = false;
};

} // namespace tarvok::testing
