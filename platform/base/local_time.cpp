/*
 * Reads the system clock and splits it into calendar fields in the local time zone; a null target
 * is ignored.
 */
#include "platform/base/local_time.h"

#include <sys/time.h>

#include <ctime>

void GetLocalTime(SYSTEMTIME* st) {
    if (st == nullptr) {
        return;
    }
    timeval tv{};
    // One reading supplies both seconds and milliseconds, so they belong to the same instant.
    gettimeofday(&tv, nullptr);
    std::tm tm{};
    time_t secs = tv.tv_sec;
    localtime_r(&secs, &tm);
    // tm counts years from 1900 and months from 0.
    st->wYear = static_cast<WORD>(tm.tm_year + 1900);
    st->wMonth = static_cast<WORD>(tm.tm_mon + 1);
    st->wDayOfWeek = static_cast<WORD>(tm.tm_wday);
    st->wDay = static_cast<WORD>(tm.tm_mday);
    st->wHour = static_cast<WORD>(tm.tm_hour);
    st->wMinute = static_cast<WORD>(tm.tm_min);
    st->wSecond = static_cast<WORD>(tm.tm_sec);
    st->wMilliseconds = static_cast<WORD>(tv.tv_usec / 1000);
}
