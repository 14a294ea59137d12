// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
// Shows the preview window with a prepared journal for a moment and saves a
// picture of it at 100 %, or after the zoom menu's entry ENTRY (0-9).
//   preview-shot OUT.png [ENTRY]
#include "alarms/journal_report.h"
#include "reports/preview_form.h"
#include "reports/preview_widget.h"

#include <QApplication>
#include <QMenu>
#include <QTime>
#include <QTimer>

namespace {

// Record source of 140 rows: first() resets to row 0 and always reports a record, and next()
// advances until row_ reaches 140, so rows 0 to 139 are read.
class SampleDay : public tarvok::reports::RecordSource {
public:
    bool first() override
    {
        row_ = 0;
        return true;
    }
    bool next() override { return ++row_ < 140; }
    QString text(const QString& field) const override
    {
        static const char16_t* const events[] = {
            u"Пуск программы",          u"Связь с ШУ установлена",  u"Авария дозатора 3",
            u"Нет разрешения выгрузки", u"Авария дозатора 3 снята", u"Выход из программы",
        };
        if (field == QLatin1String("TIME"))
            return QTime(7, 58).addSecs(row_ * 313).toString(QStringLiteral("hh:mm:ss"));
        if (field == QLatin1String("DAT"))
            return QStringLiteral("05.01.2024");
        if (field == QLatin1String("REC_STR"))
            return QString::fromUtf16(events[row_ % 6]);
        // Any other field reads as an empty string.
        return {};
    }

private:
    int row_ = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("preview.png");
    SampleDay day;
    tarvok::reports::TPreviewForm form;
    form.setWindowTitle(QStringLiteral("Предварительный просмотр"));
    form.setReport(tarvok::reports::prepare(
        tarvok::alarms::journalTemplate(),
        tarvok::alarms::journalVariables(QStringLiteral("Журнал работы за"),
                                         QStringLiteral("05.01.2024"), QStringLiteral("Время"),
                                         QStringLiteral("Дата"), QStringLiteral("Событие")),
        day));
    form.show();
    // -1 when no entry is given; a non-numeric argument converts to 0 and so picks the first zoom
    // entry.
    const int entry = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : -1;
    // The zoom entry is triggered only if the index exists in the menu; otherwise the window stays
    // as it opened.
    QTimer::singleShot(400, &app, [&] {
        if (entry >= 0 && entry < form.preview()->zoomMenu()->actions().size())
            form.preview()->zoomMenu()->actions().at(entry)->trigger();
    });
    // The grab comes 400 ms after the zoom step so the new zoom is drawn, then quitting lets
    // exec() return.
    QTimer::singleShot(800, &app, [&] {
        form.grab().save(out);
        app.quit();
    });
    return app.exec();
}
