// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
#include "app/opt_form.h"

#include "app/options_apply.h"
#include "platform/profile.h"
#include "widgets/window_placement.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QValidator>

namespace tarvok::app {

namespace {

// Digits with an optional leading sign and no more than maxLength characters;
// anything else is refused as it is typed. The length limit is on typing
// only (not QLineEdit::maxLength, which also cuts what the program sets): a
// stored 1000 in a field limited to three characters is still shown whole.
class TypedNumberValidator : public QValidator {
public:
    // Keeps the typed-length limit for validate; the field's own maxLength stays at its default,
    // so the program can still set longer text.
    TypedNumberValidator(int maxLength, QObject* parent) : QValidator(parent), maxLength_(maxLength)
    {
    }

    State validate(QString& input, int&) const override
    {
        // The length is checked before the characters, so with a limit of three "-12" passes but
        // "-123" or "1000" cannot be typed.
        if (input.size() > maxLength_)
            return Invalid;
        // An empty field, or a lone "+" or "-", gets through this loop and is Acceptable; validate
        // never answers Intermediate.
        for (qsizetype i = 0; i < input.size(); ++i) {
            const QChar c = input[i];
            // A sign counts only at index 0, so "1-" is refused at its second character.
            const bool sign = i == 0 && (c == QLatin1Char('+') || c == QLatin1Char('-'));
            if (!sign && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
                return Invalid;
        }
        return Acceptable;
    }

private:
    int maxLength_;
};

constexpr int ArrowWidth = 14;

} // namespace

NumberField::NumberField(int minimum, int maximum, int maxLength, QWidget* parent)
    : QLineEdit(parent), minimum_(minimum), maximum_(maximum)
{
    // The validator is a child of the field and is freed with it.
    setValidator(new TypedNumberValidator(maxLength, this));
    // Each arrow is a child of the line edit, drawn over its right edge; auto-repeat keeps clicked
    // firing while the arrow is held, so each repeat steps once more.
    const auto arrow = [this](const char* name, Qt::ArrowType type, int step) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(name));
        button->setArrowType(type);
        button->setAutoRepeat(true);
        // The typing stays in the field: an arrow never takes the focus, so a
        // value being typed is not brought into range by a click beside it.
        button->setFocusPolicy(Qt::NoFocus);
        button->setCursor(Qt::ArrowCursor);
        connect(button, &QToolButton::clicked, this, [this, step] { stepBy(step); });
        return button;
    };
    up_ = arrow("btnUp", Qt::UpArrow, 1);
    down_ = arrow("btnDown", Qt::DownArrow, -1);
    // The right margin keeps typed text from running under the arrows.
    setTextMargins(0, 0, ArrowWidth, 0);
}

void NumberField::stepBy(int step)
{
    // Reads the text as it stands, adds step, then clamps. With 2..1000, a value of 1000 and step
    // +1 gives 1001, clamped back to 1000.
    setValue(clampNumberField(value() + step, minimum_, maximum_));
    // Arrow clicks leave the focus where it was, so the text is selected only when the field was
    // already being edited; the next key then replaces it.
    if (hasFocus())
        selectAll();
}

void NumberField::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    // Inside the frame, stacked at the right edge as on a spin box.
    const int frame = 2;
    const QRect inner = rect().adjusted(frame, frame, -frame, -frame);
    // In a 58 x 22 field the inner rect is 18 high, so half is 9. Both arrows start at x 55 - 14 +
    // 1 = 42, ending at the inner right edge 55.
    const int half = inner.height() / 2;
    up_->setGeometry(inner.right() - ArrowWidth + 1, inner.top(), ArrowWidth, half);
    // The down arrow takes the rest of the height, so for an odd height it is one pixel taller
    // than the up arrow.
    down_->setGeometry(inner.right() - ArrowWidth + 1, inner.top() + half, ArrowWidth,
                       inner.height() - half);
}

int NumberField::value() const
{
    // Not clamped here, so a value taken before the field loses focus can lie outside
    // minimum..maximum.
    return readNumberField(text(), minimum_);
}

void NumberField::setValue(int value)
{
    setText(QString::number(value));
}

void NumberField::focusOutEvent(QFocusEvent* event)
{
    // Clamps before the base handler runs, so the text is in range by the time focus has left.
    setValue(clampNumberField(value(), minimum_, maximum_));
    QLineEdit::focusOutEvent(event);
}

