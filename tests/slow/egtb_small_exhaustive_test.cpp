// Every legal position of every member of every family of tables (both sides to move, en-passant
// positions of kpkp included): indices below entries, the largest legal one entries - 1, indices
// shared only by board images, the colour flip, and each index equal to the family's rule. The
// families are the rows of egtb_families; the unit tests run the same check on a sample.
#include <gtest/gtest.h>

#include "tests/support/egtb_member_check.h"

namespace {

TEST(EGTBExhaustive, EveryMemberOfEveryFamily) { egtb_ref::ExpectSoundFamilies(false); }

}  // namespace
