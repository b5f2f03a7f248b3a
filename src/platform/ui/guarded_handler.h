#pragma once

#include <exception>
#include <utility>

namespace pos {

// Shows a failure caught at the edge of one of our handlers in the standard
// error box, as StationApplication::notify would.
void ReportHandlerFailure(std::exception_ptr failure) noexcept;

// Runs an event or signal handler of ours. A failure ends the handler and is
// reported here, before it can unwind through Qt's frames: they are built
// without exception cleanup and would leak what they hold.
template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        ReportHandlerFailure(std::current_exception());
    }
}

// The same for a handler that says whether it took the event. A failed one
// took it: nothing else should act on a half-handled key.
template <class Handler>
bool RunGuardedFilter(Handler&& handler) noexcept {
    try {
        return std::forward<Handler>(handler)();
    } catch (...) {
        ReportHandlerFailure(std::current_exception());
        return true;
    }
}

// A signal-connectable handler without arguments that runs guarded.
template <class Handler>
auto Guarded(Handler handler) {
    return [handler = std::move(handler)]() mutable { RunGuarded(handler); };
}

}  // namespace pos
