/*
 * Converts between a count of seconds since 1970-01-01 local time and civil date fields, and reads
 * and writes the station's date texts. Each field accessor splits seconds_ into a day number, by
 * floor division by 86400, and a second within that day. It then maps the day number through
 * std::chrono's civil calendar. Parse moves one position cursor through ReadNumber and Expect,
 * then passes the fields to FromCivil, whose range check decides whether the date is valid.
 */
#include "common/date_time.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace pos {
namespace {

using namespace std::chrono;

// Rounds toward negative infinity, where C++ division truncates toward zero: for a = -1 and b =
// 86400 the quotient 0 becomes -1, so the second before 1970 falls on day -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// Day number 0 is 1970-01-01, the same epoch that sys_days counts from, so the number passes
// straight through.
year_month_day CivilOf(std::int64_t dayNumber) {
    return year_month_day(sys_days(days(dayNumber)));
}

std::string TwoDigits(int v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}

// Reads 1..maxDigits decimal digits at text[pos].
std::optional<int> ReadNumber(std::string_view text, std::size_t& pos, std::size_t minDigits,
                              std::size_t maxDigits) {
    // Reads at least minDigits and at most maxDigits digits, moving pos past them; a result of
    // nullopt makes every caller give up on the whole text.
    std::size_t start = pos;
    int v = 0;
    while (pos < text.size() && pos - start < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
        v = v * 10 + (text[pos] - '0');
        ++pos;
    }
    if (pos - start < minDigits)
        return std::nullopt;
    return v;
}

// Consumes c only when it comes next; otherwise pos does not move.
bool Expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

DateTime DateTime::FromCivil(int y, int m, int d, int hh, int mm, int ss) {
    year_month_day ymd{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
    // ok() rejects impossible dates such as 2023-02-30; the time fields are bounded here by hand.
    if (!ymd.ok() || hh < 0 || hh > 23 || mm < 0 || mm > 59 || ss < 0 || ss > 59) {
        throw std::out_of_range("not a valid date and time");
    }
    std::int64_t dayNumber = sys_days(ymd).time_since_epoch().count();
    return DateTime(dayNumber * 86400 + hh * 3600 + mm * 60 + ss);
}

DateTime DateTime::Now() {
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return FromCivil(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                     local.tm_min, local.tm_sec);
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    std::size_t pos = 0;
    auto y = ReadNumber(text, pos, 4, 4);
    if (!y || !Expect(text, pos, '-'))
        return std::nullopt;
    auto mo = ReadNumber(text, pos, 1, 2);
    if (!mo || !Expect(text, pos, '-'))
        return std::nullopt;
    auto d = ReadNumber(text, pos, 1, 2);
    if (!d)
        return std::nullopt;
    int hh = 0;
    int mi = 0;
    int ss = 0;
    // Anything after the date must be a space, then hour:minute, then optional :seconds. For
    // example, "2024-3-5 9:07" reads as 09:07:00.
    if (pos < text.size()) {
        if (!Expect(text, pos, ' '))
            return std::nullopt;
        auto h = ReadNumber(text, pos, 1, 2);
        if (!h || !Expect(text, pos, ':'))
            return std::nullopt;
        auto m = ReadNumber(text, pos, 2, 2);
        if (!m)
            return std::nullopt;
        hh = *h;
        mi = *m;
        if (Expect(text, pos, ':')) {
            auto s = ReadNumber(text, pos, 2, 2);
            if (!s)
                return std::nullopt;
            ss = *s;
        }
        if (pos != text.size())
            return std::nullopt;
    }
    // FromCivil throws for an impossible date, such as month 13; here that becomes nullopt.
    try {
        return FromCivil(*y, *mo, *d, hh, mi, ss);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}

std::int64_t DateTime::DayNumber() const {
    return FloorDiv(seconds_, 86400);
}
std::int64_t DateTime::SecondOfDay() const {
    // Floor division keeps this in 0..86399: seconds_ = -1 gives 86399, which is 23:59:59 on
    // 1969-12-31.
    return seconds_ - DayNumber() * 86400;
}

int DateTime::Year() const {
    return static_cast<int>(CivilOf(DayNumber()).year());
}
int DateTime::Month() const {
    return static_cast<int>(static_cast<unsigned>(CivilOf(DayNumber()).month()));
}
int DateTime::Day() const {
    return static_cast<int>(static_cast<unsigned>(CivilOf(DayNumber()).day()));
}
int DateTime::Hour() const {
    return static_cast<int>(SecondOfDay() / 3600);
}
int DateTime::Minute() const {
    return static_cast<int>(SecondOfDay() % 3600 / 60);
}
int DateTime::Second() const {
    return static_cast<int>(SecondOfDay() % 60);
}

DateTime DateTime::DateOnly() const {
    return DateTime(DayNumber() * 86400);
}

std::string DateTime::ShortDate() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", Year(), Month(), Day());
    return buf;
}

std::string DateTime::LongTime() const {
    return TwoDigits(Hour()) + ":" + TwoDigits(Minute()) + ":" + TwoDigits(Second());
}

std::string DateTime::StorageText() const {
    return ShortDate() + " " + LongTime();
}

std::string DateTime::DisplayText() const {
    // Midnight values, such as those made by DateOnly, show only the date.
    return IsMidnight() ? ShortDate() : StorageText();
}

}  // namespace pos
