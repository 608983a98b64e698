// The index check of every family of tables in its slow form: every legal position of the
// three- and four-man members (both sides to move, en-passant positions of kpkp included), with
// the largest index entries - 1, and larger families on the sample their row of egtb_families
// gives; the unit tests run the same check on a smaller sample.
#include <gtest/gtest.h>

#include "tests/support/egtb_member_check.h"

namespace {

TEST(EGTBExhaustive, EveryMemberOfEveryFamily) { egtb_ref::ExpectSoundFamilies(egtb_ref::CheckForm::kSlow); }

}  // namespace
