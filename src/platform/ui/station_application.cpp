#include "platform/ui/station_application.h"

#include <exception>
#include <iostream>
#include <string>

#include "platform/ui/guarded_handler.h"

namespace pos {

StationApplication::StationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool StationApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportFailure(std::current_exception());
    }
    return false;
}

void StationApplication::ReportFailure(std::exception_ptr failure) noexcept {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        ReportFailureText(e.what());
    } catch (...) {
        ReportFailureText("未知错误");
    }
}

void StationApplication::ReportFailureText(std::string_view text) noexcept {
    if (boxes_ != nullptr) {
        try {
            boxes_->Error("错误", text);
            return;
        } catch (...) {
            // The box itself failed; an exception leaving notify() would end the
            // program, so fall back to stderr.
        }
    }
    std::cerr << "错误: " << text << std::endl;
}

void ReportHandlerFailure(std::exception_ptr failure) noexcept {
    if (auto* app = qobject_cast<StationApplication*>(QCoreApplication::instance())) {
        app->ReportFailure(failure);
        return;
    }
    // No station application (a tool or a test without one): stderr.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        std::cerr << "错误: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "错误: 未知错误" << std::endl;
    }
}

}  // namespace pos
