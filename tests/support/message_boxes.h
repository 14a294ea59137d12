// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#pragma once

// The windows' message boxes are modal: a test that makes one appear would
// wait on it forever unless something answers it.

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QList>
#include <QMessageBox>
#include <QString>

#include <utility>

namespace tarvok::testing {

struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

// Answers every message box as soon as it is shown, remembering it, for as
// long as it lives: with the given answers in order, then with OK.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QList<QMessageBox::StandardButton> answers = {})
        : answers_(std::move(answers))
    {
        qApp->installEventFilter(this);
    }
    ~BoxAnswerer() override { qApp->removeEventFilter(this); }
    QList<SeenBox> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QMessageBox*>(watched);
        if (box && event->type() == QEvent::Show) {
            seen.append({box->windowTitle(), box->text(), box->icon()});
            const auto answer = answers_.isEmpty() ? QMessageBox::Ok : answers_.takeFirst();
            QMetaObject::invokeMethod(
                box, [box, answer] { box->button(answer)->click(); }, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QList<QMessageBox::StandardButton> answers_;
};

} // namespace tarvok::testing
