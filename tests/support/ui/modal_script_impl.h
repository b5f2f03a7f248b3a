/*
 * Finds a named child control of the given type under parent, recording a test failure when it is
 * missing.
 */
#pragma once

#include <gtest/gtest.h>

namespace pos::test {

template <typename T>
T* Child(QWidget* parent, const char* objectName) {
    T* child = parent != nullptr ? parent->findChild<T*>(objectName) : nullptr;
    EXPECT_NE(child, nullptr) << "no control named " << objectName;
    return child;
}

}  // namespace pos::test
