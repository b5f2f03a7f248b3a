#pragma once

#include <exception>
#include <string_view>

#include <QApplication>

#include "platform/message_boxes.h"

namespace pos {

// The application object. An exception that escapes an event handler ends that
// handler only: its text is shown in an error box (caption "错误") and the
// station goes on with the next event.
class StationApplication : public QApplication {
    Q_OBJECT

public:
    StationApplication(int& argc, char** argv);

    // Where the error boxes go; without one they are written to stderr.
    // The boxes must outlive the application or be reset to nullptr.
    void SetMessageBoxes(MessageBoxes* boxes) { boxes_ = boxes; }

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the failure's text in the error box (or on stderr); never throws.
    void ReportFailure(std::exception_ptr failure) noexcept;

private:
    void ReportFailureText(std::string_view text) noexcept;

    MessageBoxes* boxes_ = nullptr;
};

}  // namespace pos
