/*
 * Draws the splash picture in code and runs the timed splash sequence. SplashArtwork paints a
 * gradient backdrop, light bands, a tilted receipt through PaintReceipt, the title and a dark
 * strip where the bar sits. The window shows that image in a label, with a GradientProgressBar
 * laid over the strip at kBarTop. RunSplash owns a SplashWindow for its whole run, steps the bar's
 * percent, and forces a paint after every change, so each frame appears even though the thread
 * blocks in sleep between them.
 */
#include "app/ui/splash_window.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QScreen>
#include <chrono>
#include <thread>

#include "app/startup_texts.h"
#include "app/ui/progress_bar.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

constexpr int kArtworkWidth = 453;
constexpr int kArtworkHeight = 293;
constexpr int kBarTop = 279;
constexpr int kBarHeight = 11;
constexpr int kSteps = 100;
constexpr int kStepMs = 20;
constexpr int kPauseMs = 1000;
const QColor kPaleGreen(150, 204, 129);

// A till receipt, seen slightly from above: paper with a torn lower edge,
// printed lines and a barcode.
void PaintReceipt(QPainter& p, QRectF paper) {
    // The outline runs clockwise: top edge, right edge, then a zigzag back to the left.
    // closeSubpath joins the last bottom-left point to the top-left corner.
    QPainterPath outline;
    outline.moveTo(paper.topLeft());
    outline.lineTo(paper.topRight());
    outline.lineTo(paper.right(), paper.bottom());
    const int teeth = 9;
    const qreal tooth = paper.width() / teeth;
    // Teeth are walked from right to left. Each adds a notch 7 px up at the tooth's middle and a
    // point back on the bottom edge. For the 124 px paper, each tooth is about 13.8 px wide.
    for (int i = teeth - 1; i >= 0; --i) {
        outline.lineTo(paper.left() + (i + 0.5) * tooth, paper.bottom() - 7);
        outline.lineTo(paper.left() + i * tooth, paper.bottom());
    }
    outline.closeSubpath();

    // save/restore keep the rotation, pen and brush from leaking into the caller's later drawing.
    p.save();
    // Rotating about the paper's centre, rather than the origin, keeps the receipt in place while
    // tilting it 6 degrees.
    p.translate(paper.center());
    p.rotate(-6);
    p.translate(-paper.center());
    p.setPen(Qt::NoPen);
    // The translucent copy, shifted by 5,6, is drawn first so the paper covers all but its offset
    // edge, which reads as a shadow.
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawPath(outline.translated(5, 6));
    p.setBrush(QColor(250, 250, 244));
    p.drawPath(outline);

    p.setBrush(QColor(120, 130, 140));
    // The printed content keeps a 12 px margin on each side, so usable is 100 px for the 124 px
    // paper.
    const qreal left = paper.left() + 12;
    const qreal usable = paper.width() - 24;
    const qreal lineWidths[] = {0.55, 0.8, 0.65, 0.9, 0.5, 0.75};
    qreal y = paper.top() + 16;
    // Each row has a left item of varying width and a right column at 82 % of the usable width.
    // Rows are 11 px apart, so y ends 82 px below the paper's top after the six rows.
    for (qreal share : lineWidths) {
        p.drawRect(QRectF(left, y, usable * share, 3));
        p.drawRect(QRectF(left + usable * 0.82, y, usable * 0.18, 3));
        y += 11;
    }
    p.setBrush(QColor(30, 40, 50));
    p.drawRect(QRectF(left, y + 2, usable, 2));

    // A barcode whose bars follow a fixed pattern of widths.
    const int bars[] = {2, 1, 1, 3, 1, 2, 2, 1, 3, 1, 1, 2, 1, 1, 3, 2, 1, 2, 1, 3, 1, 1, 2, 1};
    qreal x = left + 4;
    const qreal barTop = y + 14;
    bool ink = true;
    // Entries alternate between bar and gap, starting with a bar, at 1.6 px per unit. The 39 units
    // make 62.4 px, inside the 100 px usable width.
    for (int width : bars) {
        if (ink)
            p.drawRect(QRectF(x, barTop, width * 1.6, 30));
        x += width * 1.6;
        ink = !ink;
    }
    p.restore();
}

}  // namespace

