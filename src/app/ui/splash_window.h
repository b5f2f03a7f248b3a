#pragma once

#include <QWidget>
#include <functional>

class QImage;
class QLabel;

namespace pos {

class GradientProgressBar;

// The borderless splash shown before anything else at start-up: a picture with
// a thin progress bar along its bottom edge.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 448;
    static constexpr int kHeight = 290;

    explicit SplashWindow(QWidget* parent = nullptr);

    QLabel* artworkLabel;
    GradientProgressBar* progressBar;

protected:
    void showEvent(QShowEvent* event) override;
};

// The splash artwork, 453 × 293; the window shows its top-left 448 × 290.
QImage SplashArtwork();

// Blocks the calling thread for ms milliseconds.
void SleepMilliseconds(int ms);

// The whole splash: the bar fills in 100 steps of 20 ms, stays full for a
// second, disappears, and a second later the window closes. Holds the caller for
// about four seconds; the pauses go through sleep so tests need not wait.
void RunSplash(const std::function<void(int ms)>& sleep = SleepMilliseconds);

}  // namespace pos
