#include "platform/message_boxes.h"

namespace pos {

bool MessageBoxes::Ask(std::string_view caption, std::string_view text, BoxIcon icon) {
    return Show({std::string(caption), std::string(text), icon, BoxButtons::YesNo}) ==
           BoxAnswer::Yes;
}

bool MessageBoxes::AskNoByDefault(std::string_view caption, std::string_view text) {
    return Show({std::string(caption), std::string(text), BoxIcon::Question, BoxButtons::YesNo,
                 BoxAnswer::No}) == BoxAnswer::Yes;
}

void MessageBoxes::Inform(std::string_view caption, std::string_view text) {
    Show({std::string(caption), std::string(text), BoxIcon::Information, BoxButtons::Ok});
}

void MessageBoxes::Error(std::string_view caption, std::string_view text) {
    Show({std::string(caption), std::string(text), BoxIcon::Error, BoxButtons::Ok});
}

}  // namespace pos
