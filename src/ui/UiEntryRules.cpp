#include "ui/UiEntryRules.h"

#include "app/Prompter.h"
#include "core/text/DateText.h"
#include "store/Database.h"

#include <QEvent>
#include <QFocusEvent>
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

// The property that marks a field whose focus moves on.
constexpr const char* RedirectProperty = "focusMovesOn";

// Whether Tab or Shift+Tab would stop at `w` inside `window`.
bool takesTabFocus(const QWidget* w, const QWidget* window)
{
    return w->window() == window && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window)
        && !w->property(RedirectProperty).toBool() && !w->focusProxy();
}

class RedirectFilter : public QObject
{
public:
    RedirectFilter(QWidget* from, QWidget* to)
        : QObject(from)
        , m_from(from)
        , m_to(to)
    {
        from->setProperty(RedirectProperty, true);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::FocusIn)
            return false;
        // Shift+Tab goes on backwards, to the control before this one, so
        // that the tab order can be walked both ways.
        if (static_cast<QFocusEvent*>(e)->reason() == Qt::BacktabFocusReason) {
            if (QWidget* before = previousStop())
                before->setFocus(Qt::BacktabFocusReason);
            return false;
        }
        if (m_to && m_to->isEnabled())
            m_to->setFocus(Qt::OtherFocusReason);
        return false;
    }

private:
    QWidget* previousStop() const
    {
        const QWidget* window = m_from->window();
        for (QWidget* w = m_from->previousInFocusChain(); w && w != m_from; w = w->previousInFocusChain())
            if (takesTabFocus(w, window))
                return w;
        return nullptr;
    }

    QWidget* m_from;
    QPointer<QWidget> m_to;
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

void showDatesMasked(QLineEdit* field)
{
    QObject::connect(field, &QLineEdit::editingFinished, field, [field] {
        const QString shown = maskedDateText(field->text());
        if (shown != field->text())
            field->setText(shown);
    });
}

void onKeyTyped(QLineEdit* field, std::function<void()> f)
{
    // textEdited comes for every change the user makes (a typed character,
    // Backspace, Delete, paste, cut, undo) and for nothing else: not for Tab,
    // the arrows, an access key, nor a text the program puts in.
    QObject::connect(field, &QLineEdit::textEdited, field, [f = std::move(f)] { f(); });
}

void showDbError(Prompter& p, const DbError& e)
{
    p.message(e.msg, QStringLiteral("Database Error"), MsgIcon::Critical, MsgButtons::Ok);
}

BusyScreen::BusyScreen(QWidget* screen, Prompter& p)
    : m_screen(screen)
    , m_prompter(p)
{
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
    m_screen->setEnabled(m_wasEnabled);
    if (m_focus && m_focus->isEnabled() && m_focus->isVisible() && m_screen->isVisible())
        m_focus->setFocus(Qt::OtherFocusReason);
}

} // namespace UiEntry