void NumberField::keyPressEvent(QKeyEvent* event)
{
    // Only Up and Down are taken over; every other key keeps the normal line-edit behaviour.
    const int step = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
    if (step == 0) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    stepBy(step);
    // A key press means the field has focus, so the text is always selected here, unlike in
    // stepBy.
    selectAll();
}

TOptForm::TOptForm(Settings& settings, const QString& languageFilePath, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings), languageFilePath_(languageFilePath)
{
    setObjectName(QStringLiteral("OptForm"));
    setWindowTitle(QStringLiteral("Настройки"));
    // Every child below is placed by fixed coordinates inside this 289 x 282 client area, with no
    // layout.
    setFixedSize(289, 282);
    setModal(true);
    widgets::centreOnFirstShow(this);

    const int x = 16;
    // Groups share left edge 16 and width 257, so the right edges end at 273; Cancel at 16 + 257 -
    // 93 = 180 ends there too.
    const int width = 257;

    grpCOM_ = new QGroupBox(QStringLiteral(" COM-порт "), this);
    grpCOM_->setObjectName(QStringLiteral("grpCOM"));
    grpCOM_->setGeometry(x, 8, width, 93);
    comButtons_ = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        auto* rb = new QRadioButton(QStringLiteral("COM %1").arg(i + 1), grpCOM_);
        rb->setObjectName(QStringLiteral("rbCOM%1").arg(i + 1));
        // i / 2 picks the column and i % 2 the row: COM 1 at (12,24), COM 2 at (12,52), COM 3 at
        // (132,24), COM 4 at (132,52).
        rb->setGeometry(12 + (i / 2) * 120, 24 + (i % 2) * 28, 100, 22);
        // The group id is the zero-based index that FormActivate checks and btnOKClick reads back
        // through checkedId.
        comButtons_->addButton(rb, i);
    }

    grpSpeed_ = new QGroupBox(QStringLiteral(" Скорость COM-порта "), this);
    grpSpeed_->setObjectName(QStringLiteral("grpSpeed"));
    grpSpeed_->setGeometry(x, 105, width, 45);
    labSpeed_ = new QLabel(QStringLiteral("Скорость"), grpSpeed_);
    labSpeed_->setObjectName(QStringLiteral("labSpeed"));
    labSpeed_->setGeometry(10, 18, 70, 21);
    boxSpeed_ = new QComboBox(grpSpeed_);
    boxSpeed_->setObjectName(QStringLiteral("Box_Speed"));
    boxSpeed_->setEditable(false);
    boxSpeed_->addItems(comSpeedItems());
    boxSpeed_->setGeometry(86, 16, 100, 22);
    labBits_ = new QLabel(QStringLiteral("бит/с"), grpSpeed_);
    labBits_->setObjectName(QStringLiteral("labBits"));
    labBits_->setGeometry(194, 18, 55, 21);

    auto* groupBox1 = new QGroupBox(QStringLiteral(" Время между сеансами обмена "), this);
    groupBox1->setObjectName(QStringLiteral("GroupBox1"));
    groupBox1->setGeometry(x, 154, width, 45);
    auto* label1 = new QLabel(QStringLiteral("Время (милисек.):"), groupBox1);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setGeometry(10, 18, 150, 21);
    // Range 2..1000 but only three typed characters, so 1000 is reached only by stepping up from
    // 999 or by setValue.
    spinEdit1_ = new NumberField(2, 1000, 3, groupBox1);
    spinEdit1_->setObjectName(QStringLiteral("SpinEdit1"));
    spinEdit1_->setGeometry(188, 16, 58, 22);
    // A built-in start value that FormActivate overwrites from the settings before the dialog is
    // used.
    spinEdit1_->setValue(BuiltInDelayTime);

    grpArhiv_ = new QGroupBox(QStringLiteral(" Архив "), this);
    grpArhiv_->setObjectName(QStringLiteral("grpArhiv"));
    grpArhiv_->setGeometry(x, 203, width, 45);
    labMax_ = new QLabel(QStringLiteral("Максимальное количество дней:"), grpArhiv_);
    labMax_->setObjectName(QStringLiteral("labMax"));
    labMax_->setGeometry(8, 18, 176, 21);
    spinEdit2_ = new NumberField(2, 100, 3, grpArhiv_);
    spinEdit2_->setObjectName(QStringLiteral("SpinEdit2"));
    spinEdit2_->setGeometry(188, 16, 58, 22);
    spinEdit2_->setValue(BuiltInMaxArhDay);

    btnOK_ = new QPushButton(QStringLiteral("Применить"), this);
    btnOK_->setObjectName(QStringLiteral("btnOK"));
    btnOK_->setGeometry(x, 252, 93, 25);
    // Enter applies the dialog; Cancel is not auto-default, so focus on it does not take Enter
    // from Apply.
    btnOK_->setDefault(true);
    btnCancel_ = new QPushButton(QStringLiteral("Отменить"), this);
    btnCancel_->setObjectName(QStringLiteral("btnCancel"));
    btnCancel_->setGeometry(x + width - 93, 252, 93, 25);
    btnCancel_->setAutoDefault(false);

    connect(btnOK_, &QPushButton::clicked, this, &TOptForm::btnOKClick);
    // Rejecting never reaches btnOKClick, so the settings are left as they were.
    connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptForm::LoadLanguage(const QString& languageFilePath)
{
    const platform::ProfileFile file(languageFilePath);
    // Reads section "Option" of the language file; a missing key yields the built-in text passed
    // with it.
    const auto text = [&file](const char16_t* key, const char16_t* builtIn) {
        return file.value(QStringLiteral("Option"), QString::fromUtf16(key),
                          QString::fromUtf16(builtIn));
    };
    setWindowTitle(text(u"OptForm", u"Настройки"));
    grpCOM_->setTitle(text(u"grpCOM", u"COM-порт"));
    grpSpeed_->setTitle(text(u"grpSpeed", u"Скорость COM-порта"));
    grpArhiv_->setTitle(text(u"grpArhiv", u"Архив"));
    labSpeed_->setText(text(u"labSpeed", u"Скорость"));
    labBits_->setText(text(u"labBits", u"бит/с"));
    labMax_->setText(text(u"labMax", u"Максимальное количество дней:"));
    btnOK_->setText(text(u"btnOK", u"Применить"));
    btnCancel_->setText(text(u"btnCancel", u"Отменить"));
}

