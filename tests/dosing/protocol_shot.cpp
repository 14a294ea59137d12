// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
// Pictures of the protocol viewer (a day narrowed to 8:30-12:00) inside the
// main window, and of the shift report's dialog; not a test.
//   protocol-shot DIR YYYY-MM-DD OUT_PREFIX
// DIR holds the doz_ files and becomes the working folder; writes
// OUT_PREFIX-protocol.png and OUT_PREFIX-rapdlg.png.
#include "app/main_form.h"
#include "dosing/protocol_form.h"
#include "dosing/rap_dlg_form.h"
#include "widgets/date_edit.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tarvok;

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: protocol-shot DIR YYYY-MM-DD OUT_PREFIX\n");
        return 2;
    }
    const QString prefix = QString::fromLocal8Bit(argv[3]);
    const QDate day = QDate::fromString(QString::fromLatin1(argv[2]), QStringLiteral("yyyy-MM-dd"));
    QTemporaryDir config;
    qputenv("TARVOK_INI", config.filePath(QStringLiteral("tarvok.ini")).toUtf8());
    qputenv("TARVOK_SPLASH_MS", "0");
    QDir::setCurrent(QString::fromLocal8Bit(argv[1]));

    app::TDM dm;
    app::TMainFormAlb form(dm, [](const QString&) {});
    form.registerWorkstationWindows();
    form.resize(1024, 700);
    form.show();

    form.findChild<QAction*>(QStringLiteral("mnuProtocol"))->trigger();
    auto* viewer = form.mdiArea()->findChild<dosing::TProtocolForm*>();
    viewer->findChild<widgets::DateEdit*>(QStringLiteral("DateEdit1"))->setDate(day);
    viewer->findChild<QRadioButton*>(QStringLiteral("rbWith"))->click();
    viewer->findChild<QSpinBox*>(QStringLiteral("Spin1"))->setValue(8);
    viewer->findChild<QSpinBox*>(QStringLiteral("Spin2"))->setValue(30);
    viewer->findChild<QSpinBox*>(QStringLiteral("Spin3"))->setValue(12);
    QApplication::processEvents();
    bool ok = form.grab().save(prefix + QStringLiteral("-protocol.png"));

    dosing::TRapDlgForm dialog(QString(), dm.texts().lngPreview, &form);
    dialog.labName()->setText(dm.texts().lngRapName);
    dialog.DateEdit1()->setDate(day);
    dialog.setShifts({dm.texts().lngSmena1, dm.texts().lngSmena2, dm.texts().lngSmena3});
    dialog.show();
    QApplication::processEvents();
    ok = dialog.grab().save(prefix + QStringLiteral("-rapdlg.png")) && ok;
    return ok ? 0 : 1;
}
