// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

#include "live/plant_view.h"

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

#include <array>

class QFrame;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace tarvok::live {

// A weight against its setpoint, as a bar: full at the setpoint, red beyond
// it. Repaints only when the filled width changes.
class WeightBar : public QWidget {
    Q_OBJECT
public:
    explicit WeightBar(QWidget* parent = nullptr);

    void setLevel(int weight, int setpoint);
    // Greyed: the value is the last one read, not a live one.
    void setStale(bool stale);
    // Thousandths of the setpoint, 0..1000; over: the weight exceeds it.
    int permille() const { return permille_; }
    bool over() const { return over_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int permille_ = 0;
    bool over_ = false;
    bool stale_ = false;
};

// The texts of section "Live", with their built-in Russian defaults.
struct LiveTexts {
    QString LiveForm = QStringLiteral("Состояние установки");
    QString labName = QStringLiteral("Состояние установки");
    QString btnClose = QStringLiteral("Закрыть");
    QString lngDoser = QStringLiteral("Дозатор %1");
    QString labZad = QStringLiteral("Задание, кг");
    QString labKor = QStringLiteral("Скорр. задание, кг");
    QString labVes = QStringLiteral("Вес, кг");
    QString labDose = QStringLiteral("Последняя доза");
    QString lngDose = QStringLiteral("%1, %2 кг");
    QString lngNoDose = QStringLiteral("сегодня не было");
    QString labMode = QStringLiteral("Режим дозирования:");
    QString lngAuto = QStringLiteral("автоматический");
    QString lngHand = QStringLiteral("ручной");
    QString labStop = QStringLiteral("Состояние:");
    QString lngStopped = QStringLiteral("Останов");
    QString lngRunning = QStringLiteral("в работе");
    QString labLink = QStringLiteral("Связь:");
    QString lngLinkGood = QStringLiteral("есть");
    QString lngLinkLost = QStringLiteral("потеряна, показан последний опрос");
    QString lngLinkUnknown = QStringLiteral("ещё нет");
    QString labLastPoll = QStringLiteral("Последний опрос:");
    QString lngNoPoll = QStringLiteral("не было");
    QString grpAlarms = QStringLiteral("Активные аварии");
    QString lngBeforeStart = QStringLiteral("до запуска");
};

// Reads section "Live" of the language file at path (a missing file or key
// leaves the built-in text).
LiveTexts loadLiveTexts(const QString& path);

// The live view of the plant: the six dosers, the mode, the stop, the link
// and the alarms set now, over a PlantView that the main window feeds from
// every poll step. Meant to sit maximised in the main window's MDI area; it
// deletes itself when closed. Its objectName is "LiveForm".
class TLiveForm : public QWidget {
    Q_OBJECT
public:
    // Reads the doses finished today before this run watched them from
    // today's protocol file in programDir, once per day.
    TLiveForm(const QString& languageFilePath, PlantView& plant, const QString& programDir,
              QWidget* parent = nullptr);

    void LoadLanguage(const QString& languageFilePath);

    // Shows what changed in the plant; called for every change the view
    // reports.
    void showPlant(const tarvok::live::Changes& changes);

    // The command's picture on the menu and the tool bar.
    static QIcon icon();

    // Whether the values are greyed as not live.
    bool stale() const { return stale_; }

public Q_SLOTS:
    void btnCloseClick();

private:
    struct DoserPanel {
        QFrame* panel = nullptr;
        QLabel* title = nullptr;
        QLabel* labZad = nullptr;
        QLabel* labKor = nullptr;
        QLabel* labVes = nullptr;
        QLabel* labDose = nullptr;
        QLabel* zad = nullptr;
        QLabel* kor = nullptr;
        QLabel* ves = nullptr;
        WeightBar* bar = nullptr;
        QLabel* dose = nullptr;
        QFrame* swatch = nullptr;
        QLabel* material = nullptr;
    };

    QWidget* buildStatusRow(QWidget* parent);
    void buildDoserPanel(int doser, QWidget* parent);
    void showDoser(int doser);
    void showDose(int doser);
    void showMode();
    void showStop();
    void showLink();
    void showLastPoll();
    void showAlarms();
    void applyStale();
    QString materialName(int code) const;

    PlantView& plant_;
    LiveTexts texts_;
    std::array<QString, 10> materialNames_;
    bool stale_ = true;

    QLabel* labName_ = nullptr;
    QPushButton* btnClose_ = nullptr;
    QWidget* content_ = nullptr;
    QPalette livePalette_;
    QLabel* labMode_ = nullptr;
    QLabel* mode_ = nullptr;
    QLabel* labStop_ = nullptr;
    QLabel* stop_ = nullptr;
    QLabel* labLink_ = nullptr;
    QLabel* link_ = nullptr;
    QLabel* labLastPoll_ = nullptr;
    QLabel* lastPoll_ = nullptr;
    std::array<DoserPanel, DoserCount> dosers_{};
    QGroupBox* grpAlarms_ = nullptr;
    QListWidget* lstAlarms_ = nullptr;
};

} // namespace tarvok::live
