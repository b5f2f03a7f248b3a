#pragma once

#include "platform/message_boxes.h"

namespace pos {

// Message boxes as the desktop shows them, over the active window. Each box is
// also written to standard error as one line (BoxLogLine) before it shows.
class QtMessageBoxes : public MessageBoxes {
public:
    BoxAnswer Show(const Box& box) override;
};

}  // namespace pos
