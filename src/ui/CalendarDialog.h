#pragma once
// The calendar picker: a month calendar that opens on the caller's date.
// A click on a day (or Enter or Space on the highlighted day) takes that day
// into the caller's date and closes the picker; Escape closes it without a
// choice; the arrow keys and the month and year controls only move the
// calendar. Shown modal (exec) by QtPrompter::pickDate. Keeps its placement
// (section "frmCalendar").

#include "ui/UiCForm.h"

#include <QDate>
#include <QDialog>

class QCalendarWidget;

class CalendarDialog : public QDialog
{
    Q_OBJECT
public:
    // `calendarDate` is read on load and written when a day is picked.
    explicit CalendarDialog(QDate& calendarDate, QWidget* parent = nullptr);

    QCalendarWidget* calendar() const { return Calendar1; }

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pick(const QDate& d);

    QDate& m_calendarDate;
    QCalendarWidget* Calendar1 = nullptr;
    CForm m_form;
    bool m_unloaded = false;
};
