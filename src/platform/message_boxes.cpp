/*
 * Turns boxes into single log lines on standard error, and builds the convenience calls, each of
 * which fills a Box and hands it to the virtual Show.
 */
#include "platform/message_boxes.h"

#include <cstdio>

namespace pos {

std::string BoxLogLine(const Box& box) {
    std::string line = box.caption + ": ";
    const std::string& text = box.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For a CR followed by an LF, only the LF is kept, so "a\r\nb" becomes "a b" with one
        // space, not two.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;  // CR LF is one break
        line += text[i] == '\r' || text[i] == '\n' ? ' ' : text[i];
    }
    return line;
}

void WriteBoxLogLine(const Box& box) {
    const std::string line = BoxLogLine(box) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool MessageBoxes::Ask(std::string_view caption, std::string_view text, BoxIcon icon) {
    // Only an explicit Yes gives true; No, Ok or any other answer from Show gives false.
    return Show({std::string(caption), std::string(text), icon, BoxButtons::YesNo}) ==
           BoxAnswer::Yes;
}

bool MessageBoxes::AskNoByDefault(std::string_view caption, std::string_view text) {
    // Unlike Ask, the default answer is set to No and the icon is always Question.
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
