/*
 * Reads the platform's wall clock and turns it into local calendar fields, Unix time and day
 * counts between dates. Each calendar getter takes a fresh reading, so separate calls can fall on
 * either side of a minute or midnight change. Date differences pass validDate first, then subtract
 * two daysFromCivil results.
 */
#include "game/progress/SystemTime.h"

#include "engine/platform/Platform.h"

#include <chrono>
#include <ctime>

namespace {

std::tm localNow() { return engine::WallClock::localTime(engine::WallClock::now()); }

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

bool validDate(int d, int m, int y) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
    int dim = kDays[m - 1] + (m == 2 && isLeap(y) ? 1 : 0);
    return d <= dim;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, so the leap day falls at a year's end: 1970-01-01 becomes year
    // 1969, with doy 306 and doe 135080 in era 4, and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

} // namespace

int SystemTime::getYear() { return localNow().tm_year + 1900; }
int SystemTime::getMonth() { return localNow().tm_mon + 1; }
int SystemTime::getDay() { return localNow().tm_mday; }
int SystemTime::getHour() { return localNow().tm_hour; }
int SystemTime::getMinute() { return localNow().tm_min; }
int SystemTime::getSecond() { return localNow().tm_sec; }

int SystemTime::getSecondOfDay() {
    // One reading serves all three fields, so they belong to the same instant.
    std::tm t = localNow();
    return t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec;
}

std::string SystemTime::getFullDate() {
    std::tm t = localNow();
    return std::to_string(t.tm_year + 1900) + "-" + std::to_string(t.tm_mon + 1) + "-" + std::to_string(t.tm_mday);
}

int64_t SystemTime::getCurrentTimeStamp() {
    // A frozen clock is read in whole seconds, so the result then ends in 000.
    if (engine::WallClock::isFrozen()) return engine::WallClock::now() * 1000;
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t SystemTime::getUnixTime() { return engine::WallClock::now(); }

int SystemTime::dateDiff(int day1, int month1, int year1, int day2, int month2, int year2) {
    if (!validDate(day1, month1, year1) || !validDate(day2, month2, year2)) return 0;
    // Calendar days, so a day of 23 or 25 hours (a clock change) still
    // counts as one.
    return static_cast<int>(daysFromCivil(year2, month2, day2) - daysFromCivil(year1, month1, day1));
}
