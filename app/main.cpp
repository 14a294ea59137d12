// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/fonts.h"
#include "app/main_form.h"
#include "app/pictures.h"
#include "app/splash_form.h"
#include "app/tdm.h"
#include "platform/clock.h"
#include "platform/term_signals.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QEventLoop>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

using namespace tarvok;

namespace {

// A stop asked by SIGTERM or SIGINT must not wait for an operator who may
// not be there (a workstation started at boot by a service manager): every
// modal box open when it comes, or opened after it, is dismissed.
class StopState : public QObject {
public:
    int signalNumber = 0; // the first stop signal, 0 while none came

    bool stopping() const { return signalNumber != 0; }

    void dismissModals()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isModal() && w->isVisible())
                dismiss(w);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (stopping() && event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal()) {
                // After the show: a dialog's exec() has then entered its loop.
                QPointer<QWidget> guard(w);
                QTimer::singleShot(0, this, [this, guard] {
                    if (guard)
                        dismiss(guard);
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    static void dismiss(QWidget* w)
    {
        if (auto* dialog = qobject_cast<QDialog*>(w))
            dialog->reject();
        else
            w->close();
    }
};

app::TMainFormAlb* findMainForm()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<app::TMainFormAlb*>(w))
            return form;
    return nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    platform::settleLocalTimeZone();
    platform::ignoreFileSizeLimitSignal();
    QApplication application(argc, argv);
    app::installFontSubstitutions();
    // Our own picture in title bars and task lists, not the toolkit's logo.
    QApplication::setWindowIcon(app::pictureIcon(app::Picture::Mimic));
    // The attention window may still be open when the main window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    StopState stop;
    application.installEventFilter(&stop);

    // Installed first, so that a stop during the splash is not lost either.
    platform::TermSignals termSignals;
    QEventLoop splashWait;
    app::TDM* dataModule = nullptr;
    app::TMainFormAlb* mainForm = nullptr;

    // Ends a running main window for a stop signal, once no modal box is
    // left open in front of it (its loop must unwind first).
    std::function<void()> closeForStop = [&] {
        if (QApplication::activeModalWidget()) {
            stop.dismissModals();
            QTimer::singleShot(20, &application, closeForStop);
            return;
        }
        if (mainForm->close())
            return;
        // The closing did not go through (settings file unwritable). Its
        // message went to standard error and the journal; the program ends
        // anyway, without an exit entry, and says so by its status.
        if (dataModule->link.stopPolling)
            dataModule->link.stopPolling();
        if (dataModule->link.closePort)
            dataModule->link.closePort();
        QCoreApplication::exit(1);
    };

    QObject::connect(&termSignals, &platform::TermSignals::terminationRequested, &application,
                     [&](int signo) {
                         if (stop.stopping())
                             return;
                         stop.signalNumber = signo;
                         stop.dismissModals();
                         splashWait.quit();
                         // Before the window loop runs, main() itself ends
                         // the program once the creation is over.
                         if (mainForm)
                             QTimer::singleShot(0, &application, closeForStop);
                     });

    // While a stop is under way nobody may be there to dismiss a box: the
    // message goes to standard error and the journal instead.
    const app::MessageReporter report = [&](const QString& message) {
        if (stop.stopping()) {
            std::fprintf(stderr, "tarvok: %s\n", qPrintable(message));
            if (dataModule)
                dataModule->Jurnal(message, 1);
            return;
        }
        QWidget* parent = findMainForm();
        QMessageBox::critical(parent, parent ? parent->windowTitle() : QString(), message);
    };

    auto splash = std::make_unique<app::TSplashForm>();
    splash->showAndPaint();
    QTimer::singleShot(app::splashMilliseconds(), &splashWait, &QEventLoop::quit);
    // A stop ends the wait; it is carried out once the main window exists,
    // so that even then the journal and the settings file are complete.
    if (!stop.stopping())
        splashWait.exec();

    app::TDM dm;
    dataModule = &dm;
    dm.enableControllerLink();
    app::TMainFormAlb form(dm, report);
    form.registerWorkstationWindows();
    QObject::connect(&form, &app::TMainFormAlb::closed, &application, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (form.hasChildFactory(app::Command::Mnemo))
        form.runCommand(app::Command::Mnemo);
    splash.reset();
    mainForm = &form;

    if (stop.stopping()) {
        // Asked during the creation: the window exists, so it closes the
        // normal way.
        if (form.close())
            return 0;
        if (dm.link.stopPolling)
            dm.link.stopPolling();
        if (dm.link.closePort)
            dm.link.closePort();
        return 1;
    }
    // Without a window manager (a bare X server, a kiosk) a maximise request
    // is ignored; the screen's free area is what it would have given.
    if (const QScreen* screen = form.screen())
        form.setGeometry(screen->availableGeometry());
    form.showMaximized();
    return QApplication::exec();
}
