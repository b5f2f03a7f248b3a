/*
 * Tests the shared message-box helpers through ScriptedMessageBoxes, which answers questions from
 * a queue and records every box shown. Ask takes the next queued answer and is true only for Yes.
 * Inform and Error show an Ok box without taking an answer. A question with nothing queued counts
 * as no and is counted. BoxLogLine turns a box into a single log line.
 */
#include <gtest/gtest.h>

#include "platform/message_boxes.h"
#include "support/scripted_message_boxes.h"

namespace pos {
namespace {

TEST(MessageBoxes, OnlyYesAnswersAQuestion) {
    test::ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(BoxAnswer::Yes);
    boxes.QueueAnswer(BoxAnswer::No);
    boxes.QueueAnswer(BoxAnswer::Ok);  // not a Yes either
    EXPECT_TRUE(boxes.Ask("删除", "删除该记录吗?"));
    EXPECT_FALSE(boxes.Ask("删除", "删除该记录吗?"));
    EXPECT_FALSE(boxes.Ask("警告", "继续吗?", BoxIcon::Warning));
    // Zero, because each of the three questions found a queued answer.
    EXPECT_EQ(boxes.UnexpectedQuestions(), 0);

    ASSERT_EQ(boxes.Shown().size(), 3u);
    const Box& last = boxes.Shown().back();
    EXPECT_EQ(last.caption, "警告");
    EXPECT_EQ(last.text, "继续吗?");
    EXPECT_EQ(last.icon, BoxIcon::Warning);
    EXPECT_EQ(last.buttons, BoxButtons::YesNo);
    // Ask called without an icon shows the Question icon, as the first box here proves.
    EXPECT_EQ(boxes.Shown().front().icon, BoxIcon::Question);
}

TEST(MessageBoxes, InformAndErrorShowOneOkBoxWithTheirIcon) {
    test::ScriptedMessageBoxes boxes;
    boxes.QueueAnswer(BoxAnswer::Yes);
    boxes.Inform("成功", "保存成功");
    boxes.Error("错误", "保存中出错！");
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].icon, BoxIcon::Information);
    EXPECT_EQ(boxes.Shown()[0].buttons, BoxButtons::Ok);
    EXPECT_EQ(boxes.Shown()[1].caption, "错误");
    EXPECT_EQ(boxes.Shown()[1].text, "保存中出错！");
    EXPECT_EQ(boxes.Shown()[1].icon, BoxIcon::Error);
    EXPECT_EQ(boxes.PendingAnswers(), 1u) << "an Ok box must not take a queued answer";
}

TEST(MessageBoxes, AnUnscriptedQuestionIsANoAndIsCounted) {
    test::ScriptedMessageBoxes boxes;
    EXPECT_FALSE(boxes.Ask("退出", "退出系统吗?"));
    EXPECT_EQ(boxes.UnexpectedQuestions(), 1);
}

TEST(MessageBoxes, ALogLineIsCaptionAndTextOnOneLine) {
    const struct {
        const char* name;
        const char* caption;
        const char* text;
        const char* line;
    } cases[] = {
        {"one line", "错误", "保存中出错！", "错误: 保存中出错！"},
        {"CR LF is one space", "警告", "没有打印机!\r\n现在退出吗？",
         "警告: 没有打印机! 现在退出吗？"},
        {"LF", "错误", "连接数据库错误!\n原因", "错误: 连接数据库错误! 原因"},
        {"lone CR", "错误", "a\rb", "错误: a b"},
        {"each break counts", "错误", "a\n\nb\r\n\r\nc", "错误: a  b  c"},
        {"break at the end", "提示", "完成\r\n", "提示: 完成 "},
        {"LF CR is two breaks", "错误", "a\n\rb", "错误: a  b"},
        {"empty text", "错误", "", "错误: "},
    };
    // The cases show that a CR LF pair is one break and any other CR or LF is one break of its
    // own; each break becomes a single space, kept even at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BoxLogLine({c.caption, c.text, BoxIcon::Error, BoxButtons::Ok}), c.line);
    }
}

}  // namespace
}  // namespace pos
