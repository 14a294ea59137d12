// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/desk_form.h"

#include "widgets/palette.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>

namespace tarvok::app {

TDeskForm::TDeskForm(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), panel1_(new QLabel(this))
{
    setObjectName(QStringLiteral("DeskForm"));
    setFixedSize(417, 53);
    // Shown without taking focus, so the window the operator is working in stays active.
    setAttribute(Qt::WA_ShowWithoutActivating);

    panel1_->setObjectName(QStringLiteral("Panel1"));
    // The panel covers the whole 417×53 window, so its sunken frame is the window's edge.
    panel1_->setGeometry(rect());
    panel1_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel1_->setAlignment(Qt::AlignCenter);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(18);
    panel1_->setFont(f);
    widgets::setPaletteColour(panel1_, {QPalette::WindowText}, QColor(0x48, 0x48, 0xFF));
    panel1_->setText(QStringLiteral("Зачекайте будь ласка..."));

    // Centred on the primary screen; with no primary screen the window keeps the position Qt gives
    // it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void TDeskForm::setCaption(const QString& text)
{
    panel1_->setText(text);
}

QString TDeskForm::caption() const
{
    return panel1_->text();
}

void TDeskForm::showAndPaint()
{
    show();
    raise();
    // repaint() draws at once. processEvents then handles the events still waiting, except user
    // input, so the caption is on screen before a long job blocks the event loop, and clicks are
    // not handled meanwhile.
    repaint();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

} // namespace tarvok::app
