#pragma once
// Today's date and the time of day come from here only, so that a test can
// set them.
#include <QDate>
#include <QDateTime>

namespace Clock {
QDate today();
void setToday(const QDate& d);  // an invalid date returns to the real clock
// The moment of an action, in UTC (the log of computations records it).
QDateTime now();
void setNow(const QDateTime& t);  // an invalid time returns to the real clock
}
