/*
 * Checks that `CompleteOpenFlags` adds the bits implied by the given ones: 0x00 becomes 0x01, 0x10
 * gains 0x03, 0x20 also pulls in 0x10 to give 0x33, and bits 0x01 to 0x03 already set pass through
 * unchanged.
 */
#include "Common/Storage/FileOpenFlags.h"

#include <gtest/gtest.h>

namespace Zobrel {
namespace {

TEST(FileOpenFlagsTest, CompletionAddsWhatCreatingImplies)
{
    struct Case {
        int given, completed;
    };
    for (Case c : { Case { 0x00, 0x01 }, Case { 0x04, 0x05 }, Case { 0x01, 0x01 }, Case { 0x02, 0x02 },
             Case { 0x03, 0x03 }, Case { 0x10, 0x13 }, Case { 0x20, 0x33 }, Case { 0x22, 0x33 }, Case { 0x40, 0x53 },
             Case { 0x60, 0x73 }, Case { 0x62, 0x73 } })
        EXPECT_EQ(CompleteOpenFlags(c.given), c.completed) << std::hex << c.given;
}

} // namespace
} // namespace Zobrel
