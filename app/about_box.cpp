// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/about_box.h"

#include "app/language.h"
#include "app/splash_picture.h"
#include "widgets/palette.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <qdrawutil.h>

namespace tarvok::app {
namespace {

// Raised inner and lowered outer bevel around the picture and the texts.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // The frame is painted first and the bevels over it. The second panel is inset by one pixel so
    // that the two one-pixel bevels sit side by side instead of overlapping.
    void paintEvent(QPaintEvent* event) override
    {
        QFrame::paintEvent(event);
        QPainter p(this);
        qDrawShadePanel(&p, rect(), palette(), true, 1);
        qDrawShadePanel(&p, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent), labVersion_(nullptr), label2_(nullptr)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("О программе"));
    // The size is fixed because every child below is placed by absolute geometry: a resize would
    // not move them.
    setFixedSize(490, 231);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    widgets::setBackground(this, QColor(0x66, 0x66, 0x9A));
    widgets::setPaletteColour(this, {QPalette::WindowText}, Qt::white);

    auto* panel = new BevelPanel(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(6, 8, 477, 191);
    widgets::setBackground(panel, QColor(0xA7, 0xA7, 0xD4));

    addNamePlate(panel, QPoint(34, 110));

    // The labels are created empty; FormCreate fills them and needs both pointers set, so it must
    // run after these lines.
    labVersion_ = new QLabel(panel);
    labVersion_->setObjectName(QStringLiteral("labVersion"));
    labVersion_->setGeometry(106, 153, 129, 16);
    labVersion_->setAlignment(Qt::AlignCenter);
    widgets::setPaletteColour(labVersion_, {QPalette::WindowText}, Qt::blue);

    label2_ = new QLabel(panel);
    label2_->setObjectName(QStringLiteral("Label2"));
    label2_->setGeometry(122, 170, 99, 16);
    label2_->setAlignment(Qt::AlignCenter);
    widgets::setPaletteColour(label2_, {QPalette::WindowText}, Qt::white);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    ok->setGeometry(214, 203, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // Runs last, once labVersion_ and label2_ exist; called any earlier, it would use the null
    // pointers from the initialiser list.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    // The version comes from programVersion(), giving "Version 1.1 (demo)", centred in its
    // 129-pixel label.
    labVersion_->setText(QStringLiteral("Version ") + programVersion());
    label2_->setText(QStringLiteral("21.08.2012"));
}

} // namespace tarvok::app
