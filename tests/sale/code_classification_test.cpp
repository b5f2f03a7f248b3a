/*
 * Checks how ClassifyCode sorts what the cashier types: the drawer and station commands, short
 * numbers as quantities, an exponent form that is ignored, scale labels, and everything else, the
 * empty entry included, as goods.
 */
#include "sale/code_classification.h"

#include <gtest/gtest.h>

namespace pos {
namespace {

TEST(CodeClassification, CommandsShortNumbersLabelsAndCodes) {
    EXPECT_EQ(ClassifyCode("888").kind, CodeKind::OpenDrawer);
    EXPECT_EQ(ClassifyCode("0").kind, CodeKind::CloseStation);
    EXPECT_EQ(ClassifyCode("3").kind, CodeKind::Quantity);
    EXPECT_EQ(ClassifyCode("3").quantity, "3");
    // The quantity comes back normalised, so 2.50 yields 2.5.
    EXPECT_EQ(ClassifyCode("2.50").quantity, "2.5");
    EXPECT_EQ(ClassifyCode("1e5").kind, CodeKind::IgnoredQuantity);
    EXPECT_EQ(ClassifyCode("1000").kind, CodeKind::Goods);  // four bytes: a code
    EXPECT_EQ(ClassifyCode("1000.").kind, CodeKind::Quantity);
    EXPECT_EQ(ClassifyCode("一").kind, CodeKind::Goods);  // two bytes, but not a number
    EXPECT_EQ(ClassifyCode("9912345012345").kind, CodeKind::ScaleLabel);
    EXPECT_EQ(ClassifyCode("6901000000001").kind, CodeKind::Goods);
    EXPECT_EQ(ClassifyCode("").kind, CodeKind::Goods);
}

}  // namespace
}  // namespace pos
