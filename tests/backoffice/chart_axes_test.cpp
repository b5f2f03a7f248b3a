// The axes of the sales chart: amount ticks on round numbers, and day labels
// thinned as the span grows.
#include "backoffice/chart_axes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace pos {
namespace {

using Strings = std::vector<std::string>;

DateTime Day(int y, int m, int d) {
    return DateTime::FromCivil(y, m, d);
}

// The input range of values, then the step and tick texts RoundAmountScale must give for it.
struct ScaleCase {
    double lowest;
    double highest;
    double step;
    Strings ticks;
};

// Worked case: 0 to 10721.89 gets step 2500 and ends at 12500, the first multiple of 2500 not
// below the highest. A 0-to-0 range still gets steps of 0.2 up to 1.0. The decimals of the texts
// follow the step: none for 2500, one for 2.5, two for 0.25.
TEST(ChartAmountScale, TicksAreRoundAndHoldEveryValue) {
    const std::vector<ScaleCase> cases = {
        {0, 10721.89, 2500, {"0", "2500", "5000", "7500", "10000", "12500"}},
        {-300, 10721.89, 2500, {"-2500", "0", "2500", "5000", "7500", "10000", "12500"}},
        {0, 0, 0.2, {"0.0", "0.2", "0.4", "0.6", "0.8", "1.0"}},
        {0, 0.5, 0.1, {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5"}},
        {0, 999999, 200000, {"0", "200000", "400000", "600000", "800000", "1000000"}},
        {0, 1000000, 200000, {"0", "200000", "400000", "600000", "800000", "1000000"}},
        {0, 100, 20, {"0", "20", "40", "60", "80", "100"}},  // a value on a tick adds none
        {0, 12, 2.5, {"0.0", "2.5", "5.0", "7.5", "10.0", "12.5"}},
        {0, 1.2, 0.25, {"0.00", "0.25", "0.50", "0.75", "1.00", "1.25"}},
        // No step finer than a cent, and none of 0.025 that needs a third decimal.
        {0, 0.12, 0.05, {"0.00", "0.05", "0.10", "0.15"}},
        {0, 0.01, 0.01, {"0.00", "0.01"}},
        {-40, 0, 10, {"-40", "-30", "-20", "-10", "0"}},
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.lowest) + " to " + std::to_string(c.highest));
        const AmountAxisScale s = RoundAmountScale(c.lowest, c.highest);
        EXPECT_DOUBLE_EQ(s.step, c.step);
        EXPECT_EQ(s.TickTexts(), c.ticks);
        EXPECT_LE(s.minimum, c.lowest);
        EXPECT_GE(s.maximum, c.highest);
        // Skipped when the highest is 0, because the 0-to-0 case reaches 1.0, five steps above it.
        if (c.highest > 0)
            EXPECT_LT(s.maximum - c.highest, s.step);
        // The step is 1, 2, 2.5 or 5 times a power of ten.
        const double mantissa = s.step / std::pow(10.0, std::floor(std::log10(s.step) + 1e-9));
        // Rounding to one decimal absorbs division error before the set lookup.
        EXPECT_TRUE(std::set<double>({1, 2, 2.5, 5}).count(std::round(mantissa * 10) / 10))
            << mantissa;
    }
}

// The third argument sets the wanted intervals: 2 widens the step to 10000 and 10 narrows it to
// 2000, against 2500 without it.
TEST(ChartAmountScale, FewerWantedIntervalsGiveACoarserStep) {
    EXPECT_EQ(RoundAmountScale(0, 10721.89, 2).TickTexts(), Strings({"0", "10000", "20000"}));
    EXPECT_EQ(RoundAmountScale(0, 10721.89, 10).step, 2000);
}

// A span of dayCount days from firstDay, a cap on labels, and the expected labels as day offset
// and text.
struct LabelCase {
    const char* span;
    DateTime firstDay;
    int dayCount;
    int maxLabels;
    std::vector<DayLabel> labels;
};

// Offsets count from the first day. From 2026-01-15, 1 February is offset 17; from Wednesday
// 2026-02-04, the first Monday, 02-09, is offset 5.
TEST(ChartDayLabels, ThinOutAsTheSpanGrows) {
    const std::vector<LabelCase> cases = {
        {"a week: every day",
         Day(2026, 3, 2),
         7,
         16,
         {{0, "03-02"},
          {1, "03-03"},
          {2, "03-04"},
          {3, "03-05"},
          {4, "03-06"},
          {5, "03-07"},
          {6, "03-08"}}},
        {"two weeks, across the month: every other day",
         Day(2026, 2, 24),
         14,
         10,
         {{0, "02-24"},
          {2, "02-26"},
          {4, "02-28"},
          {6, "03-02"},
          {8, "03-04"},
          {10, "03-06"},
          {12, "03-08"}}},
        {"six weeks from a Wednesday: the Mondays",
         Day(2026, 2, 4),
         42,
         16,
         {{5, "02-09"}, {12, "02-16"}, {19, "02-23"}, {26, "03-02"}, {33, "03-09"}, {40, "03-16"}}},
        {"six months: the first of each month",
         Day(2026, 1, 15),
         181,
         16,
         {{17, "2026-02"},
          {45, "2026-03"},
          {76, "2026-04"},
          {106, "2026-05"},
          {137, "2026-06"},
          {167, "2026-07"}}},
        {"two years: the quarters",
         Day(2025, 3, 10),
         730,
         16,
         {{22, "2025-04"},
          {113, "2025-07"},
          {205, "2025-10"},
          {297, "2026-01"},
          {387, "2026-04"},
          {478, "2026-07"},
          {570, "2026-10"},
          {662, "2027-01"}}},
        {"two years with room for every day: still months, a day name repeats",
         Day(2025, 3, 10),
         730,
         1000,
         {}},  // checked below: 24 months
        {"twelve years: every other year",
         Day(2020, 6, 1),
         4383,
         6,
         {{579, "2022"},
          {1309, "2024"},
          {2040, "2026"},
          {2770, "2028"},
          {3501, "2030"},
          {4231, "2032"}}},
        {"a single day", Day(2026, 3, 4), 1, 16, {{0, "03-04"}}},
        {"no days", Day(2026, 3, 4), 0, 16, {}},
    };
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.span);
        const std::vector<DayLabel> labels = DayLabelsOfSpan(c.firstDay, c.dayCount, c.maxLabels);
        // The cap of 1000 marks the case checked by count: 24 months, from offset 22 (2025-04) to
        // offset 721 (2027-03).
        if (c.maxLabels == 1000) {
            ASSERT_EQ(labels.size(), 24u);
            EXPECT_EQ(labels.front(), (DayLabel{22, "2025-04"}));
            EXPECT_EQ(labels.back(), (DayLabel{721, "2027-03"}));
        } else {
            EXPECT_EQ(labels, c.labels);
        }
        // Every span must give distinct texts, offsets inside the span, and no more labels than
        // the cap. Daily month-day texts over two years would repeat, so that span keeps month
        // labels even with room for every day.
        std::set<std::string> texts;
        for (const DayLabel& l : labels) {
            EXPECT_TRUE(texts.insert(l.text).second) << l.text;
            EXPECT_GE(l.dayIndex, 0);
            EXPECT_LT(l.dayIndex, c.dayCount);
        }
        EXPECT_LE(static_cast<int>(labels.size()), c.maxLabels);
    }
}

// With no label rule fitting, the first day stands alone at offset 0.
TEST(ChartDayLabels, ASpanWithoutAFittingRuleIsNamedByItsFirstDay) {
    // Tuesday to Saturday with room for one label: no Monday, no first of a month.
    EXPECT_EQ(DayLabelsOfSpan(Day(2026, 3, 3), 5, 1), (std::vector<DayLabel>{{0, "03-03"}}));
}

}  // namespace
}  // namespace pos
