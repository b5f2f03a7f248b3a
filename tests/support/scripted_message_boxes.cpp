/*
 * Every box is recorded and looked at first. Ok-only boxes get Ok without touching the queue, so
 * queued answers go only to real questions.
 */
#include "support/scripted_message_boxes.h"

namespace pos::test {

BoxAnswer ScriptedMessageBoxes::Show(const Box& box) {
    shown_.push_back(box);
    if (whileShown_)
        whileShown_(box);
    if (box.buttons == BoxButtons::Ok) {
        return BoxAnswer::Ok;
    }
    if (answers_.empty()) {
        ++unexpected_;
        return BoxAnswer::No;
    }
    BoxAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

}  // namespace pos::test
