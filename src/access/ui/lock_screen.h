#pragma once

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QString>
#include <filesystem>

#include "platform/ui/keyboard_and_pointer_hold.h"

class QLabel;
class QTimer;

namespace pos {

class MessageBoxes;
namespace data {
class Connection;
}

// The lock screen: a black, borderless, always-on-top cover over every screen,
// with a picture over the cashier window that alternates every two seconds
// between a banner and the shop's name. Only Enter does anything: it opens a
// login window, and any successful login unlocks (the showing returns 6).
// While locked the pointer is hidden and the keyboard and the pointer are held,
// lent only to the unlock login window and its boxes; all of it is given back
// on every way out.
class LockScreen : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultNo = 7;
    static constexpr int kPictureIntervalMs = 2000;
    static constexpr int kFontPoints = 56;

    // The shop name is read from setup.ini in programDir now, not later.
    LockScreen(data::Connection& sales, MessageBoxes& boxes, std::filesystem::path programDir,
               QWidget* cashierWindow);
    ~LockScreen() override;

    // The fifth failure in an unlock login: the window has closed (not with 6)
    // and the program is to end.
    bool ProgramMustEnd() const { return programMustEnd_; }
    bool Unlocked() const { return unlocked_; }
    bool LockPhase() const { return lockPhase_; }
    const QString& ShopName() const { return shopName_; }
    // Who has the keyboard and the pointer now: this window, a window it
    // opened, or nobody once it has let go.
    QWidget* InputHolder() { return hold_.Holder(); }

    // The picture shown now: its bitmap, its line of text and the font drawn in.
    const QImage& Bitmap() const { return bitmap_; }
    const QString& PictureText() const { return pictureText_; }
    const QFont& PictureFont() const { return pictureFont_; }
    int PicturePoints() const { return picturePoints_; }

    // The two-second tick: the other picture. Public so it can be stepped
    // without waiting for the timer.
    void ShowOtherPicture();

    QLabel* pictureLabel;
    QTimer* pictureTimer;

public slots:
    // Refused while locked, whoever asks.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void KeyPressed(QKeyEvent* event);
    void Unlock(int result);
    void DrawBanner();
    void DrawShopName();
    void DrawPicture(const QString& text, int points);
    void CoverAllScreens(QWidget* cashierWindow);
    void HidePointer();
    void GiveBackPointerAndKeys();

    data::Connection& sales_;
    MessageBoxes& boxes_;
    QString shopName_;
    int pictureWidth_ = 0;
    int pictureHeight_ = 0;
    bool lockPhase_ = true;
    bool unlocked_ = false;
    bool programMustEnd_ = false;
    bool pointerHidden_ = false;
    KeyboardAndPointerHold hold_{this};
    QImage bitmap_;
    QString pictureText_;
    QFont pictureFont_;
    int picturePoints_ = 0;
};

}  // namespace pos
