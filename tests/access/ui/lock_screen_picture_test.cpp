// The lock screen's picture: the banner and the shop name, drawn in blue
// frames on black, the name made smaller until it fits.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "access/ui/lock_screen_fixture.h"
#include "common/gbk.h"
#include "data/ini_file.h"
#include "data/station_settings.h"
#include "support/ui/modal_script.h"
#include "support/ui/station_window_fixture.h"

namespace pos {
namespace {

using test::LockScreenTest;
using test::LogIn;
using test::ModalScript;

// qRgb sets alpha to 255, which matches pixels read from images converted to Format_RGB32.
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kBlack = qRgb(0, 0, 0);
constexpr int kWidth = test::kLockWidth;
constexpr int kHeight = test::kLockHeight;

// True on the one-pixel outline of the rectangle inset by `inset` on each side. For w = 800 and
// inset 10, that is columns 10 and 789 within rows 10 to 589, and rows 10 and 589 within those
// columns.
bool OnFrame(int x, int y, int w, int h, int inset) {
    const bool inColumns = x >= inset && x <= w - 1 - inset;
    const bool inRows = y >= inset && y <= h - 1 - inset;
    return ((x == inset || x == w - 1 - inset) && inRows) ||
           ((y == inset || y == h - 1 - inset) && inColumns);
}

// The picture's two frames, at insets 10 and 13, with a two-pixel black gap (11 and 12) between
// them.
bool OnAFrame(int x, int y, int w, int h) {
    return OnFrame(x, y, w, h, 10) || OnFrame(x, y, w, h, 13);
}

// Where the text is: the box around every lit pixel that is not a frame pixel.
struct TextBox {
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    int pixels = 0;
};

// Every non-black pixel off the frames counts as text. With no such pixel, pixels stays 0 and the
// box keeps its INT_MAX/-1 starting values.
TextBox TextPixels(const QImage& image) {
    TextBox box;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == kBlack || OnAFrame(x, y, image.width(), image.height()))
                continue;
            ++box.pixels;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// For a picture with no text: every frame pixel must be blue, every other pixel black, and the
// blue count must match both outlines exactly.
void ExpectFramesOnly(const QImage& image) {
    int framePixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (OnAFrame(x, y, image.width(), image.height())) {
                ASSERT_EQ(image.pixel(x, y), kBlue) << x << "," << y;
                ++framePixels;
            } else {
                ASSERT_EQ(image.pixel(x, y), kBlack) << x << "," << y;
            }
        }
    }
    // Two one-pixel rectangles, 780 × 580 and 774 × 574.
    EXPECT_EQ(framePixels, (2 * (780 + 580) - 4) + (2 * (774 + 574) - 4));
}

// The first picture is the banner, and each ShowOtherPicture call switches to the other picture.
// The test calls it directly instead of waiting for the 2000 ms timer.
TEST_F(LockScreenTest, BannerFirstThenTheShopNameOnEveryOtherTick) {
    auto lock = MakeLock();
    EXPECT_EQ(lock->ShopName(), "恒远超市");
    EXPECT_EQ(lock->pictureTimer->interval(), 2000);
    EXPECT_TRUE(lock->pictureTimer->isActive());
    lock->show();

    struct Expected {
        const char* text;
        bool phase;
        int left;  // where centring in half-width cells puts the text
    };
    // h = 75 pixels at 56 points; y = (600 - 75) / 2 = 262.
    const Expected pictures[] = {
        {"恒远软件POS", true, (kWidth - 11 * 75 / 2) / 2},
        {"恒远超市", false, (kWidth - 8 * 75 / 2) / 2},
        {"恒远软件POS", true, (kWidth - 11 * 75 / 2) / 2},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        if (i > 0)
            lock->ShowOtherPicture();
        EXPECT_EQ(lock->PictureText(), pictures[i].text);
        EXPECT_EQ(lock->LockPhase(), pictures[i].phase);
        EXPECT_EQ(lock->PicturePoints(), 56);
        EXPECT_EQ(lock->PictureFont().pixelSize(), 75);
        const QImage image =
            lock->pictureLabel->pixmap().toImage().convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
        // Points on both frames: corners of the outer outline (10, 789/589) and the inner outline
        // (13, 786/586), plus two edge midpoints.
        for (QPoint corner : {QPoint(10, 10), QPoint(789, 589), QPoint(13, 13), QPoint(786, 586),
                              QPoint(400, 10), QPoint(13, 300)})
            EXPECT_EQ(image.pixel(corner), kBlue) << corner.x() << "," << corner.y();
        // Just outside the outer frame, in the two-pixel gap between the frames, just inside the
        // inner frame, and past the outer corner.
        for (QPoint gap :
             {QPoint(9, 9), QPoint(11, 11), QPoint(12, 12), QPoint(14, 14), QPoint(790, 590)})
            EXPECT_EQ(image.pixel(gap), kBlack) << gap.x() << "," << gap.y();
        // The glyphs lie in the text cell whose top-left corner is (left, 262),
        // give or take their side bearings.
        TextBox text = TextPixels(image);
        ASSERT_GT(text.pixels, 0);
        // Side bearings allow the first lit pixel to fall up to 4 pixels left or 6 pixels right of
        // the cell's edge.
        EXPECT_GE(text.left, pictures[i].left - 4);
        EXPECT_LE(text.left, pictures[i].left + 6);
        EXPECT_GE(text.top, 262);
        EXPECT_LE(text.bottom, 262 + QFontMetrics(lock->PictureFont()).height());
    }
}

