/*
 * Draws a progress bar pixel by pixel into an off-screen image: a one-pixel frame, a filled
 * interior, and a bar of one-pixel strips whose colour steps up from a start colour. Position, min
 * and max are unsigned and kept in step with an integer percent, and the percent alone decides how
 * much bar is drawn. Every setter that changes something visible repaints at once through Changed.
 */
#include "app/ui/progress_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>

namespace pos {
namespace {

constexpr int kDefaultBlockLength = 15;
constexpr int kMaxBlockLength = 255;
constexpr int kMaxComponent = 255;
// The off-screen bitmap has the standard screen resolution, so a font given in
// points has the same pixel height as on the station's screens.
constexpr int kPixelsPerInch = 96;

// The range arithmetic in 64 bits: 100 × a full unsigned range does not fit in 32.
unsigned PositionFor(int percent, unsigned min, unsigned max) {
    return min + static_cast<unsigned>(static_cast<std::uint64_t>(percent) * (max - min) / 100);
}

// Equal bounds give 0 rather than a division by zero. With min 100 and max 300, position 150 gives
// 50 × 100 / 200 = 25, and PositionFor turns 25 back into 100 + 25 × 200 / 100 = 150.
int PercentFor(unsigned position, unsigned min, unsigned max) {
    if (max == min)
        return 0;
    return static_cast<int>(static_cast<std::uint64_t>(position - min) * 100 / (max - min));
}

}  // namespace

GradientProgressBar::GradientProgressBar(QWidget* parent) : QWidget(parent) {
    setObjectName("GradientProgressBar");
    color_ = palette().color(QPalette::Window);
    QFont font("MS Sans Serif");
    font.setPointSize(8);
    setFont(font);
    // Every pixel is drawn by paintEvent; nothing behind it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(150, 15);
}

void GradientProgressBar::Changed() {
    // repaint draws at once rather than waiting for the event loop, so each change is on screen
    // before the setter returns.
    repaint();
}

void GradientProgressBar::SetPercent(int percent) {
    percent = std::clamp(percent, 0, 100);
    if (percent == percent_)
        return;
    percent_ = percent;
    // With equal bounds the position stays put, and only the percent changes.
    if (min_ != max_)
        position_ = PositionFor(percent_, min_, max_);
    Changed();
}

void GradientProgressBar::PercentFromPosition() {
    position_ = std::clamp(position_, min_, max_);
    percent_ = PercentFor(position_, min_, max_);
}

void GradientProgressBar::SetPosition(unsigned position) {
    // Out-of-range positions are ignored, not clamped.
    if (position == position_ || position < min_ || position > max_)
        return;
    position_ = position;
    PercentFromPosition();
    Changed();
}

void GradientProgressBar::SetMin(unsigned min) {
    // Min is capped at max and max is raised to min, so min never exceeds max. The position is
    // then pulled back into range and the percent recomputed.
    min = std::min(min, max_);
    if (min == min_)
        return;
    min_ = min;
    PercentFromPosition();
    Changed();
}

void GradientProgressBar::SetMax(unsigned max) {
    max = std::max(max, min_);
    if (max == max_)
        return;
    max_ = max;
    step_ = std::min(step_, max_);
    PercentFromPosition();
    Changed();
}

void GradientProgressBar::SetStep(unsigned step) {
    step_ = std::min(step, max_);
}

void GradientProgressBar::SetSmooth(bool smooth) {
    if (smooth == smooth_)
        return;
    smooth_ = smooth;
    Changed();
}

void GradientProgressBar::SetBlockLength(int length) {
    // Zero or a negative length restores the default 15, and anything longer than 255 is capped.
    length = length <= 0 ? kDefaultBlockLength : std::min(length, kMaxBlockLength);
    if (length == blockLength_)
        return;
    blockLength_ = length;
    Changed();
}

void GradientProgressBar::SetOrientation(Qt::Orientation orientation) {
    if (orientation == orientation_)
        return;
    orientation_ = orientation;
    Changed();
}

void GradientProgressBar::SetColor(const QColor& color) {
    if (color == color_)
        return;
    color_ = color;
    Changed();
}

void GradientProgressBar::SetFrameColor(const QColor& color) {
    if (color == frameColor_)
        return;
    frameColor_ = color;
    Changed();
}

void GradientProgressBar::SetStartColor(GradientStartColor color) {
    if (color.red == startColor_.red && color.green == startColor_.green &&
        color.blue == startColor_.blue)
        return;
    startColor_ = color;
    Changed();
}

void GradientProgressBar::SetGrowingComponents(unsigned components) {
    components &= kGrowRed | kGrowGreen | kGrowBlue;
    if (components == growingComponents_)
        return;
    growingComponents_ = components;
    Changed();
}

void GradientProgressBar::SetShowsPercent(bool display) {
    if (display == showsPercent_)
        return;
    showsPercent_ = display;
    Changed();
}

void GradientProgressBar::SetFontColor(const QColor& color) {
    if (color == fontColor_)
        return;
    fontColor_ = color;
    Changed();
}

int GradientProgressBar::FontPixelHeight() const {
    const QFont& f = font();
    if (f.pixelSize() > 0)
        return f.pixelSize();
    // Converts points to pixels at 96 per inch, rounded: 8 points gives 8 × 96 / 72 = 10.67, so
    // 11.
    return static_cast<int>(f.pointSizeF() * kPixelsPerInch / 72 + 0.5);
}

QImage GradientProgressBar::Picture() const {
    const int w = width();
    const int h = height();
    // At least 1×1, so a zero-sized widget still yields a valid image.
    QImage image(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    image.fill(frameColor_);
    QPainter p(&image);
    if (w > 2 && h > 2)
        p.fillRect(1, 1, w - 2, h - 2, color_);

    const bool vertical = orientation_ == Qt::Vertical;
    // Four pixels are left for the frame and a margin, so at width 150 the bar can run 146 pixels.
    const int span = std::max((vertical ? h : w) - 4, 0);
    int length = span * percent_ / 100;
    if (!smooth_ && percent_ < 100) {
        // Block mode rounds up to a whole block: 50% of 146 is 73, and with 15-pixel blocks (73 +
        // 14) / 15 × 15 = 75.
        length = (length + blockLength_ - 1) / blockLength_ * blockLength_;
        length = std::min(length, span);
    }

    if (percent_ > 0 && length > 2) {
        int red = startColor_.red;
        int green = startColor_.green;
        int blue = startColor_.blue;
        auto grow = [](int& component, bool named) {
            if (named && component < kMaxComponent)
                ++component;
        };
        // Each step paints one strip across the bar, rightward from column 3, or upward from the
        // bottom when vertical. Each named component rises by 1 per strip and stops at 255.
        for (int c = 3; c <= length; ++c) {
            // Not smooth: every block ends in a one-pixel gap of the background.
            const bool gap = !smooth_ && (c - 2) % blockLength_ == 0;
            // With blocks of 15, the gap strips fall at c = 17, 32, 47 and so on.
            const QColor colour = gap ? color_ : QColor(red, green, blue);
            if (vertical)
                p.fillRect(3, h - c - 1, std::max(w - 6, 0), 1, colour);
            else
                p.fillRect(c, 3, 1, std::max(h - 6, 0), colour);
            grow(red, growingComponents_ & kGrowRed);
            grow(green, growingComponents_ & kGrowGreen);
            grow(blue, growingComponents_ & kGrowBlue);
        }
    }

    if (showsPercent_) {
        const int fontHeight = FontPixelHeight();
        QFont f = font();
        f.setPixelSize(fontHeight);
        p.setFont(f);
        p.setPen(fontColor_);
        // The text is placed as if it were about two font heights wide. Its top is centred
        // vertically, and the ascent is added to reach the baseline.
        p.drawText(QPoint((w - 2 * fontHeight) / 2,
                          (h - fontHeight) / 2 + QFontMetrics(f, &image).ascent()),
                   QString::number(percent_) + "%");
    }
    return image;
}

void GradientProgressBar::paintEvent(QPaintEvent*) {
    // Drawn off-screen and copied in one piece.
    QPainter(this).drawImage(0, 0, Picture());
}

void GradientProgressBar::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A font change alters the percent text, so the bar repaints.
    if (event->type() == QEvent::FontChange)
        Changed();
}

}  // namespace pos
