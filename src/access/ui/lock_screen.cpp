#include "access/ui/lock_screen.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>

#include "access/ui/login_window.h"
#include "common/gbk.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "platform/ui/guarded_handler.h"
#include "platform/ui/song_font.h"

namespace pos {
namespace {

const char* const kBanner = "恒远软件POS";
const QColor kBlue(0, 0, 255);
constexpr int kOuterInset = 10;
constexpr int kInnerInset = 13;
// Points are turned into pixels at the standard screen resolution, so the
// picture looks the same whatever the screen reports.
constexpr int kPixelsPerInch = 96;

int PixelHeight(int points) {
    return (points * kPixelsPerInch + 36) / 72;
}

QFont PictureFontAt(int points) {
    return SongFont(PixelHeight(points));
}

// The width the text takes in half-width cells: its length in GBK bytes.
int Cells(const QString& text) {
    return static_cast<int>(GbkLength(text.toStdString()));
}

}  // namespace

LockScreen::LockScreen(data::Connection& sales, MessageBoxes& boxes,
                       std::filesystem::path programDir, QWidget* cashierWindow)
    : QDialog(cashierWindow), sales_(sales), boxes_(boxes) {
    setObjectName("LockScreen");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setModal(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Over the whole cover, not only the picture: the pointer is nowhere to be seen.
    setCursor(Qt::BlankCursor);

    pictureLabel = new QLabel(this);
    pictureLabel->setObjectName("pictureLabel");
    pictureLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lockPhase_ = true;
    const std::string name =
        ReadSetting(IniFile(FindSettingsFile(programDir)), setup_key::kCompanyName);
    shopName_ = QString::fromUtf8(name.data(), static_cast<int>(name.size()));
    pictureTimer = new QTimer(this);
    pictureTimer->setObjectName("pictureTimer");
    pictureTimer->setInterval(kPictureIntervalMs);
    connect(pictureTimer, &QTimer::timeout, this, Guarded([this] { ShowOtherPicture(); }));
    pictureTimer->start();
    CoverAllScreens(cashierWindow);
}

void LockScreen::CoverAllScreens(QWidget* cashierWindow) {
    // The picture has the cashier window's size and place; the screen's without one.
    QRect picture(0, 0, 800, 600);
    if (cashierWindow != nullptr)
        picture = QRect(cashierWindow->mapToGlobal(QPoint(0, 0)), cashierWindow->size());
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        picture = screen->geometry();
    pictureWidth_ = picture.width();
    pictureHeight_ = picture.height();

    // The cover is every screen whole, panels included: a maximised window
    // would leave the panels and the other screens free to use.
    QRect cover;
    for (const QScreen* screen : QGuiApplication::screens())
        cover |= screen->geometry();
    if (cover.isEmpty())
        cover = picture;
    setGeometry(cover);
    pictureLabel->setGeometry(QRect(picture.topLeft() - cover.topLeft(), picture.size()));
}

LockScreen::~LockScreen() {
    GiveBackPointerAndKeys();
}

void LockScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    HidePointer();
    hold_.Take();
    DrawBanner();
}

void LockScreen::hideEvent(QHideEvent* event) {
    GiveBackPointerAndKeys();
    QDialog::hideEvent(event);
}

void LockScreen::HidePointer() {
    if (pointerHidden_)
        return;
    QGuiApplication::setOverrideCursor(Qt::BlankCursor);
    pointerHidden_ = true;
}

void LockScreen::GiveBackPointerAndKeys() {
    hold_.GiveBack();
    if (pointerHidden_) {
        QGuiApplication::restoreOverrideCursor();
        pointerHidden_ = false;
    }
}

void LockScreen::ShowOtherPicture() {
    // A grab asked for before the window system has mapped the window can fail
    // there; asking again on each tick makes sure it holds while locked.
    hold_.Renew();
    lockPhase_ = !lockPhase_;
    if (lockPhase_)
        DrawBanner();
    else
        DrawShopName();
}

void LockScreen::DrawBanner() {
    DrawPicture(kBanner, kFontPoints);
}

void LockScreen::DrawShopName() {
    // Smaller, one point at a time, until the name fits the picture's width.
    // The half-width-cell estimate decides first; the text as really measured
    // must fit too, since some faces draw Latin letters wider than half a cell.
    const int cells = Cells(shopName_);
    int points = kFontPoints;
    auto fits = [&](int p) {
        const int h = PixelHeight(p);
        return (cells + 1) * h / 2 <= pictureWidth_ &&
               QFontMetrics(PictureFontAt(p)).horizontalAdvance(shopName_) <= pictureWidth_;
    };
    while (points > 1 && !fits(points))
        --points;
    DrawPicture(shopName_, points);
}

void LockScreen::DrawPicture(const QString& text, int points) {
    const int w = pictureWidth_;
    const int h = pictureHeight_;
    bitmap_ = QImage(std::max(w, 1), std::max(h, 1), QImage::Format_RGB32);
    bitmap_.fill(Qt::black);
    QPainter p(&bitmap_);
    p.setPen(kBlue);
    p.setBrush(Qt::NoBrush);
    for (int inset : {kOuterInset, kInnerInset}) {
        // One pixel wide: columns inset and w - 1 - inset, rows likewise.
        if (w - 2 * inset >= 1 && h - 2 * inset >= 1)
            p.drawRect(inset, inset, w - 2 * inset - 1, h - 2 * inset - 1);
    }

    picturePoints_ = points;
    pictureFont_ = PictureFontAt(points);
    pictureText_ = text;
    const int fontHeight = PixelHeight(points);
    const int cells = Cells(text);
    int x = (w - cells * fontHeight / 2) / 2;
    // Centring counts cells; a face whose letters are wider than a cell must
    // still not push the end of the line out of the picture.
    const QFontMetrics metrics(pictureFont_, &bitmap_);
    const int advance = metrics.horizontalAdvance(text);
    if (advance <= w)
        x = std::clamp(x, 0, w - advance);
    const int y = (h - fontHeight) / 2;
    p.setFont(pictureFont_);
    p.drawText(x, y + metrics.ascent(), text);
    p.end();
    pictureLabel->setPixmap(QPixmap::fromImage(bitmap_));
}

void LockScreen::keyPressEvent(QKeyEvent* event) {
    RunGuarded([&] { KeyPressed(event); });
    // A login that failed on the way must not leave the keys free.
    if (!unlocked_ && isVisible())
        hold_.Take();
}

void LockScreen::KeyPressed(QKeyEvent* event) {
    event->accept();
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return;  // every other key, Esc included, is swallowed
    // The login window, and its message boxes, borrow the keyboard and the
    // pointer while they are open; the hold takes them back when they close.
    // The pointer stays hidden.
    int result = 0;
    bool tooManyFailures = false;
    {
        LoginWindow login(sales_, boxes_, this);
        login.setWindowFlag(Qt::WindowStaysOnTopHint);
        result = login.exec();
        tooManyFailures = login.FailedAttempts() >= LoginWindow::kFailuresAllowed;
    }
    if (result == LoginWindow::kResultYes) {
        Unlock(kResultYes);
        return;
    }
    if (tooManyFailures) {
        // The login window has asked the program to end; nothing may hold it.
        programMustEnd_ = true;
        Unlock(kResultNo);
        return;
    }
    // "退出(&X)" only leaves the login window: the station stays locked.
}

void LockScreen::Unlock(int result) {
    unlocked_ = true;
    pictureTimer->stop();
    GiveBackPointerAndKeys();
    done(result);
}

void LockScreen::done(int result) {
    if (!unlocked_)
        return;
    GiveBackPointerAndKeys();
    QDialog::done(result);
}

void LockScreen::closeEvent(QCloseEvent* event) {
    // Refused without a word until a login succeeded.
    if (!unlocked_) {
        event->ignore();
        return;
    }
    pictureTimer->stop();
    GiveBackPointerAndKeys();
    event->accept();
}

}  // namespace pos
