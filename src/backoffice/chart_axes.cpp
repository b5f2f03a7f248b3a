#include "backoffice/chart_axes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <set>

namespace pos {

namespace {

// Amounts are money: a step below a cent would only print noise.
constexpr double kSmallestStep = 0.01;
// Keeps a value a rounding error past a whole number of steps from adding a step.
constexpr double kSlack = 1e-9;

// Day of the week, 0 for Sunday (Sakamoto's method).
int Weekday(int year, int month, int day) {
    static constexpr int kMonthOffset[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + kMonthOffset[month - 1] + day) % 7;
}

std::string TwoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

using LabelOfDay = std::function<std::string(int dayIndex, DateTime day)>;  // "" for none

std::vector<DayLabel> Labels(DateTime firstDay, int dayCount, const LabelOfDay& labelOf) {
    std::vector<DayLabel> labels;
    DateTime day = firstDay.DateOnly();
    for (int i = 0; i < dayCount; ++i, day = day.AddDays(1)) {
        std::string text = labelOf(i, day);
        if (!text.empty())
            labels.push_back({i, std::move(text)});
    }
    return labels;
}

bool TextsUnique(const std::vector<DayLabel>& labels) {
    std::set<std::string> seen;
    for (const DayLabel& l : labels) {
        if (!seen.insert(l.text).second)
            return false;
    }
    return true;
}

std::string MonthAndDay(DateTime day) {
    return TwoDigits(day.Month()) + "-" + TwoDigits(day.Day());
}

std::string YearAndMonth(DateTime day) {
    return std::to_string(day.Year()) + "-" + TwoDigits(day.Month());
}

// The rules from the densest to the sparsest; the first that fits is taken.
std::vector<LabelOfDay> RulesDensestFirst(int dayCount) {
    std::vector<LabelOfDay> rules;
    // "MM-dd" without the year names a day only within a year.
    if (dayCount <= 366) {
        rules = {
            [](int, DateTime d) { return MonthAndDay(d); },
            [](int i, DateTime d) { return i % 2 == 0 ? MonthAndDay(d) : std::string(); },
            [](int, DateTime d) {
                return Weekday(d.Year(), d.Month(), d.Day()) == 1 ? MonthAndDay(d) : std::string();
            },
        };
    }
    for (int months : {1, 3, 6}) {
        rules.push_back([months](int, DateTime d) {
            return d.Day() == 1 && (d.Month() - 1) % months == 0 ? YearAndMonth(d) : std::string();
        });
    }
    // Enough multiples of years for any span the dates can hold.
    const int years = dayCount / 365 + 1;
    for (int every = 1;; every *= 10) {
        for (int factor : {1, 2, 5}) {
            const int k = every * factor;
            rules.push_back([k](int, DateTime d) {
                return d.Day() == 1 && d.Month() == 1 && d.Year() % k == 0
                           ? std::to_string(d.Year())
                           : std::string();
            });
        }
        if (every >= years)
            break;
    }
    return rules;
}

}  // namespace

int AmountAxisScale::Intervals() const {
    return static_cast<int>(std::lround((maximum - minimum) / step));
}

std::vector<double> AmountAxisScale::Ticks() const {
    std::vector<double> ticks;
    for (int i = 0; i <= Intervals(); ++i)
        ticks.push_back(minimum + i * step);
    return ticks;
}

std::string AmountAxisScale::LabelFormat() const {
    return "%." + std::to_string(decimals) + "f";
}

std::vector<std::string> AmountAxisScale::TickTexts() const {
    std::vector<std::string> texts;
    const std::string format = LabelFormat();
    for (double tick : Ticks()) {
        char text[64];
        std::snprintf(text, sizeof text, format.c_str(), tick);
        texts.push_back(text);
    }
    return texts;
}

AmountAxisScale RoundAmountScale(double lowest, double highest, int wantedIntervals) {
    lowest = std::min(lowest, 0.0);
    highest = std::max(highest, 0.0);
    if (!(highest > lowest))
        highest = 1;
    const double rough = std::max((highest - lowest) / std::max(wantedIntervals, 1), kSmallestStep);
    int exponent = static_cast<int>(std::floor(std::log10(rough)));
    double mantissa = 10;
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (m == 2.5 && exponent < -1)
            continue;  // 0.025 and finer would need a third decimal
        if (m * std::pow(10.0, exponent) >= rough * (1 - kSlack)) {
            mantissa = m;
            break;
        }
    }
    if (mantissa == 10) {
        mantissa = 1;
        exponent += 1;
    }
    AmountAxisScale scale;
    scale.step = mantissa * std::pow(10.0, exponent);
    // "+ 0.0" turns a negative zero into zero, which would print as "-0".
    scale.minimum = std::floor(lowest / scale.step + kSlack) * scale.step + 0.0;
    scale.maximum = std::ceil(highest / scale.step - kSlack) * scale.step;
    scale.decimals = std::max(0, -exponent) + (mantissa == 2.5 ? 1 : 0);
    if (exponent > 0 && mantissa == 2.5)
        scale.decimals = 0;
    return scale;
}

std::vector<DayLabel> DayLabelsOfSpan(DateTime firstDay, int dayCount, int maxLabels) {
    if (dayCount <= 0)
        return {};
    for (const LabelOfDay& rule : RulesDensestFirst(dayCount)) {
        std::vector<DayLabel> labels = Labels(firstDay, dayCount, rule);
        if (!labels.empty() && static_cast<int>(labels.size()) <= maxLabels && TextsUnique(labels))
            return labels;
    }
    // Not even one label per span fits the room: the first day names the span.
    return {{0, MonthAndDay(firstDay.DateOnly())}};
}

}  // namespace pos
