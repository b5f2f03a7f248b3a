/*
 * Drives the real Qt message boxes of QtMessageBoxes from inside their own modal loops. Each test
 * first queues a zero-delay timer with WhenBoxShows, then calls Error, Ask or AskNoByDefault,
 * which blocks in the box's event loop until the timer fires, inspects the active modal widget and
 * clicks or keys an answer. The tests check the box's title, text format, icon, buttons, default
 * and escape buttons, and the answer returned. They also check that each box is written as a
 * single line to standard error, captured into a temporary file, while it is still up.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/ui/qt_message_boxes.h"
#include "support/stderr_to_file.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

// Once the modal box is up, hands it to act (which must close it).
void WhenBoxShows(std::function<void(QMessageBox*)> act) {
    // A zero-delay single shot fires only once an event loop runs, which here is the loop the
    // modal box starts, so the box is already up when act is called; WhenBoxShows must therefore
    // be called before the blocking call, not after.
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // If nothing modal is up, or it is not a QMessageBox, the failure is recorded and act
        // never runs.
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is showing";
            return;
        }
        act(box);
    });
}

TEST(QtMessageBoxes, EveryBoxIsOneLineOnStandardErrorBeforeItShows) {
    test::TempDir tmp;
    test::StderrToFile capture(tmp / "stderr");
    QtMessageBoxes boxes;
    // The expected lines show the format: caption, a colon and a space, then the text with each
    // line break (both \r\n and \n) turned into one space, ended by a newline.
    const std::string error = "错误: 连接数据库错误! 找不到 LXdata.mdb\n";
    const std::string question = "退出: 是否退出 此程序?\n";
    // Qt may write warnings of its own there too; the box lines are whole lines.
    std::string whileUp;
    WhenBoxShows([&](QMessageBox* box) {
        // Read while the box is still open, so finding the line here shows it was written before
        // the box came up, not after it closed.
        whileUp = capture.Written();
        box->button(QMessageBox::Ok)->click();
    });
    boxes.Error("错误", "连接数据库错误!\r\n找不到 LXdata.mdb");
    EXPECT_NE(whileUp.find(error), std::string::npos) << whileUp;

    WhenBoxShows([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
    EXPECT_FALSE(boxes.Ask("退出", "是否退出\n此程序?"));
    const std::string written = capture.Written();
    ASSERT_NE(written.find(question), std::string::npos) << written;
    // The error line must come before the question line, and a second search starting one byte
    // past the first hit must find no repeat of it.
    EXPECT_LT(written.find(error), written.find(question));
    EXPECT_EQ(written.find(error, written.find(error) + 1), std::string::npos) << "written twice";
}

TEST(QtMessageBoxes, AQuestionShowsYesAndNoAndEscapeMeansNo) {
    QtMessageBoxes boxes;
    WhenBoxShows([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QString("删除"));
        EXPECT_EQ(box->text(), QString("<b>删除</b>该记录吗?"));  // shown as typed, no markup
        // Plain text format is why the <b> tags above stay visible as typed.
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        // Escape answers with the escape button; Ask returning false below shows that button is
        // No.
        box->escapeButton()->click();
    });
    EXPECT_FALSE(boxes.Ask("删除", "<b>删除</b>该记录吗?"));

    WhenBoxShows([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(boxes.Ask("删除", "删除该记录吗?"));
}

// Enter takes the default button; Y and N answer by their mnemonics.
TEST(QtMessageBoxes, AQuestionThatDefaultsToNoTakesEnterAsNoAndStillTakesYAndN) {
    // Each case gives the default button the box should have, the key pressed and the answer that
    // key must produce; Key_Return and Key_Enter both trigger the default button.
    struct Case {
        const char* name;
        bool noByDefault;
        Qt::Key key;
        bool expected;
    };
    const Case cases[] = {
        {"Enter, default No", true, Qt::Key_Return, false},
        {"keypad Enter, default No", true, Qt::Key_Enter, false},
        {"Y, default No", true, Qt::Key_Y, true},
        {"N, default No", true, Qt::Key_N, false},
        {"Enter, default Yes", false, Qt::Key_Return, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QtMessageBoxes boxes;
        // c is captured by reference, which works because the timer fires inside the blocking call
        // below, while this iteration's c still exists.
        WhenBoxShows([&c](QMessageBox* box) {
            // defaultButton returns a QPushButton and button a QAbstractButton, hence the cast
            // before comparing the pointers.
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                      box->button(c.noByDefault ? QMessageBox::No : QMessageBox::Yes));
            QTest::keyClick(box, c.key);
        });
        const bool answer = c.noByDefault ? boxes.AskNoByDefault("退出", "是否退出此程序?")
                                          : boxes.Ask("退出", "是否退出此程序?");
        EXPECT_EQ(answer, c.expected);
    }
}

TEST(QtMessageBoxes, AnErrorShowsOneOkButtonAndTheErrorIcon) {
    QtMessageBoxes boxes;
    bool seen = false;
    WhenBoxShows([&](QMessageBox* box) {
        // seen shows the lambda ran inside Error, which happens only if a box actually came up and
        // blocked.
        seen = true;
        EXPECT_EQ(box->windowTitle(), QString("错误"));
        EXPECT_EQ(box->text(), QString("保存中出错！"));
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    boxes.Error("错误", "保存中出错！");
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace pos
