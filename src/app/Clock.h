#pragma once
// Today's date comes from here only, so that a test can set it.
#include <QDate>

namespace Clock {
QDate today();
void setToday(const QDate& d);  // an invalid date returns to the real clock
}
