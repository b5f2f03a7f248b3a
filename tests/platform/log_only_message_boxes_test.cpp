/*
 * Checks that LogOnlyMessageBoxes writes each box to stderr as one line of caption, colon and
 * text, and answers at once: questions get no and an Ok box gets Ok.
 */
#include "platform/log_only_message_boxes.h"

#include <gtest/gtest.h>

#include "support/stderr_to_file.h"
#include "support/temp_dir.h"

namespace pos {
namespace {

TEST(LogOnlyMessageBoxes, WritesEachBoxAsALineAndAnswersWithoutWaiting) {
    test::TempDir tmp;
    test::StderrToFile capture(tmp / "stderr");
    LogOnlyMessageBoxes boxes;
    boxes.Error("错误", "在 /srv/till 没有收银站文件夹。\n请先运行：\n    pos-setup /srv/till");
    // A question nobody can see is a no: nothing is done on its behalf.
    EXPECT_FALSE(boxes.Ask("警告", "现在退出此程序吗？\r\n是(Y)/否(N)"));
    EXPECT_FALSE(boxes.AskNoByDefault("退出", "是否退出此程序?"));
    EXPECT_EQ(boxes.Show({"提示", "保存成功", BoxIcon::Information, BoxButtons::Ok}),
              BoxAnswer::Ok);
    // Each line break becomes one space, so the four-space indent after a break shows up as five
    // spaces.
    EXPECT_EQ(capture.Written(),
              "错误: 在 /srv/till 没有收银站文件夹。 请先运行：     pos-setup /srv/till\n"
              "警告: 现在退出此程序吗？ 是(Y)/否(N)\n"
              "退出: 是否退出此程序?\n"
              "提示: 保存成功\n");
}

}  // namespace
}  // namespace pos
