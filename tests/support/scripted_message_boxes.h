#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "platform/message_boxes.h"

namespace pos::test {

// Records every box and answers questions from a queue. A question with an empty
// queue is answered No and counted, so a test can assert that none slipped by.
class ScriptedMessageBoxes : public MessageBoxes {
public:
    BoxAnswer Show(const Box& box) override;

    void QueueAnswer(BoxAnswer answer) { answers_.push_back(answer); }

    // Runs while each box is up, to look at what is stored at that moment.
    void WhileShown(std::function<void(const Box&)> look) { whileShown_ = std::move(look); }

    const std::vector<Box>& Shown() const { return shown_; }
    int UnexpectedQuestions() const { return unexpected_; }
    // Queued answers no question has taken yet.
    std::size_t PendingAnswers() const { return answers_.size(); }

private:
    std::vector<Box> shown_;
    std::deque<BoxAnswer> answers_;
    int unexpected_ = 0;
    std::function<void(const Box&)> whileShown_;
};

}  // namespace pos::test
