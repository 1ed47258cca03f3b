/*
 * Small event filters give entry fields their keyboard and focus habits, and a scope guard locks a
 * screen while work runs. The installing functions each make a filter with the watched widget as
 * its parent, so Qt deletes the two together and the caller has nothing to keep. A filter that
 * returns true swallows the event; one that returns false lets the widget handle it as usual.
 */
#include "setup/UiEntryRules.h"

#include "app/Prompter.h"
#include "store/Database.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <QWidget>

namespace UiEntry
{

namespace
{

class DigitsFilter : public QObject
{
public:
    DigitsFilter(QObject* parent, Prompter& p)
        : QObject(parent)
        , m_prompter(p)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto* k = static_cast<QKeyEvent*>(e);
        // With Ctrl the key is a control character (Ctrl+A, Ctrl+V...).
        if (k->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))
            return false;
        const QString t = k->text();
        if (t.isEmpty())
            return false;
        const QChar c = t.at(0);
        // Control characters below 32 pass, so Backspace (8), Tab (9) and Enter (13) keep working.
        // A typed "7" passes too, while "x" beeps and never reaches the field.
        if (c.unicode() < 32 || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return false;
        m_prompter.beep();
        return true;
    }

private:
    Prompter& m_prompter;
};

class SelectAllFilter : public QObject
{
public:
    explicit SelectAllFilter(QLineEdit* field)
        : QObject(field)
        , m_field(field)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::FocusIn) {
            m_field->selectAll();
            // A click places the cursor after the focus has come: select
            // again once the click is over.
            QTimer::singleShot(0, m_field, [f = m_field] {
                if (f->hasFocus())
                    f->selectAll();
            });
        }
        return false;
    }

private:
    QLineEdit* m_field;
};

class RedirectFilter : public QObject
{
public:
    RedirectFilter(QWidget* from, QWidget* to)
        : QObject(from)
        , m_to(to)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // m_to is a QPointer, so a target already deleted reads as null. Then, or when the target
        // is disabled, the focus stays where it came.
        if (e->type() == QEvent::FocusIn && m_to && m_to->isEnabled())
            m_to->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QPointer<QWidget> m_to;
};

class KeyFilter : public QObject
{
public:
    KeyFilter(QObject* parent, std::function<void()> f)
        : QObject(parent)
        , m_f(std::move(f))
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // The filter runs before the field does, so m_f still sees the field's text as it was
        // before this key.
        if (e->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(e)->text().isEmpty())
            m_f();
        return false;
    }

private:
    std::function<void()> m_f;
};

} // namespace

void digitsOnly(QWidget* field, Prompter& p)
{
    field->installEventFilter(new DigitsFilter(field, p));
}

void selectAllOnFocus(QLineEdit* field)
{
    field->installEventFilter(new SelectAllFilter(field));
}

void redirectFocus(QWidget* from, QWidget* to)
{
    from->installEventFilter(new RedirectFilter(from, to));
}

void onKeyTyped(QWidget* field, std::function<void()> f)
{
    field->installEventFilter(new KeyFilter(field, std::move(f)));
}

void showDbError(Prompter& p, const DbError& e)
{
    p.message(e.msg, QStringLiteral("Database Error"), MsgIcon::Critical, MsgButtons::Ok);
}

BusyScreen::BusyScreen(QWidget* screen, Prompter& p)
    : m_screen(screen)
    , m_prompter(p)
{
    // The focus is noted first, because disabling the screen takes it away from the field.
    m_focus = screen->focusWidget();
    m_wasEnabled = screen->isEnabled();
    m_prompter.setBusy(true);
    screen->setEnabled(false);
}

BusyScreen::~BusyScreen()
{
    m_prompter.setBusy(false);
    if (!m_screen)
        return;
    // The earlier state comes back rather than plain enabled: a screen already disabled when a
    // second BusyScreen began stays disabled when that one ends.
    m_screen->setEnabled(m_wasEnabled);
    if (m_focus && m_focus->isEnabled() && m_focus->isVisible() && m_screen->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}

} // namespace UiEntry
