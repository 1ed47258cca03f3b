/*
 * Gives controls the names and descriptions a screen reader speaks. nameFromLabels fills gaps
 * only, using spoken() to clean label captions, so names set earlier by name() win over the
 * labels.
 */
#include "ui/UiAccess.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QString>
#include <QWidget>

namespace UiAccess
{

void name(QWidget* w, const QString& name, const QString& description)
{
    w->setAccessibleName(name);
    w->setAccessibleDescription(description);
}

void name(QWidget* w, const QString& n)
{
    w->setAccessibleName(n);
}

QString spoken(const QString& caption)
{
    QString out;
    out.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            // Stepping over the second "&" keeps it from being read as a new mark: "A && &B" gives
            // "A & B".
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                out += caption.at(++i);
            continue;
        }
        out += caption.at(i);
    }
    out = out.simplified();
    // Trimming inside the loop exposes a colon behind a blank: "Code: :" becomes "Code:", then
    // "Code".
    while (out.endsWith(QLatin1Char(':')))
        out = out.chopped(1).trimmed();
    return out;
}

namespace
{

// Whether a caption says something in words ("|<" does not).
bool hasWords(const QString& caption)
{
    for (QChar c : caption)
        if (c.isLetterOrNumber())
            return true;
    return false;
}

} // namespace

void nameFromLabels(QWidget* screen)
{
    // The search takes in nested children; of two labels sharing a buddy, the first found names
    // it.
    for (QLabel* label : screen->findChildren<QLabel*>()) {
        QWidget* buddy = label->buddy();
        if (buddy && buddy->accessibleName().isEmpty() && !label->text().isEmpty())
            buddy->setAccessibleName(spoken(label->text()));
    }
    for (QAbstractButton* b : screen->findChildren<QAbstractButton*>()) {
        if (b->accessibleName().isEmpty() && !hasWords(b->text()) && !b->toolTip().isEmpty())
            b->setAccessibleName(b->toolTip());
    }
}

void announce(QWidget* w, const QString& text)
{
    // An unchanged text returns before the event, so refreshing the same status is not announced
    // again.
    if (w->accessibleDescription() == text)
        return;
    w->setAccessibleDescription(text);
    // Told to a running screen reader (Qt does nothing when none runs).
    QAccessibleEvent e(w, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&e);
}

} // namespace UiAccess
