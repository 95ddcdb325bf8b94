#pragma once
// The device's calendar and Unix clock, as the game's rules see them: both
// come from the platform's wall clock, which tests set by hand.

#include <cstdint>
#include <string>

class SystemTime {
public:
    // Local time now.
    static int getYear();
    static int getMonth();  // 1-12
    static int getDay();    // 1-31
    static int getHour();
    static int getMinute();
    static int getSecond();
    // hour * 3600 + minute * 60 + second of the local time now.
    static int getSecondOfDay();
    // "2026-3-7": year, month and day without leading zeros.
    static std::string getFullDate();
    // Unix time in milliseconds.
    static int64_t getCurrentTimeStamp();
    // Unix time in seconds.
    static int64_t getUnixTime();
    // Whole calendar days from the first date to the second (negative when
    // the second comes first); 0 when either date does not exist.
    static int dateDiff(int day1, int month1, int year1, int day2, int month2, int year2);
};
