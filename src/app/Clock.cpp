#include "app/Clock.h"

namespace {
QDate g_fixed;
}

QDate Clock::today()
{
    return g_fixed.isValid() ? g_fixed : QDate::currentDate();
}

void Clock::setToday(const QDate& d)
{
    g_fixed = d;
}