void TOptForm::FormActivate()
{
    LoadLanguage(languageFilePath_);

    const int port = comPortItem(settings_.ComPort);
    // A negative item means no button matches the stored port.
    if (port >= 0) {
        comButtons_->button(port)->setChecked(true);
    } else {
        // An exclusive group keeps one button checked; only a non-exclusive
        // one can show "no port".
        comButtons_->setExclusive(false);
        for (QAbstractButton* b : comButtons_->buttons())
            b->setChecked(false);
        comButtons_->setExclusive(true);
    }
    spinEdit2_->setValue(settings_.MaxArhDay);
    spinEdit1_->setValue(settings_.DelayTime);
    boxSpeed_->setCurrentIndex(comSpeedItem(settings_.ComSpeed));
}

void TOptForm::btnOKClick()
{
    OptionsChoice choice;
    // checkedId gives -1 when no button is checked, which reaches applyOptions as comItem.
    choice.comItem = comButtons_->checkedId();
    choice.maxArhDay = spinEdit2_->value();
    // With no speed selected, an empty text is passed rather than a stale item.
    choice.speedText = boxSpeed_->currentIndex() >= 0 ? boxSpeed_->currentText() : QString();
    choice.delayTime = spinEdit1_->value();
    // Settings are written before accept, so a caller seeing Accepted from exec finds them already
    // changed.
    applyOptions(settings_, choice);
    accept();
}

bool TOptForm::event(QEvent* event)
{
    // Runs before the base handler on every activation, not only the first.
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(event);
}

void TOptForm::showEvent(QShowEvent* event)
{
    // Also at showing: a window manager that never activates the dialog must
    // not leave it applying the built-in values.
    FormActivate();
    QDialog::showEvent(event);
}

bool runOptionsDialog(QWidget* parent, Settings& settings, const QString& languageFilePath)
{
    // The dialog lives on the stack and is destroyed when exec returns.
    TOptForm dialog(settings, languageFilePath, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace tarvok::app
