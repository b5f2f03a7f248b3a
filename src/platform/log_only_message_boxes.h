#pragma once

#include "platform/message_boxes.h"

namespace pos {

// Message boxes for where nobody can see one (a station started without a
// screen): each box is only written to standard error, and nothing waits for
// an answer. An Ok box gives Ok; a question is answered No, the answer that
// does nothing.
class LogOnlyMessageBoxes : public MessageBoxes {
public:
    BoxAnswer Show(const Box& box) override;
};

}  // namespace pos
