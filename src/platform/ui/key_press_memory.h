#pragma once

#include <set>

class QKeyEvent;

namespace pos {

// The keys pressed while a window had them. A window that acts when a key is
// let go acts only on a release whose press it saw: the release of the Enter
// that closed a message box, or of a key held down while the window opened,
// must not act a second time.
class KeyPressMemory {
public:
    // Every press the window sees; a held key's repeats are the same press.
    void Pressed(const QKeyEvent& key);
    // True, once, for the release of a press seen here; never for a repeat.
    bool Released(const QKeyEvent& key);

private:
    std::set<int> pressed_;
};

}  // namespace pos
