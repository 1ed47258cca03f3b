#include "ui/CalendarDialog.h"

#include "app/Clock.h"

#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QVBoxLayout>

CalendarDialog::CalendarDialog(QDate& calendarDate, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_calendarDate(calendarDate)
{
    setObjectName(QStringLiteral("frmCalendar"));
    setWindowTitle(QStringLiteral("Calendar"));

    Calendar1 = new QCalendarWidget(this);
    Calendar1->setObjectName(QStringLiteral("Calendar1"));
    Calendar1->setGridVisible(true);
    Calendar1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendar1->setMinimumSize(300, 220);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Calendar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Escape and Enter are the picker's own keys wherever the focus is inside
    // the calendar (its day grid, its month and year controls).
    Calendar1->installEventFilter(this);
    for (QWidget* w : Calendar1->findChildren<QWidget*>())
        w->installEventFilter(this);

    // Names for a reader; the month and year buttons say their own.
    Calendar1->setAccessibleName(QStringLiteral("Calendar"));
    if (auto* view = Calendar1->findChild<QAbstractItemView*>())
        view->setAccessibleName(QStringLiteral("Days of the month"));
    if (auto* prev = Calendar1->findChild<QWidget*>(QStringLiteral("qt_calendar_prevmonth")))
        prev->setAccessibleName(QStringLiteral("Previous month"));
    if (auto* next = Calendar1->findChild<QWidget*>(QStringLiteral("qt_calendar_nextmonth")))
        next->setAccessibleName(QStringLiteral("Next month"));

    connect(Calendar1, &QCalendarWidget::clicked, this, &CalendarDialog::pick);

    // Load: placement, then the calendar on CalendarDate (month, day, year).
    adjustSize();
    m_form.Create(this, QStringLiteral("Quillmark"));
    m_form.SetWindowPlacement();
    const QDate start = m_calendarDate.isValid() ? m_calendarDate : Clock::today();
    Calendar1->setSelectedDate(start);
    Calendar1->setCurrentPage(start.year(), start.month());
    if (auto* view = Calendar1->findChild<QAbstractItemView*>())
        view->setFocus();
}

void CalendarDialog::pick(const QDate& d)
{
    if (!d.isValid())
        return;
    m_calendarDate = QDate(d.year(), d.month(), d.day());
    accept();
}

bool CalendarDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const bool press = event->type() == QEvent::KeyPress;
    const bool onDays = qobject_cast<QAbstractItemView*>(watched) != nullptr;
    switch (key->key()) {
    case Qt::Key_Escape:
        // Leaves without a date, wherever the focus is in the calendar.
        if (press)
            reject();
        else
            event->accept();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // On the day grid: takes the highlighted day. Elsewhere (the month
        // and year controls) the key is theirs.
        if (!onDays || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            break;
        if (press)
            pick(Calendar1->selectedDate());
        else
            event->accept();
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void CalendarDialog::done(int result)
{
    // Unload: keep where the picker was (once, however it closes).
    if (!m_unloaded) {
        m_unloaded = true;
        if (!isMinimized())
            m_form.SaveWindowPlacement();
    }
    QDialog::done(result);
}
