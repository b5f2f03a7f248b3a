// The splash window and its timed run, with the pauses recorded instead of slept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <set>
#include <vector>

#include "app/ui/progress_bar.h"
#include "app/ui/splash_window.h"

namespace pos {
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

SplashWindow* OpenSplash() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->objectName() == "SplashWindow" && w->isVisible())
            return static_cast<SplashWindow*>(w);
    }
    return nullptr;
}

TEST(SplashWindowTest, PictureAndBarAreLaidOutAsDesigned) {
    SplashWindow splash;
    EXPECT_EQ(splash.size(), QSize(448, 290));
    EXPECT_TRUE(splash.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(splash.progressBar->geometry(), QRect(0, 279, 448, 11));
    EXPECT_EQ(splash.progressBar->Color(), QColor(150, 204, 129));
    EXPECT_EQ(splash.progressBar->FrameColor(), QColor(150, 204, 129));
    EXPECT_FALSE(splash.progressBar->ShowsPercent());
    EXPECT_EQ(splash.progressBar->font().pixelSize(), 11);
    EXPECT_EQ(splash.artworkLabel->pos(), QPoint(0, 0));
    EXPECT_EQ(splash.artworkLabel->width(), 448);

    // A real picture, larger than the window and shown unscaled.
    QImage art = splash.artworkLabel->pixmap().toImage();
    EXPECT_EQ(art.size(), QSize(453, 293));
    std::set<QRgb> colours;
    for (int y = 0; y < art.height(); y += 3) {
        for (int x = 0; x < art.width(); x += 3)
            colours.insert(art.pixel(x, y));
    }
    EXPECT_GT(colours.size(), 100u);
}

TEST(SplashWindowTest, RunFillsTheBarThenHidesItThenCloses) {
    struct Pause {
        int ms;
        int percent;
        bool barVisible;
        bool windowVisible;
        int barPaints;
        QRgb atBar;  // the window's pixel at (100, 284), where the bar runs
    };
    std::vector<Pause> pauses;
    QPointer<SplashWindow> window;
    PaintCounter counter;
    QPoint centre;

    RunSplash([&](int ms) {
        if (!window) {
            window = OpenSplash();
            ASSERT_NE(window, nullptr) << "the splash is not on the screen";
            window->progressBar->installEventFilter(&counter);
            centre = window->geometry().center();
        }
        pauses.push_back({ms, window->progressBar->Percent(), window->progressBar->isVisible(),
                          window->isVisible(), counter.paints,
                          window->grab().toImage().pixel(100, 284)});
    });

    EXPECT_TRUE(window.isNull()) << "the splash was not closed and freed";
    EXPECT_TRUE(OpenSplash() == nullptr);
    EXPECT_LE((centre - QApplication::primaryScreen()->geometry().center()).manhattanLength(), 2);

    ASSERT_EQ(pauses.size(), 102u);
    for (int i = 0; i < 100; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pauses[i].ms, 20);
        EXPECT_EQ(pauses[i].percent, i + 1);
        EXPECT_TRUE(pauses[i].barVisible);
        EXPECT_TRUE(pauses[i].windowVisible);
        // Each step is on the screen before its pause.
        if (i > 0) {
            EXPECT_GT(pauses[i].barPaints, pauses[i - 1].barPaints);
        }
    }
    // The window shows the bar as it is: the line at x = 100 (the 98th) is first
    // drawn at 23 per cent, when b = 444 × 23 / 100 = 102; at 22 per cent b = 97.
    EXPECT_EQ(pauses[21].atBar, qRgb(150, 204, 129));
    EXPECT_EQ(pauses[22].atBar, qRgb(0, 60 + 97, 0));

    EXPECT_EQ(pauses[100].ms, 1000);
    EXPECT_EQ(pauses[100].percent, 100);
    EXPECT_TRUE(pauses[100].barVisible);
    EXPECT_EQ(pauses[100].atBar, qRgb(0, 60 + 97, 0));

    EXPECT_EQ(pauses[101].ms, 1000);
    EXPECT_FALSE(pauses[101].barVisible);
    EXPECT_TRUE(pauses[101].windowVisible);
    // The picture shows where the bar was.
    EXPECT_NE(pauses[101].atBar, qRgb(150, 204, 129));
    EXPECT_NE(pauses[101].atBar, qRgb(0, 157, 0));
}

}  // namespace
}  // namespace pos
