#pragma once

#include <string>
#include <vector>

#include "common/date_time.h"

namespace pos {

// An amount axis from a round lowest to a round highest value in equal round
// steps (1, 2, 2.5 or 5 times a power of ten), so each tick reads at a glance.
struct AmountAxisScale {
    double minimum = 0;  // zero, or a whole number of steps below it
    double maximum = 1;  // a whole number of steps above zero
    double step = 0.2;
    int decimals = 1;  // enough to write every tick exactly

    int Intervals() const;
    std::vector<double> Ticks() const;
    // The printf format of a tick, "%.0f" to "%.2f".
    std::string LabelFormat() const;
    std::vector<std::string> TickTexts() const;
};

// The scale that holds every value from lowest to highest and zero, in about
// `wantedIntervals` steps; never finer than a cent. Nothing to show (both zero)
// gives 0 to 1.
AmountAxisScale RoundAmountScale(double lowest, double highest, int wantedIntervals = 5);

// A day of a span that carries a label under the chart.
struct DayLabel {
    int dayIndex = 0;  // 0 for the first day of the span
    std::string text;
    bool operator==(const DayLabel&) const = default;
};

// The labels under `dayCount` days from `firstDay`: no more than `maxLabels`,
// as regular as the span allows. Every day ("MM-dd"), every other day, each
// Monday, the first of each month, of every third or sixth month ("yyyy-MM"),
// then every year or every few years ("yyyy"). Texts are unique within a span;
// "MM-dd" only for spans of a year at most.
std::vector<DayLabel> DayLabelsOfSpan(DateTime firstDay, int dayCount, int maxLabels);

}  // namespace pos
