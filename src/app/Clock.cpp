#include "app/Clock.h"

namespace {
QDate g_fixed;
QDateTime g_fixedNow;
}

QDate Clock::today()
{
    return g_fixed.isValid() ? g_fixed : QDate::currentDate();
}

void Clock::setToday(const QDate& d)
{
    g_fixed = d;
}

QDateTime Clock::now()
{
    return g_fixedNow.isValid() ? g_fixedNow : QDateTime::currentDateTimeUtc();
}

void Clock::setNow(const QDateTime& t)
{
    g_fixedNow = t.toUTC();
}