// The name is read once, when the lock is constructed; a later change to the settings file does
// not reach a lock that already exists.
TEST_F(LockScreenTest, TheNameIsReadWhenTheLockScreenIsCreated) {
    SetShopName("旧店名");
    auto first = MakeLock();
    SetShopName("新店名");
    EXPECT_EQ(first->ShopName(), "旧店名");
    EXPECT_EQ(MakeLock()->ShopName(), "新店名");
}

class LongShopName : public LockScreenTest, public ::testing::WithParamInterface<std::string> {};

// A 60-byte GBK name does not fit at 56 points, so the name picture must use fewer points, and
// both the cell estimate and the font's real advance must fit within 800 pixels.
TEST_P(LongShopName, IsDrawnSmallerAndNeverWiderThanTheWindow) {
    const QString name = QString::fromStdString(GetParam());
    SetShopName(GetParam());
    auto lock = MakeLock();
    lock->show();
    lock->ShowOtherPicture();
    ASSERT_EQ(lock->PictureText(), name);
    const int cells = static_cast<int>(GbkLength(GetParam()));
    ASSERT_EQ(cells, 60);
    const int points = lock->PicturePoints();
    const int h = lock->PictureFont().pixelSize();
    EXPECT_LT(points, 56);
    // The estimate counts one cell more than the name. At 56 points it would be 61 × 75 / 2 =
    // 2287, far over 800.
    EXPECT_LE((cells + 1) * h / 2, kWidth);
    const int advance = QFontMetrics(lock->PictureFont()).horizontalAdvance(name);
    EXPECT_LE(advance, kWidth);
    // Lowered one point at a time: a point more would not fit.
    QFont larger = lock->PictureFont();
    // Rounded to the nearest pixel: 40 points gives (3840 + 36) / 72 = 53 pixels.
    larger.setPixelSize(((points + 1) * 96 + 36) / 72);  // points at 96 pixels an inch
    EXPECT_TRUE((cells + 1) * larger.pixelSize() / 2 > kWidth ||
                QFontMetrics(larger).horizontalAdvance(name) > kWidth);
    // The whole line is in the picture, not cut at its right edge.
    TextBox text = TextPixels(lock->Bitmap());
    EXPECT_GE(text.left, 0);
    EXPECT_LT(text.right, kWidth);
    // The lit width may fall short of the advance because of side bearings, but by less than one
    // text height.
    EXPECT_GE(text.right - text.left + 1, advance - h);

    // The banner is back at 56 points; the next name picture starts from 56 again.
    lock->ShowOtherPicture();
    EXPECT_EQ(lock->PicturePoints(), 56);
    lock->ShowOtherPicture();
    EXPECT_EQ(lock->PicturePoints(), points);
}

INSTANTIATE_TEST_SUITE_P(SixtyBytes, LongShopName,
                         ::testing::Values(
                             // 30 Chinese characters, two cells each.
                             "恒远超市连锁有限公司人民路第一百八十八号分店生鲜食品百货综合",
                             // Latin letters are drawn wider than half a cell by many faces.
                             std::string(60, 'W'),
                             "Hengyuan Supermarket 恒远超市 No.188 People's Road 人民路店!"));

// prepare alters the station folder before the lock is made; drawsText says whether the name
// picture must contain any text.
struct OddName {
    const char* name;
    std::function<void(const std::filesystem::path& dir)> prepare;
    bool drawsText;
};

class OddShopName : public LockScreenTest, public ::testing::WithParamInterface<OddName> {};

// For each odd setting, the lock must still draw both pictures and unlock. The script acts first
// in the lock, then in the login window that Return opens.
TEST_P(OddShopName, StillDrawsAndUnlocks) {
    GetParam().prepare(folder.Dir());
    auto lock = MakeLock();
    ModalScript script;
    script
        .Then("LockScreen",
              [&](QWidget* w) {
                  lock->ShowOtherPicture();  // the name picture
                  if (GetParam().drawsText) {
                      EXPECT_GT(TextPixels(lock->Bitmap()).pixels, 0);
                  } else {
                      ExpectFramesOnly(lock->Bitmap());
                  }
                  lock->ShowOtherPicture();  // the banner again
                  EXPECT_GT(TextPixels(lock->Bitmap()).pixels, 0);
                  QTest::keyClick(w, Qt::Key_Return);
              })
        .Then("LoginWindow", LogIn("收银员", "1111"));
    EXPECT_EQ(lock->exec(), LockScreen::kResultYes);
    // After unlocking, no override cursor is left in place.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

void WriteName(const std::filesystem::path& dir, const std::string& name) {
    IniFile(FindSettingsFile(dir)).WriteString("Companyinfo", "Name", name);
}

// An empty name, a missing Name key or a missing settings file draws only the frames; a name with
// characters outside GBK still draws text.
INSTANTIATE_TEST_SUITE_P(
    Cases, OddShopName,
    ::testing::Values(
        OddName{"Empty", [](const auto& dir) { WriteName(dir, ""); }, false},
        OddName{"NoNameKey",
                [](const auto& dir) {
                    // The file is created anew with a Companyinfo section that has no Name key.
                    std::filesystem::remove(FindSettingsFile(dir));
                    IniFile(FindSettingsFile(dir)).WriteString("Companyinfo", "Address", "x");
                },
                false},
        OddName{"NoSettingsFile",
                [](const auto& dir) { std::filesystem::remove(FindSettingsFile(dir)); }, false},
        OddName{"NotInGbk", [](const auto& dir) { WriteName(dir, "超市😀ğ"); }, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pos
