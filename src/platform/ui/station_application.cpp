#include "platform/ui/station_application.h"

#include <exception>
#include <iostream>
#include <string>

namespace pos {

StationApplication::StationApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool StationApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        ReportFailure(e.what());
    } catch (...) {
        ReportFailure("未知错误");
    }
    return false;
}

void StationApplication::ReportFailure(std::string_view text) {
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

}  // namespace pos
