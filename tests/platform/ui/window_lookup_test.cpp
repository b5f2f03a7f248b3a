/*
 * Checks that FindTopLevelWindowByTitle returns the shown top-level window whose title matches
 * exactly, skipping hidden windows and partial titles.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>

#include "platform/ui/window_lookup.h"

namespace pos {
namespace {

TEST(WindowLookup, FindsTheVisibleWindowWithThatTitle) {
    QWidget hidden;
    hidden.setWindowTitle("恒远税控POS");
    QWidget shown;
    shown.setWindowTitle("恒远税控POS");
    shown.show();
    QWidget other;
    other.setWindowTitle("登陆");
    other.show();

    EXPECT_EQ(FindTopLevelWindowByTitle("恒远税控POS"), &shown);
    EXPECT_EQ(FindTopLevelWindowByTitle("登陆"), &other);
    // A prefix of a shown window's title is no match.
    EXPECT_EQ(FindTopLevelWindowByTitle("恒远税控"), nullptr);
    shown.hide();
    EXPECT_EQ(FindTopLevelWindowByTitle("恒远税控POS"), nullptr);
}

}  // namespace
}  // namespace pos
