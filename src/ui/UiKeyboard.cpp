/*
 * Handles key presses with event filters: one on the application for focused buttons and modified
 * characters, and others on single screens for Enter and Escape. The application's filter runs
 * before a control's own handling and stops a press by returning true. A screen's filter sees only
 * presses that arrive at the screen itself, among them those its child controls ignored, so the
 * controls get the first say. Each filter object is a child of what it watches and is deleted with
 * it.
 */
#include "ui/UiKeyboard.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace UiKeys
{

namespace
{

bool isEnter(const QKeyEvent* k)
{
    // The keypad's Enter carries KeypadModifier, so that bit is masked out first; Shift+Enter or
    // Ctrl+Enter still fails the test.
    return (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter)
        && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// A printable character with Alt or Meta held (Ctrl with them too). Ctrl
// alone is left to the controls: Qt's text controls type nothing with it
// and take their editing keys (Ctrl+C, Ctrl+V, Ctrl+Z, ...) from it.
bool typesWithModifier(const QKeyEvent* k)
{
    if (!(k->modifiers() & (Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QString t = k->text();
    // Alt pressed by itself has no text, and control characters are not printable, so both go on
    // to the control.
    return !t.isEmpty() && t.at(0).isPrint();
}

// Widgets in which a typed character lands as text (or as a search in a
// list).
bool takesText(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o)
        || qobject_cast<const QTextEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o)
        || qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractItemView*>(o);
}

class KeyRules : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !o->isWidgetType())
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        auto* w = static_cast<QWidget*>(o);
        // An ignored press is offered here again for each parent it moves up to; hasFocus() keeps
        // the click to the widget that has the focus.
        if (isEnter(k) && w->hasFocus() && (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))) {
            auto* b = static_cast<QAbstractButton*>(w);
            if (!k->isAutoRepeat() && b->isEnabled())
                b->click();
            // Taken even when nothing was clicked: otherwise the repeats of a held Enter could go
            // on to the screen's default button.
            return true;
        }
        return typesWithModifier(k) && takesText(o);
    }
};

bool isEscape(const QKeyEvent* k)
{
    return k->key() == Qt::Key_Escape && (k->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

// Escape that reached the screen (no control took it) runs the screen's way
// back, once for a held key.
class EscapeKey : public QObject
{
public:
    EscapeKey(QWidget* screen, std::function<void()> act)
        : QObject(screen)
        , m_act(std::move(act))
    {
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress || !isEscape(static_cast<QKeyEvent*>(e)))
            return false;
        if (!static_cast<QKeyEvent*>(e)->isAutoRepeat())
            m_act();
        return true;
    }

private:
    std::function<void()> m_act;
};

class DefaultButton : public QObject
{
public:
    DefaultButton(QWidget* screen, std::function<QPushButton*()> pick)
        : QObject(screen)
        , m_pick(std::move(pick))
    {
    }

    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        if (!isEnter(k))
            return false;
        QPushButton* button = m_pick();
        // Without a usable button the press is not taken and goes on as if no filter were there.
        if (!button || !button->isVisible() || !button->isEnabled())
            return false;
        if (!k->isAutoRepeat())
            button->click();
        return true;
    }

private:
    std::function<QPushButton*()> m_pick;
};

} // namespace

void install()
{
    // The QPointer becomes null when the application deletes the rules, so a later application
    // object would get its own.
    static QPointer<QObject> rules;
    auto* app = QCoreApplication::instance();
    if (!app || rules)
        return;
    rules = new KeyRules(app);
    app->installEventFilter(rules);
}

void setDefaultButton(QWidget* screen, QPushButton* button)
{
    button->setDefault(true);
    // The filter can outlive the button; the QPointer then gives null, and Enter passes through.
    QPointer<QPushButton> b(button);
    screen->installEventFilter(new DefaultButton(screen, [b] { return b.data(); }));
}

void setDefaultButton(QWidget* screen, std::function<QPushButton*()> pick)
{
    screen->installEventFilter(new DefaultButton(screen, std::move(pick)));
}

void setEscapeButton(QWidget* screen, QAbstractButton* button)
{
    QPointer<QAbstractButton> b(button);
    setEscapeButton(screen, [b] { return b.data(); });
}

void setEscapeButton(QWidget* screen, std::function<QAbstractButton*()> pick)
{
    // EscapeKey takes the press whatever happens in here, so Escape stops at the screen even when
    // no button can be clicked.
    setEscapeAction(screen, [pick = std::move(pick)] {
        QAbstractButton* button = pick();
        if (button && button->isVisible() && button->isEnabled())
            button->click();
    });
}

void setEscapeAction(QWidget* screen, std::function<void()> act)
{
    screen->installEventFilter(new EscapeKey(screen, std::move(act)));
}

void setTabOrder(std::initializer_list<QWidget*> order)
{
    // Works in pairs: for A, B, C it links A to B, then B to C. A list of one sets nothing.
    QWidget* before = nullptr;
    for (QWidget* w : order) {
        if (before)
            QWidget::setTabOrder(before, w);
        before = w;
    }
}

} // namespace UiKeys
