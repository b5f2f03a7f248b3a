// Holding the keyboard and the pointer for a window, and lending them to the
// windows it opens, seen through Qt's grabbers and through real key and
// pointer events handed to windows the way the window system hands them.
#include <gtest/gtest.h>

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>
#include <ostream>

#include "platform/ui/keyboard_and_pointer_hold.h"
#include "support/ui/window_events.h"

namespace pos {
namespace {

// A window with a field and a button that count what reaches them.
struct CountingWindow {
    explicit CountingWindow(QWidget* parent = nullptr)
        : window(parent), field(new QLineEdit(&window)), button(new QPushButton("按钮", &window)) {
        window.resize(300, 200);
        button->move(0, 60);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    void Show() {
        window.show();
        field->setFocus();
    }
    void Type(const char* text) { test::TypeIntoWindow(&window, text); }
    void ClickButton() { test::ClickIntoWindow(button); }

    QDialog window;
    QLineEdit* field;
    QPushButton* button;
    int clicks = 0;
};

struct Grabbers {
    QWidget* keyboard;
    QWidget* pointer;
    bool operator==(const Grabbers&) const = default;
};

Grabbers QtGrabbers() {
    return {QWidget::keyboardGrabber(), QWidget::mouseGrabber()};
}

void PrintTo(const Grabbers& g, std::ostream* os) {
    *os << "keyboard " << g.keyboard << ", pointer " << g.pointer;
}

class KeyboardAndPointerHoldTest : public ::testing::Test {
protected:
    KeyboardAndPointerHoldTest() { owner.Show(); }

    CountingWindow owner;
    KeyboardAndPointerHold hold{&owner.window};
};

TEST_F(KeyboardAndPointerHoldTest, TheOwnerTakesEveryKeyAndClickFromEveryWindow) {
    CountingWindow other;
    other.Show();
    hold.Take();
    EXPECT_EQ(hold.Holder(), &owner.window);
    EXPECT_EQ(QtGrabbers(), (Grabbers{&owner.window, &owner.window}));

    // Keys and clicks meant for another window, and for the owner's own
    // field and button, all go to the owner window itself.
    other.Type("abc");
    other.ClickButton();
    owner.Type("abc");
    owner.ClickButton();
    EXPECT_EQ(other.field->text(), "");
    EXPECT_EQ(other.clicks, 0);
    EXPECT_EQ(owner.field->text(), "");
    EXPECT_EQ(owner.clicks, 0);

    hold.GiveBack();
    EXPECT_EQ(hold.Holder(), nullptr);
    EXPECT_EQ(QtGrabbers(), (Grabbers{nullptr, nullptr}));
    other.Type("abc");
    other.ClickButton();
    EXPECT_EQ(other.field->text(), "abc");
    EXPECT_EQ(other.clicks, 1);
}

// Lent, they go where Qt would send them without a hold: the borrower's
// fields and buttons work; windows the owner did not open get nothing.
TEST_F(KeyboardAndPointerHoldTest, AWindowTheOwnerOpenedBorrowsThemUntilItHides) {
    hold.Take();
    CountingWindow login(&owner.window);
    login.Show();
    CountingWindow box(&login.window);
    CountingWindow stranger;
    QLabel tip("提示", login.field, Qt::ToolTip);

    struct Step {
        const char* what;
        std::function<void()> act;
        QWidget* holder;
        Grabbers grabbers;
    };
    const Step steps[] = {
        {"the login opens", [] {}, &login.window, {nullptr, nullptr}},
        {"its box opens", [&] { box.Show(); }, &box.window, {nullptr, nullptr}},
        {"a window the owner did not open",
         [&] { stranger.Show(); },
         &box.window,
         {nullptr, nullptr}},
        {"a tooltip over the login", [&] { tip.show(); }, &box.window, {nullptr, nullptr}},
        {"the box closes", [&] { box.window.hide(); }, &login.window, {nullptr, nullptr}},
        {"the login closes",
         [&] { login.window.hide(); },
         &owner.window,
         {&owner.window, &owner.window}},
        {"the login opens again", [&] { login.Show(); }, &login.window, {nullptr, nullptr}},
        {"given back", [&] { hold.GiveBack(); }, nullptr, {nullptr, nullptr}},
        {"the box opens after", [&] { box.Show(); }, nullptr, {nullptr, nullptr}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(hold.Holder(), step.holder);
        EXPECT_EQ(QtGrabbers(), step.grabbers);
    }
}

TEST_F(KeyboardAndPointerHoldTest, ABorrowersFieldsAndButtonsWorkAsWithoutAHold) {
    hold.Take();
    CountingWindow login(&owner.window);
    login.Show();
    login.Type("1111");
    login.ClickButton();
    EXPECT_EQ(login.field->text(), "1111");
    EXPECT_EQ(login.clicks, 1);
    EXPECT_EQ(owner.field->text(), "");
}

TEST_F(KeyboardAndPointerHoldTest, ABorrowerDestroyedWhileShownLeavesThemWithTheOwner) {
    hold.Take();
    auto login = std::make_unique<CountingWindow>(&owner.window);
    login->Show();
    ASSERT_EQ(hold.Holder(), &login->window);
    login.reset();
    EXPECT_EQ(hold.Holder(), &owner.window);
    EXPECT_EQ(QtGrabbers(), (Grabbers{&owner.window, &owner.window}));
}

}  // namespace
}  // namespace pos
