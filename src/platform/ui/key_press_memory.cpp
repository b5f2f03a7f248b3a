/*
 * Records a key code on press and removes it on release, so each remembered press answers exactly
 * one release.
 */
#include "platform/ui/key_press_memory.h"

#include <QKeyEvent>

namespace pos {

void KeyPressMemory::Pressed(const QKeyEvent& key) {
    pressed_.insert(key.key());
}

bool KeyPressMemory::Released(const QKeyEvent& key) {
    if (key.isAutoRepeat())
        return false;
    return pressed_.erase(key.key()) > 0;
}

}  // namespace pos
