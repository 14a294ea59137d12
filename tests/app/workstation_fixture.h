// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "app/main_form.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace tarvok::app::testing {

// The workstation as the program puts it together (data module with its
// controller link, main window, every registered window), in a fresh working
// directory with a private settings file. The link's port cannot open, so
// nothing is polled. One at a time: it sets the working directory and the
// environment, and puts them back when it goes.
class Workstation {
public:
    Workstation()
    {
        savedCwd_ = QDir::currentPath();
        QDir::setCurrent(workDir_.path());
        qputenv("TARVOK_INI", settingsFile().toUtf8());
        qputenv("TARVOK_COM1", workPath(QStringLiteral("no-such-port")).toUtf8());
    }

    ~Workstation()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("AttentionForm"))
                w->close();
        if (form_)
            form_->close();
        form_.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        dm_.reset();
        QDir::setCurrent(savedCwd_);
        qunsetenv("TARVOK_INI");
        qunsetenv("TARVOK_COM1");
    }

    Workstation(const Workstation&) = delete;
    Workstation& operator=(const Workstation&) = delete;

    QString workPath(const QString& name) const { return workDir_.filePath(name); }
    QString settingsFile() const { return configDir_.filePath(QStringLiteral("tarvok.ini")); }

    // Chooses the language in the settings file, then creates and shows the
    // main window. Null when the settings file cannot be written.
    TMainFormAlb* start(const QString& language = QString())
    {
        QFile ini(settingsFile());
        if (!ini.open(QIODevice::WriteOnly))
            return nullptr;
        ini.write((QStringLiteral("[Data]\nLanguage=") + language + u'\n').toUtf8());
        ini.close();
        dm_ = std::make_unique<TDM>();
        dm_->enableControllerLink();
        form_ = std::make_unique<TMainFormAlb>(*dm_, [](const QString&) {});
        form_->registerWorkstationWindows();
        form_->resize(1100, 820);
        form_->show();
        return form_.get();
    }

    TDM& dm() { return *dm_; }
    TMainFormAlb& form() { return *form_; }

private:
    QTemporaryDir configDir_;
    QTemporaryDir workDir_;
    QString savedCwd_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TMainFormAlb> form_;
};

} // namespace tarvok::app::testing
