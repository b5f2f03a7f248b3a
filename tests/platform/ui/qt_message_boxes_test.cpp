#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "platform/ui/qt_message_boxes.h"

namespace pos {
namespace {

// Once the modal box is up, hands it to act (which must close it).
void WhenBoxShows(std::function<void(QMessageBox*)> act) {
    QTimer::singleShot(0, [act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            ADD_FAILURE() << "no message box is showing";
            return;
        }
        act(box);
    });
}

TEST(QtMessageBoxes, AQuestionShowsYesAndNoAndEscapeMeansNo) {
    QtMessageBoxes boxes;
    WhenBoxShows([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), QString("删除"));
        EXPECT_EQ(box->text(), QString("<b>删除</b>该记录吗?"));  // shown as typed, no markup
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::Question);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
        box->escapeButton()->click();
    });
    EXPECT_FALSE(boxes.Ask("删除", "<b>删除</b>该记录吗?"));

    WhenBoxShows([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    EXPECT_TRUE(boxes.Ask("删除", "删除该记录吗?"));
}

TEST(QtMessageBoxes, AnErrorShowsOneOkButtonAndTheErrorIcon) {
    QtMessageBoxes boxes;
    bool seen = false;
    WhenBoxShows([&](QMessageBox* box) {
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
