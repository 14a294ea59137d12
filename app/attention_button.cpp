// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/attention_button.h"

#include <QMouseEvent>
#include <QPainter>
#include <qdrawutil.h>

namespace tarvok::app {

AttentionButton::AttentionButton(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("btnAttention"));
    setFixedWidth(81);
    setAlignment(Qt::AlignCenter);
    setAutoFillBackground(true);
    // The Window colour is the fill drawn because of setAutoFillBackground; WindowText colours the
    // label's text.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Background);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    // The two-pixel margin keeps the text clear of the two one-pixel bevels drawn in paintEvent.
    setContentsMargins(2, 2, 2, 2);
}

void AttentionButton::paintEvent(QPaintEvent* event)
{
    QLabel::paintEvent(event);
    QPainter p(this);
    const QRect outer = rect();
    qDrawShadePanel(&p, outer, palette(), true, 1);
    // The inner bevel's sunken flag is pressed_ itself, so it flips to lowered for as long as the
    // left button is held.
    qDrawShadePanel(&p, outer.adjusted(1, 1, -1, -1), palette(), pressed_, 1);
}

void AttentionButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QLabel::mousePressEvent(event);
    pressed_ = true;
    update();
}

void AttentionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no left press before it goes to QLabel unchanged.
    if (event->button() != Qt::LeftButton || !pressed_)
        return QLabel::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    // The bevel is restored on any left release. Dragging off the panel before releasing gives no
    // click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

} // namespace tarvok::app
