// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The workstation's main window in a fresh working folder, and answers to
// the modal windows the protocol viewer and the shift report open.

#include "app/main_form.h"
#include "reports/preview_form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace tarvok::testing {

struct SeenBox {
    QString caption;
    QString text;
};

// Answers every message box with OK as soon as it is shown, remembering it.
class BoxAnswerer : public QObject {
public:
    BoxAnswerer() { qApp->installEventFilter(this); }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }
    QList<SeenBox> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            seen.append({box->windowTitle(), box->text()});
            QMetaObject::invokeMethod(
                box, [box] { box->button(QMessageBox::Ok)->click(); }, Qt::QueuedConnection);
        }
        return false;
    }
};

// Closes every preview window as soon as it is shown, keeping what it showed.
class PreviewCloser : public QObject {
public:
    struct Seen {
        QString caption;
        reports::PreparedReport report;
    };
    PreviewCloser() { qApp->installEventFilter(this); }
    ~PreviewCloser() override { qApp->removeEventFilter(this); }
    QList<Seen> seen;
    // Runs while the preview is up, before it is closed.
    std::function<void()> whileShown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* preview = qobject_cast<reports::TPreviewForm*>(watched);
        if (preview && event->type() == QEvent::Show) {
            QPointer<reports::TPreviewForm> p(preview);
            QMetaObject::invokeMethod(
                preview,
                [this, p] {
                    if (!p)
                        return;
                    seen.append({p->windowTitle(), p->report()});
                    if (whileShown)
                        whileShown();
                    p->close();
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

// TDM and TMainFormAlb with the working folder and the settings file in
// temporary folders; the workstation's windows registered.
class Workstation {
public:
    Workstation()
    {
        savedCwd_ = QDir::currentPath();
        QDir::setCurrent(workDir.path());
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
    // After the day files and language files are in place.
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
};

} // namespace tarvok::testing
