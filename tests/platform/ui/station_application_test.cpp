/*
 * Checks how StationApplication turns exceptions thrown from event handlers into error boxes.
 * ApplicationBoxes installs a scripted box double on the running application for one test and
 * removes it when destroyed, and ProcessUntil pumps the event loop with a one-second cap. The
 * tests throw from timers, from a key handler wrapped in RunGuarded and from a filter run by
 * RunGuardedFilter. Each failure must yield exactly one box with the caption and the exception's
 * message, and later events must still be handled; with no boxes installed the message goes to
 * standard error instead.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <stdexcept>

#include "platform/ui/guarded_handler.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"

namespace pos {
namespace {

// Routes the application's error boxes to a scripted double for one test.
class ApplicationBoxes {
public:
    // The static_cast takes qApp to be a StationApplication; nothing here checks its type.
    ApplicationBoxes() { App()->SetMessageBoxes(&boxes); }
    // Resetting to nullptr keeps the double from outliving the test; the standard error test
    // relies on no boxes being installed.
    ~ApplicationBoxes() { App()->SetMessageBoxes(nullptr); }
    static StationApplication* App() { return static_cast<StationApplication*>(qApp); }

    test::ScriptedMessageBoxes boxes;
};

// Lets queued events run until done() holds or a second passes.
template <typename Done>
void ProcessUntil(Done done) {
    QElapsedTimer timer;
    timer.start();
    // Stops as soon as done() holds, or after 1000 ms so a condition that never comes true cannot
    // hang the test; each call handles pending events for at most 10 ms, and callers check their
    // flags afterwards.
    while (!done() && timer.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// Handles its keys as the station's windows do: a failure is caught at the
// edge of the handler, before it reaches Qt.
class ThrowingWidget : public QWidget {
protected:
    void keyPressEvent(QKeyEvent* event) override {
        // RunGuarded catches what the lambda throws, so F5 ends only this call and is not counted
        // in keysHandled.
        RunGuarded([&] {
            if (event->key() == Qt::Key_F5) {
                throw std::runtime_error("无法打开打印机（/dev/lp0）：No such file or directory");
            }
            ++keysHandled;
        });
    }

public:
    // Counts the keys that went through the handler without throwing.
    int keysHandled = 0;
};

TEST(StationApplication, AnExceptionFromATimerBecomesOneErrorBox) {
    ApplicationBoxes a;
    bool laterRan = false;
    // The first timer throws; the second, queued behind it, runs only if the application goes on
    // dispatching events after the failure.
    QTimer::singleShot(0, [] { throw std::runtime_error("\"abc\" 不是有效的整数"); });
    QTimer::singleShot(0, [&] { laterRan = true; });
    ProcessUntil([&] { return laterRan; });

    EXPECT_TRUE(laterRan) << "the application stopped handling events";
    ASSERT_EQ(a.boxes.Shown().size(), 1u);
    const Box& box = a.boxes.Shown()[0];
    EXPECT_EQ(box.caption, "错误");
    EXPECT_EQ(box.text, "\"abc\" 不是有效的整数");
    EXPECT_EQ(box.icon, BoxIcon::Error);
    EXPECT_EQ(box.buttons, BoxButtons::Ok);
}

TEST(StationApplication, AnExceptionFromAKeyHandlerEndsOnlyThatHandler) {
    ApplicationBoxes a;
    ThrowingWidget widget;
    widget.show();

    // F5 goes through sendEvent, so it reaches keyPressEvent synchronously; keyClick then sends A,
    // which must still be handled.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QTest::keyClick(&widget, Qt::Key_A);

    ASSERT_EQ(a.boxes.Shown().size(), 1u);
    EXPECT_EQ(a.boxes.Shown()[0].caption, "错误");
    EXPECT_EQ(a.boxes.Shown()[0].text, "无法打开打印机（/dev/lp0）：No such file or directory");
    // One key handled: F5 threw before the increment, A went through.
    EXPECT_EQ(widget.keysHandled, 1) << "the next key was not handled";
}

TEST(StationApplication, AFailedKeyFilterTakesTheKeyAndReportsOnce) {
    ApplicationBoxes a;
    bool reached = false;
    // A filter that throws counts as having taken the key, so a half-handled key stops there
    // instead of going on to other handlers.
    const bool taken = RunGuardedFilter([&]() -> bool {
        reached = true;
        throw std::runtime_error("database or disk is full");
    });
    EXPECT_TRUE(reached);
    EXPECT_TRUE(taken) << "a half-handled key went on to other handlers";
    ASSERT_EQ(a.boxes.Shown().size(), 1u);
    EXPECT_EQ(a.boxes.Shown()[0].text, "database or disk is full");
    // A filter that returns normally passes its own value through and adds no box.
    EXPECT_FALSE(RunGuardedFilter([] { return false; }));
    EXPECT_EQ(a.boxes.Shown().size(), 1u);
}

TEST(StationApplication, AnythingElseThrownIsAnUnknownError) {
    ApplicationBoxes a;
    bool thrown = false;
    QTimer::singleShot(0, [&] {
        thrown = true;
        // Not a std::exception, so there is no message to show; the box text must then be the
        // generic unknown-error text.
        throw 42;
    });
    // Waits on the box rather than on thrown, since thrown is set before the throw and the box
    // comes later.
    ProcessUntil([&] { return !a.boxes.Shown().empty(); });
    EXPECT_TRUE(thrown);
    ASSERT_EQ(a.boxes.Shown().size(), 1u);
    EXPECT_EQ(a.boxes.Shown()[0].caption, "错误");
    EXPECT_EQ(a.boxes.Shown()[0].text, "未知错误");
}

TEST(StationApplication, WithoutMessageBoxesTheErrorGoesToStandardError) {
    ASSERT_NE(ApplicationBoxes::App(), nullptr);
    // No ApplicationBoxes here, so no boxes are installed and the message must appear in what
    // CaptureStderr collects.
    testing::internal::CaptureStderr();
    bool laterRan = false;
    QTimer::singleShot(0, [] { throw std::runtime_error("磁盘已满"); });
    QTimer::singleShot(0, [&] { laterRan = true; });
    ProcessUntil([&] { return laterRan; });
    std::string output = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(laterRan);
    EXPECT_NE(output.find("磁盘已满"), std::string::npos) << output;
}

}  // namespace
}  // namespace pos
