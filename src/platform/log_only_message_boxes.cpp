/*
 * Logs each box to standard error and answers without waiting.
 */
#include "platform/log_only_message_boxes.h"

namespace pos {

BoxAnswer LogOnlyMessageBoxes::Show(const Box& box) {
    WriteBoxLogLine(box);
    return box.buttons == BoxButtons::YesNo ? BoxAnswer::No : BoxAnswer::Ok;
}

}  // namespace pos
