// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "alarms/attention_form.h"

#include "platform/profile.h"
#include "widgets/colours.h"
#include "widgets/palette.h"
#include "widgets/window_placement.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace tarvok::alarms {

namespace {

// The height is the eight panels stacked with no spacing: 8 × 31 = 248.
constexpr QSize ClientSize{213, 248};
constexpr int PanelHeight = 31;

// These are the default texts for labEvent1 to labEvent8, used when the language file gives none.
// Entry k-1 is line k and shows bit k-1 of the attention byte.
const char16_t* const builtInLines[TAttentionForm::LineCount] = {
    u"Нет сигнала \"Разрешение на выгрузку дозаторов\" от координатора для печи 1",
    u"Нет сигнала \"Разрешение движения тележки\" от координатора для печи 1",
    u"Нет пустого печного бункера печи 1",
    u"Нет сигнала \"Разрешение на выгрузку дозаторов\" от координатора для печи 2",
    u"Нет загрузки бункера шихты печи 2",
    u"Нет пустого печного бункера печи 2",
    u"В координаторе нет сигнала \"Конец выгрузки\" от печи 1",
    u"В координаторе нет сигнала \"Конец выгрузки\" от печи 2",
};

} // namespace

TAttentionForm::TAttentionForm(const QString& languageFilePath, ByteSource attentionByte,
                               QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint), attentionByte_(std::move(attentionByte))
{
    setObjectName(QStringLiteral("AttentionForm"));
    // The window deletes itself after closing, so AttentionOpener must drop its pointer on
    // closed() rather than keep using it.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(ClientSize);
    widgets::centreOnFirstShow(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Counting from 1 gives the object names Panel1 to Panel8 and labEvent1 to labEvent8, and the
    // labels use these same names as language-file keys.
    for (int k = 1; k <= LineCount; ++k) {
        auto* panel = new QFrame(this);
        panel->setObjectName(QStringLiteral("Panel%1").arg(k));
        panel->setFixedHeight(PanelHeight);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        widgets::setBackground(panel, QColor::fromRgb(colours::Face));

        auto* label = new QLabel(panel);
        label->setObjectName(QStringLiteral("labEvent%1").arg(k));
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        QFont font(QStringLiteral("MS Sans Serif"));
        font.setPixelSize(11);
        label->setFont(font);
        auto* inner = new QVBoxLayout(panel);
        inner->setContentsMargins(1, 1, 1, 1);
        inner->addWidget(label);
        // labEvent_ holds the labels in bit order; LoadLanguage and DrawEvent both index it with
        // k-1.
        labEvent_[k - 1] = label;
        layout->addWidget(panel);
    }

    // The timer is a child of the form, so it is deleted with the window.
    eventTimer_ = new QTimer(this);
    eventTimer_->setObjectName(QStringLiteral("EventTimer"));
    eventTimer_->setInterval(RefreshMs);
    connect(eventTimer_, &QTimer::timeout, this, &TAttentionForm::EventTimerTimer);

    // FormCreate: texts, one colouring, then the refresh for the window's life.
    LoadLanguage(languageFilePath);
    // Colours the lines once before the timer starts, so the window does not show uncoloured
    // labels for the first 500 ms.
    DrawEvent();
    eventTimer_->start();
}

void TAttentionForm::LoadLanguage(const QString& languageFilePath)
{
    // The title and each label text are looked up in section "Attention". The built-in text is
    // passed with each lookup as its default.
    const platform::ProfileFile file(languageFilePath);
    const QString section = QStringLiteral("Attention");
    setWindowTitle(
        file.value(section, QStringLiteral("AttentionForm"), QStringLiteral("Внимание")));
    for (int k = 1; k <= LineCount; ++k)
        labEvent_[k - 1]->setText(file.value(section, QStringLiteral("labEvent%1").arg(k),
                                             QString::fromUtf16(builtInLines[k - 1])));
}

void TAttentionForm::EventTimerTimer()
{
    DrawEvent();
}

void TAttentionForm::DrawEvent()
{
    for (int k = 1; k <= LineCount; ++k) {
        // Read per line: another thread may write the byte, and a byte-wide
        // read is all that needs.
        const std::uint8_t byte = attentionByte_ ? attentionByte_() : 0;
        const bool active = (byte >> (k - 1)) & 1u;
        widgets::setPaletteColour(labEvent_[k - 1], {QPalette::WindowText},
                                  active ? QColor(0xFF, 0x00, 0x00) : QColor(0xC0, 0xC0, 0xC0));
    }
}

// The base handler runs first. Only an accepted close stops the refresh and emits closed(), and
// that happens before the deferred deletion.
void TAttentionForm::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        eventTimer_->stop();
        Q_EMIT closed();
    }
}

AttentionOpener::AttentionOpener(TAttentionForm::ByteSource attentionByte)
    : attentionByte_(std::move(attentionByte))
{
}

// Removes the opener's lambda from the window's closed() signal, so closing the window later no
// longer calls into an opener that is gone.
AttentionOpener::~AttentionOpener()
{
    // The window may outlive the opener (both belong to the main window).
    if (form_)
        QObject::disconnect(form_, &TAttentionForm::closed, nullptr, nullptr);
}

// Returns false without making a window while form_ still points at one that has not closed.
bool AttentionOpener::open(const QString& languageFilePath, QWidget* parent)
{
    if (form_)
        return false;
    // The window gets its own copy of the byte source, so it keeps reading even after the opener
    // is destroyed.
    auto* form = new TAttentionForm(languageFilePath, attentionByte_, parent);
    // Forgotten on closing rather than on deletion: deletion comes later,
    // and a click in between must already open a new window.
    QObject::connect(form, &TAttentionForm::closed, form, [this] { form_.clear(); });
    // Because form_ is a QPointer, it also becomes null if the window is deleted without going
    // through closeEvent.
    form_ = form;
    form->show();
    return true;
}

} // namespace tarvok::alarms