QImage SplashArtwork() {
    // RGB32 has no alpha, but the gradient fill below covers every pixel before anything else is
    // drawn.
    QImage art(kArtworkWidth, kArtworkHeight, QImage::Format_RGB32);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 0, kArtworkHeight);
    sky.setColorAt(0.0, QColor(12, 42, 74));
    sky.setColorAt(0.7, QColor(24, 96, 120));
    sky.setColorAt(1.0, QColor(34, 122, 110));
    p.fillRect(art.rect(), sky);

    // Soft diagonal light bands across the background.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        QPainterPath band;
        // Each band is a parallelogram 40 px wide, 70 px apart from the next, slanting 150 px left
        // from top to bottom. Its alpha rises from 10 to 22 across the four bands.
        const qreal x0 = 150 + i * 70;
        band.moveTo(x0, 0);
        band.lineTo(x0 + 40, 0);
        band.lineTo(x0 - 110, kArtworkHeight);
        band.lineTo(x0 - 150, kArtworkHeight);
        band.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 10 + 4 * i));
        p.drawPath(band);
    }

    PaintReceipt(p, QRectF(38, 46, 124, 178));

    // The product name on the right, with an underline in the bar's green.
    p.setPen(Qt::white);
    p.setFont(SongFont(38, true));
    const QRectF title(180, 82, 260, 56);
    p.drawText(title, Qt::AlignLeft | Qt::AlignVCenter, kApplicationTitle);
    p.fillRect(QRectF(182, 146, 236, 3), kPaleGreen);
    p.setPen(QColor(200, 225, 235));
    p.setFont(SongFont(18));
    p.drawText(QRectF(182, 158, 260, 30), Qt::AlignLeft | Qt::AlignVCenter, "POS");

    // A darker strip under the picture, where the bar runs.
    p.fillRect(QRectF(0, kBarTop - 19, kArtworkWidth, kArtworkHeight - kBarTop + 19),
               QColor(8, 30, 52, 160));
    return art;
}

SplashWindow::SplashWindow(QWidget* parent) : QWidget(parent) {
    setObjectName("SplashWindow");
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint);
    setFixedSize(kWidth, kHeight);

    // The picture is shown unscaled from its top-left corner; the window clips it.
    artworkLabel = new QLabel(this);
    artworkLabel->setObjectName("artworkLabel");
    artworkLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    artworkLabel->setPixmap(QPixmap::fromImage(SplashArtwork()));
    artworkLabel->setGeometry(0, 0, kWidth, kHeight);

    // Created after the label, so as a later sibling it is stacked above the picture.
    progressBar = new GradientProgressBar(this);
    progressBar->setObjectName("progressBar");
    progressBar->setGeometry(0, kBarTop, kWidth, kBarHeight);
    progressBar->SetColor(kPaleGreen);
    progressBar->SetFrameColor(kPaleGreen);
    progressBar->SetStartColor({0, 60, 0});
    progressBar->SetGrowingComponents(kGrowGreen);
    progressBar->SetShowsPercent(false);
    QFont barFont = progressBar->font();
    // The font's pixel size matches the bar height, so the percent text, if turned on, fits the 11
    // px bar.
    barFont.setPixelSize(kBarHeight);
    progressBar->setFont(barFont);
    progressBar->SetFontColor(Qt::black);
}

void SplashWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Centred on the desktop.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void SleepMilliseconds(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void RunSplash(const std::function<void(int ms)>& sleep) {
    SplashWindow splash;
    // Paints now, before the pauses; input that arrives meanwhile waits in the
    // queue, as nothing is meant to react to it during the splash.
    auto paint = [&splash] {
        splash.repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    splash.show();
    paint();
    // The first paint shows the empty bar. The steps then go from 1 to 100, because the default
    // 0..100 range makes the position equal the percent.
    for (int p = 1; p <= kSteps; ++p) {
        splash.progressBar->SetPercent(p);
        paint();
        sleep(kStepMs);
    }
    sleep(kPauseMs);
    // Hiding the bar leaves the dark strip of the artwork visible during the final pause.
    splash.progressBar->setVisible(false);
    paint();
    sleep(kPauseMs);
    splash.close();
}

}  // namespace pos
