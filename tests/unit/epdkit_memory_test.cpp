// EPD Kit heap blocks and heap strings.
#include <gtest/gtest.h>

#include <cstring>

#include "epdkit/kit_memory.h"

namespace {

TEST(KitMemory, BlocksAndStrings) {
  char* one = static_cast<char*>(EPDMemoryGrab(0));
  one[0] = 'x';  // a block of one byte, usable (checked under the address sanitizer)
  EPDMemoryRelease(one);
  EPDMemoryRelease(nullptr);

  char* empty = EPDStringAppend(EPDStringGrab(""), "");
  EXPECT_STREQ(empty, "");
  EPDMemoryRelease(empty);

  char* text = EPDStringGrab("e4");
  text = EPDStringAppend(text, " e5");
  text = EPDAppendChar(text, ';');
  EXPECT_STREQ(text, "e4 e5;");
  EPDMemoryRelease(text);

  char* null_copy = EPDStringGrab(nullptr);
  EXPECT_STREQ(null_copy, "");
  EPDMemoryRelease(null_copy);
}

}  // namespace
