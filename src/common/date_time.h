#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// A local calendar date with a time of day, to the second. No time zone: the
// station works in the till's local time throughout.
class DateTime {
public:
    constexpr DateTime() = default;
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0,
                              int second = 0);
    static DateTime Now();
    // "yyyy-MM-dd", "yyyy-MM-dd HH:mm" or "yyyy-MM-dd HH:mm:ss" (one-digit
    // month, day and hour allowed). nullopt for anything else or an impossible date.
    static std::optional<DateTime> Parse(std::string_view text);

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    DateTime AddDays(std::int64_t days) const { return DateTime(seconds_ + days * 86400); }
    DateTime AddSeconds(std::int64_t s) const { return DateTime(seconds_ + s); }
    DateTime DateOnly() const;
    bool IsMidnight() const { return SecondOfDay() == 0; }

    std::string ShortDate() const;    // yyyy-MM-dd
    std::string LongTime() const;     // HH:mm:ss
    std::string StorageText() const;  // yyyy-MM-dd HH:mm:ss
    std::string DisplayText() const;  // storage text, without the time at midnight

    constexpr auto operator<=>(const DateTime&) const = default;

private:
    constexpr explicit DateTime(std::int64_t seconds) : seconds_(seconds) {}
    std::int64_t SecondOfDay() const;
    std::int64_t DayNumber() const;
    std::int64_t seconds_ = 0;  // since 1970-01-01 00:00:00 local
};

}  // namespace pos
