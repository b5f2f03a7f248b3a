#pragma once

#include <string>
#include <string_view>

namespace pos {

enum class BoxIcon { Error, Information, Question, Warning, None };
enum class BoxButtons { Ok, YesNo };
enum class BoxAnswer { Ok, Yes, No };

// One modal message box: caption, text (UTF-8), icon and buttons.
struct Box {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::Information;
    BoxButtons buttons = BoxButtons::Ok;
    // The answer Enter gives to a question.
    BoxAnswer defaultAnswer = BoxAnswer::Yes;
};

// The box as one line of a log: "caption: text", every line break in the text
// (CR LF, LF or CR) a space. UTF-8 as given.
std::string BoxLogLine(const Box& box);

// Writes BoxLogLine and a line end to standard error at once: a till started
// from the menu has no terminal, and this puts what the cashier saw into the
// session log.
void WriteBoxLogLine(const Box& box);

// The station's message boxes, passed to whoever needs to tell or ask the user,
// so tests can read what was shown and answer questions.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows the box modally and returns the button pressed.
    virtual BoxAnswer Show(const Box& box) = 0;

    // A Yes/No question; any answer but Yes is a no.
    bool Ask(std::string_view caption, std::string_view text, BoxIcon icon = BoxIcon::Question);
    // A question whose Enter means No: one stray Enter (a scanner reading
    // twice) must not do what cannot be undone, such as ending the station.
    bool AskNoByDefault(std::string_view caption, std::string_view text);
    void Inform(std::string_view caption, std::string_view text);
    void Error(std::string_view caption, std::string_view text);
};

}  // namespace pos
