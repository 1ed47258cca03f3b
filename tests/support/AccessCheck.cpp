#include "support/AccessCheck.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QAction>
#include <QMap>
#include <QKeySequence>
#include <QMenuBar>
#include <QTest>

namespace a11y
{

namespace
{

// Inside a list, a grid, a spin box or a drop-down list: its own parts.
bool innerPart(const QWidget* w, const QWidget* screen)
{
    for (const QWidget* p = w->parentWidget(); p && p != screen; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QAbstractSpinBox*>(p)
            || qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

bool readerMeets(const QWidget* w)
{
    if (w->focusPolicy() != Qt::NoFocus)
        return true;
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractButton*>(w))
        return true;
    const auto* l = qobject_cast<const QLabel*>(w);
    return l && !l->pixmap().isNull();
}

} // namespace

QString label(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

QStringList unnamed(QWidget* screen)
{
    QStringList out;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(screen) || w->isWindow() || innerPart(w, screen) || !readerMeets(w))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            out << label(w) + QStringLiteral(" (") + QString::fromLatin1(w->metaObject()->className())
                    + QStringLiteral(")");
    }
    return out;
}

QStringList tabStops(QWidget* screen)
{
    QStringList out;
    for (QWidget* w : screen->findChildren<QWidget*>()) {
        if (w->window() == screen && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && !w->focusProxy() && !innerPart(w, screen))
            out << label(w);
    }
    return out;
}

QStringList walk(QWidget* start, bool backwards, int limit)
{
    QStringList out;
    start->setFocus(Qt::OtherFocusReason);
    QWidget* now = QApplication::focusWidget();
    if (!now)
        return out;
    out << label(now);
    for (int i = 0; i < limit; ++i) {
        QTest::keyClick(now, Qt::Key_Tab, backwards ? Qt::ShiftModifier : Qt::NoModifier);
        QCoreApplication::processEvents();
        now = QApplication::focusWidget();
        if (!now || now == start || now->window() != start->window())
            break;
        out << label(now);
    }
    return out;
}

QStringList withoutAccessKey(QWidget* screen)
{
    QStringList out;
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(screen) || !(b->focusPolicy() & Qt::TabFocus) || innerPart(b, screen))
            continue;
        const QString text = b->text();
        bool words = false;
        for (QChar c : text)
            words = words || c.isLetter();
        const bool marked = !QKeySequence::mnemonic(text).isEmpty();
        if (words && !marked)
            out << label(b);
    }
    return out;
}

QStringList sharedAccessKeys(QWidget* screen)
{
    QMap<QChar, QStringList> owners;
    const auto claim = [&](const QString& text, const QString& who) {
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i) != QLatin1Char('&'))
                continue;
            if (text.at(i + 1) != QLatin1Char('&')) {
                owners[text.at(i + 1).toUpper()] << who;
                return;
            }
            ++i;
        }
    };
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>())
        if (b->isVisibleTo(screen))
            claim(b->text(), label(b));
    for (QMenuBar* bar : screen->findChildren<QMenuBar*>())
        for (QAction* a : bar->actions())
            claim(a->text(), a->text());
    QStringList out;
    for (auto it = owners.cbegin(); it != owners.cend(); ++it)
        if (it.value().size() > 1)
            out << QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(", "));
    return out;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    p.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    p.setColor(QPalette::HighlightedText, QColor(0x10, 0x10, 0x10));
    return p;
}

} // namespace a11y
