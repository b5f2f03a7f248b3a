#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>

class QImage;

namespace pos {

// Where the bar's gradient starts: the colour of its first line.
struct GradientStartColor {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
};

// The components that brighten by one per line along the bar.
enum GradientComponent : unsigned { kGrowRed = 1u << 0, kGrowGreen = 1u << 1, kGrowBlue = 1u << 2 };

// A thin progress bar that draws itself completely: a frame, then one line per
// pixel of progress in a colour that brightens along the bar, in one piece from
// an off-screen bitmap so it never flickers. Every setter repaints at once, and
// only when the value really changed.
class GradientProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit GradientProgressBar(QWidget* parent = nullptr);

    int Percent() const { return percent_; }
    // Values above 100 count as 100, below 0 as 0. The position follows as
    // Min + Percent × (Max − Min) / 100, so it stays inside Min..Max.
    void SetPercent(int percent);

    unsigned Min() const { return min_; }
    unsigned Max() const { return max_; }
    unsigned Position() const { return position_; }
    // Min never exceeds Max: a new minimum above the maximum becomes the maximum,
    // a new maximum below the minimum becomes the minimum. The position is pulled
    // back into the range and the percent follows it.
    void SetMin(unsigned min);
    void SetMax(unsigned max);
    // A position outside Min..Max is ignored.
    void SetPosition(unsigned position);

    unsigned Step() const { return step_; }
    // Never more than Max.
    void SetStep(unsigned step);

    bool Smooth() const { return smooth_; }
    void SetSmooth(bool smooth);

    int BlockLength() const { return blockLength_; }
    // Block length 1 to 255 pixels; 0 (or less) stands for the default 15.
    void SetBlockLength(int length);

    Qt::Orientation Orientation() const { return orientation_; }
    void SetOrientation(Qt::Orientation orientation);

    QColor Color() const { return color_; }
    void SetColor(const QColor& color);

    QColor FrameColor() const { return frameColor_; }
    void SetFrameColor(const QColor& color);

    GradientStartColor StartColor() const { return startColor_; }
    void SetStartColor(GradientStartColor color);

    unsigned GrowingComponents() const { return growingComponents_; }
    // A combination of kGrowRed, kGrowGreen and kGrowBlue.
    void SetGrowingComponents(unsigned components);

    bool ShowsPercent() const { return showsPercent_; }
    void SetShowsPercent(bool display);

    // The percent text is drawn in the widget's font() in this colour.
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor& color);

    // The picture as the control shows it, drawn at the control's size.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Changed();
    void PercentFromPosition();
    int FontPixelHeight() const;

    int percent_ = 0;
    unsigned min_ = 0;
    unsigned max_ = 100;
    unsigned position_ = 0;
    unsigned step_ = 1;
    bool smooth_ = true;
    int blockLength_ = 15;
    Qt::Orientation orientation_ = Qt::Horizontal;
    QColor color_;
    QColor frameColor_{128, 128, 0};
    GradientStartColor startColor_{0, 0, 60};
    unsigned growingComponents_ = kGrowBlue;
    bool showsPercent_ = true;
    QColor fontColor_{Qt::black};
};

}  // namespace pos
