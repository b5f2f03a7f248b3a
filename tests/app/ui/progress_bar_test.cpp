// The owner-drawn progress bar: its range arithmetic and its pixels.
#include <gtest/gtest.h>

#include <QEvent>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "app/ui/progress_bar.h"
#include "app/ui/splash_window.h"

namespace pos {
namespace {

// The splash bar's background. LineCoordinates treats it as empty.
const QRgb kPale = qRgb(150, 204, 129);

QImage Grab(GradientProgressBar& bar) {
    // Converted to RGB32, so pixel() returns opaque values that compare directly with qRgb.
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The columns (or, upright, the rows) where a bar line is drawn: measured in
// the middle of the bar's thickness, where no frame or margin can be.
std::vector<int> LineCoordinates(const QImage& image, QRgb background, bool vertical = false) {
    std::vector<int> found;
    const int length = vertical ? image.height() : image.width();
    for (int i = 0; i < length; ++i) {
        QRgb pixel =
            vertical ? image.pixel(image.width() / 2, i) : image.pixel(i, image.height() / 2);
        // Any colour other than the background counts, so the tests that use this turn off the
        // text and give the frame the background colour.
        if (pixel != background)
            found.push_back(i);
    }
    return found;
}

// Inclusive range with exceptions removed: Range(3, 6, {5}) gives 3, 4, 6.
std::vector<int> Range(int first, int last, std::vector<int> except = {}) {
    std::vector<int> r;
    for (int i = first; i <= last; ++i) {
        if (std::find(except.begin(), except.end(), i) == except.end())
            r.push_back(i);
    }
    return r;
}

TEST(SplashProgressBar, OnePercentDrawsTwoLinesAtThreeAndFour) {
    SplashWindow splash;
    GradientProgressBar& bar = *splash.progressBar;
    bar.SetPercent(1);
    QImage image = Grab(bar);
    ASSERT_EQ(image.size(), QSize(448, 11));
    // The 448-pixel bar has 444 columns inside. 444 × 1 / 100 = 4, so lines are drawn for columns
    // 3 to 4.
    EXPECT_EQ(LineCoordinates(image, kPale), (std::vector<int>{3, 4}));
    EXPECT_EQ(image.pixel(3, 3), qRgb(0, 60, 0));
    // Green is the growing component: 60 at the first line, 61 at the second.
    EXPECT_EQ(image.pixel(4, 7), qRgb(0, 61, 0));
    EXPECT_EQ(image.pixel(3, 2), kPale);
    EXPECT_EQ(image.pixel(3, 8), kPale);
}

TEST(SplashProgressBar, AFullBarClimbsInGreenInsideATwoPixelMargin) {
    SplashWindow splash;
    GradientProgressBar& bar = *splash.progressBar;
    bar.SetPercent(100);
    QImage image = Grab(bar);
    EXPECT_EQ(LineCoordinates(image, kPale), Range(3, 444));
    for (int x = 0; x < 448; ++x) {
        const int line = x - 2;  // the first line is number 1
        for (int y = 0; y < 11; ++y) {
            QRgb expected = kPale;
            if (x >= 3 && x <= 444 && y >= 3 && y <= 7)
                expected = qRgb(0, std::min(60 + line - 1, 255), 0);
            ASSERT_EQ(image.pixel(x, y), expected) << "x " << x << " y " << y;
        }
    }
    // Green reaches 255 exactly at the 196th line.
    EXPECT_EQ(qGreen(image.pixel(2 + 195, 5)), 254);
    EXPECT_EQ(qGreen(image.pixel(2 + 196, 5)), 255);
}

struct BarCase {
    const char* name;
    int width;
    bool smooth;
    int blockLength;
    int percent;
    std::vector<int> lines;  // columns holding a coloured line
    std::vector<int> gaps;   // columns inside the bar left in the background
};

class HorizontalBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(HorizontalBar, DrawsItsLinesAndGaps) {
    const BarCase& c = GetParam();
    GradientProgressBar bar;
    bar.resize(c.width, 15);
    // The bar, its frame and the background are all white and the text is off, so only the lines
    // differ from white in the middle row.
    bar.SetColor(Qt::white);
    bar.SetFrameColor(Qt::white);
    bar.SetShowsPercent(false);
    bar.SetSmooth(c.smooth);
    bar.SetBlockLength(c.blockLength);
    bar.SetPercent(c.percent);
    QImage image = Grab(bar);
    EXPECT_EQ(LineCoordinates(image, qRgb(255, 255, 255)), c.lines);
    for (int gap : c.gaps)
        EXPECT_EQ(image.pixel(gap, 7), qRgb(255, 255, 255)) << gap;
    // The gradient advances on gap lines too: blue is 60 + (x - 3) everywhere.
    for (int x : c.lines)
        ASSERT_EQ(image.pixel(x, 7), qRgb(0, 0, std::min(60 + x - 3, 255))) << x;
}

// The drawn length is (width − 4) × percent / 100 with integer division, so 146 × percent / 100 at
// width 150. Lines fill columns 3 up to that length. In block mode a partial length is rounded up
// to the next multiple of the block length, and a column where x − 2 is a multiple of it stays a
// gap.
INSTANTIATE_TEST_SUITE_P(
    Cases, HorizontalBar,
    ::testing::Values(
        // 146 × 10 / 100 = 14, a whole block of 15, no gap inside it.
        BarCase{"Blocks10Percent", 150, false, 15, 10, Range(3, 15), {}},
        BarCase{"Smooth10Percent", 150, true, 15, 10, Range(3, 14), {}},
        // 73 rounded up to 75; gaps where x - 2 is 15, 30, 45, 60.
        BarCase{"Blocks50Percent",
                150,
                false,
                15,
                50,
                Range(3, 75, {17, 32, 47, 62}),
                {17, 32, 47, 62}},
        // Full: no rounding, the bar ends at width - 4.
        BarCase{"BlocksFull",
                150,
                false,
                15,
                100,
                Range(3, 146, {17, 32, 47, 62, 77, 92, 107, 122, 137}),
                {17, 137}},
        BarCase{"BlockLengthZeroMeansFifteen", 150, false, 0, 10, Range(3, 15), {}},
        // 14 rounded up to 16 with blocks of 4.
        BarCase{"ShortBlocks", 150, false, 4, 10, Range(3, 16, {6, 10, 14}), {6, 10, 14}},
        // b = 1 and b = 2 draw nothing; 0 per cent never draws.
        BarCase{"TooShortToDraw", 150, true, 15, 1, {}, {}},
        BarCase{"Empty", 150, false, 15, 0, {}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressBar, UprightBarGrowsFromTheBottom) {
    GradientProgressBar bar;
    bar.resize(15, 150);
    bar.SetColor(Qt::white);
    bar.SetFrameColor(Qt::white);
    bar.SetShowsPercent(false);
    bar.SetOrientation(Qt::Vertical);
    bar.SetPercent(10);  // 146 × 10 / 100 = 14: lines for c = 3 … 14
    QImage image = Grab(bar);
    EXPECT_EQ(LineCoordinates(image, qRgb(255, 255, 255), /*vertical=*/true), Range(135, 146));
    EXPECT_EQ(image.pixel(7, 146), qRgb(0, 0, 60));  // the first line, at the bottom
    EXPECT_EQ(image.pixel(7, 135), qRgb(0, 0, 71));
    // Each line runs from x = 3 to x = width - 4.
    EXPECT_EQ(image.pixel(3, 140), image.pixel(11, 140));
    EXPECT_EQ(image.pixel(2, 140), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(12, 140), qRgb(255, 255, 255));
}

TEST(ProgressBar, PercentTextSitsWhereTheFontHeightPutsIt) {
    GradientProgressBar bar;  // 150 × 15, 8 points = 11 pixels: x = 64, y = 2
    bar.SetColor(Qt::white);
    bar.SetFrameColor(Qt::white);
    bar.SetPercent(0);
    QImage shown = Grab(bar);
    int left = INT_MAX, top = INT_MAX;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            // At 0 % no line is drawn and the frame is white, so every dark pixel belongs to the
            // percent text.
            if (qGray(shown.pixel(x, y)) < 128) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
        }
    }
    ASSERT_NE(left, INT_MAX) << "no text drawn";
    EXPECT_GE(left, 64);
    EXPECT_LE(left, 67);
    EXPECT_GE(top, 2);
    bar.SetShowsPercent(false);
    // With the text off, the middle row at 0 % is all background.
    EXPECT_EQ(LineCoordinates(Grab(bar), qRgb(255, 255, 255)), std::vector<int>{});
}

TEST(ProgressBar, DefaultsAsDesigned) {
    GradientProgressBar bar;
    EXPECT_EQ(bar.size(), QSize(150, 15));
    EXPECT_EQ(bar.Percent(), 0);
    EXPECT_EQ(bar.Min(), 0u);
    EXPECT_EQ(bar.Max(), 100u);
    EXPECT_EQ(bar.Step(), 1u);
    EXPECT_TRUE(bar.Smooth());
    EXPECT_EQ(bar.BlockLength(), 15);
    EXPECT_EQ(bar.FrameColor(), QColor(128, 128, 0));
    EXPECT_EQ(bar.StartColor().blue, 60);
    EXPECT_EQ(bar.GrowingComponents(), unsigned{kGrowBlue});
    EXPECT_TRUE(bar.ShowsPercent());
    // Only the bar's own start colour is set to blue 60; a default-built GradientStartColor has
    // every component at 255.
    EXPECT_EQ(GradientStartColor{}.red, 255);  // on its own, every component is 255
}

// Range arithmetic. Each row starts from a fresh bar with the given range.
struct RangeCase {
    const char* name;
    unsigned min, max;
    std::function<void(GradientProgressBar&)> act;
    int percent;
    unsigned position;
    unsigned newMin, newMax;
};

class BarRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(BarRange, KeepsPercentAndPositionTogether) {
    const RangeCase& c = GetParam();
    GradientProgressBar bar;
    // The maximum is set first: the default minimum of 0 is below any maximum, and then the
    // minimum never exceeds it, so no row's range is clamped while it is being set up.
    bar.SetMax(c.max);
    bar.SetMin(c.min);
    c.act(bar);
    EXPECT_EQ(bar.Percent(), c.percent);
    EXPECT_EQ(bar.Position(), c.position);
    EXPECT_EQ(bar.Min(), c.newMin);
    EXPECT_EQ(bar.Max(), c.newMax);
}

// Position = min + (max − min) × percent / 100, and percent = (position − min) × 100 / (max −
// min). For example 50…150 at position 75 gives 25 × 100 / 100 = 25. In the huge rows
// 4,000,000,000 × 50 exceeds the unsigned 32-bit range, so 2,000,000,000 comes out only if that
// product does not wrap.
INSTANTIATE_TEST_SUITE_P(
    Cases, BarRange,
    ::testing::Values(RangeCase{"PercentAbove100IsFull", 0, 100, [](auto& b) { b.SetPercent(150); },
                                100, 100, 0, 100},
                      RangeCase{"NegativePercentIsEmpty", 0, 100,
                                [](auto& b) {
                                    b.SetPercent(30);
                                    // A negative percent empties the bar that was at 30.
                                    b.SetPercent(-5);
                                },
                                0, 0, 0, 100},
                      // The position lies inside Min…Max: half of 50…150 is 100.
                      RangeCase{"PercentCountsFromMin", 50, 150, [](auto& b) { b.SetPercent(50); },
                                50, 100, 50, 150},
                      RangeCase{"PositionGivesPercent", 50, 150, [](auto& b) { b.SetPosition(75); },
                                25, 75, 50, 150},
                      RangeCase{"PositionBelowMinIgnored", 50, 150,
                                [](auto& b) {
                                    b.SetPosition(75);
                                    // Below the minimum, so 75 and 25 % remain.
                                    b.SetPosition(40);
                                },
                                25, 75, 50, 150},
                      RangeCase{"PositionAboveMaxIgnored", 50, 150,
                                [](auto& b) {
                                    b.SetPosition(75);
                                    b.SetPosition(151);
                                },
                                25, 75, 50, 150},
                      RangeCase{"MaxBelowMinBecomesMin", 50, 150,
                                [](auto& b) {
                                    b.SetPosition(75);
                                    // Setting the maximum below the minimum makes both 50; the
                                    // position moves to 50, which is 0 % of an empty range.
                                    b.SetMax(30);
                                },
                                0, 50, 50, 50},
                      RangeCase{"MinAboveMaxBecomesMax", 50, 150, [](auto& b) { b.SetMin(200); }, 0,
                                150, 150, 150},
                      RangeCase{"LoweredMaxPullsPositionIn", 0, 200,
                                [](auto& b) {
                                    b.SetPosition(150);
                                    // The position 150 is pulled down to the new maximum of 100,
                                    // which is 100 %.
                                    b.SetMax(100);
                                },
                                100, 100, 0, 100},
                      RangeCase{"RaisedMaxRecomputesPercent", 0, 100,
                                [](auto& b) {
                                    b.SetPosition(50);
                                    // 50 of 0…200 is 25 %.
                                    b.SetMax(200);
                                },
                                25, 50, 0, 200},
                      RangeCase{"EqualBoundsKeepThePosition", 20, 20,
                                [](auto& b) { b.SetPercent(70); }, 70, 20, 20, 20},
                      RangeCase{"HugeRangeDoesNotOverflow", 0, 4000000000u,
                                [](auto& b) { b.SetPercent(50); }, 50, 2000000000u, 0, 4000000000u},
                      RangeCase{"HugePositionDoesNotOverflow", 0, 4000000000u,
                                [](auto& b) { b.SetPosition(3000000000u); }, 75, 3000000000u, 0,
                                4000000000u}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgressBar, StepAndBlockLengthStayInTheirLimits) {
    GradientProgressBar bar;
    bar.SetStep(500);
    // The step is limited to the range: 500 becomes 100, then 40 once the maximum is 40.
    EXPECT_EQ(bar.Step(), 100u);
    bar.SetMax(40);
    EXPECT_EQ(bar.Step(), 40u);
    bar.SetBlockLength(7);
    EXPECT_EQ(bar.BlockLength(), 7);
    bar.SetBlockLength(0);
    // 0 means the default of 15, and lengths above 255 are cut to 255.
    EXPECT_EQ(bar.BlockLength(), 15);
    bar.SetBlockLength(300);
    EXPECT_EQ(bar.BlockLength(), 255);
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the bar still handle every paint it receives.
        return false;
    }
};

// No event loop runs between a setter and the count, so only a paint done inside the setter
// counts. A change queued for later would count as no paint.
TEST(ProgressBar, RepaintsAtOnceOnlyWhenSomethingChanged) {
    GradientProgressBar bar;
    bar.show();
    // The window must be exposed before paints can happen at all.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    PaintCounter counter;
    // The filter goes in after the window is shown, so the paints from showing it are not counted.
    bar.installEventFilter(&counter);
    bar.SetPercent(40);

    struct Step {
        const char* what;
        std::function<void()> set;
        bool paints;
    };
    // After 150 the bar is full at position 100, so SetPosition(100) changes nothing. 101 is out
    // of range and ignored. SetBlockLength(0) means 15, the length already set. Setting an equal
    // start colour again paints nothing.
    const Step steps[] = {
        {"new percent", [&] { bar.SetPercent(41); }, true},
        {"same percent", [&] { bar.SetPercent(41); }, false},
        {"150 once", [&] { bar.SetPercent(150); }, true},
        {"150 again, already full", [&] { bar.SetPercent(150); }, false},
        {"same position", [&] { bar.SetPosition(100); }, false},
        {"position out of range", [&] { bar.SetPosition(101); }, false},
        {"new position", [&] { bar.SetPosition(10); }, true},
        {"same colour", [&] { bar.SetColor(bar.Color()); }, false},
        {"new colour", [&] { bar.SetColor(Qt::red); }, true},
        {"same smoothness", [&] { bar.SetSmooth(true); }, false},
        {"blocks", [&] { bar.SetSmooth(false); }, true},
        {"0 is the length already set", [&] { bar.SetBlockLength(0); }, false},
        {"new frame colour", [&] { bar.SetFrameColor(Qt::blue); }, true},
        {"new start colour",
         [&] {
             bar.SetStartColor({1, 2, 3});
         },
         true},
        {"same start colour",
         [&] {
             bar.SetStartColor({1, 2, 3});
         },
         false},
        {"upright", [&] { bar.SetOrientation(Qt::Vertical); }, true},
        {"no text", [&] { bar.SetShowsPercent(false); }, true},
    };
    for (const Step& step : steps) {
        const int before = counter.paints;
        step.set();
        EXPECT_EQ(counter.paints > before, step.paints) << step.what;
    }
}

}  // namespace
}  // namespace pos
