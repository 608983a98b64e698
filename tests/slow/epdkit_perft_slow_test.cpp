// The EPD Kit's enumeration against published perft counts at full depth.
#include <gtest/gtest.h>

#include "tests/support/epdkit_setup.h"
#include "tests/support/published_perft.h"

namespace {

uint64_t KitLeaves(const char* epd, int depth) {
  kit_support::FreshKit();
  // A fatal assertion cannot be used in a function that returns a value, so a refused position is
  // reported and the enumeration still runs.
  EXPECT_TRUE(kit_support::SetKit(epd)) << epd;
  return EPDEnumerate(static_cast<int16_t>(depth));
}

TEST(KitEnumerateSlow, PublishedCounts) {
  for (const auto& c : testing_support::kPublishedPerft)
    EXPECT_EQ(KitLeaves(c.fen, c.depth), c.leaves) << c.fen;
  // Depth is in plies and leaves counts the move sequences of exactly that length, such as
  // 119060324 for six plies from the opening position.
  const struct {
    const char* epd;
    int depth;
    uint64_t leaves;
  } deeper[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6, 119060324},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5, 193690690},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 6, 11030083},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 5, 15833292},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 4, 2103487},
  };
  for (const auto& c : deeper) EXPECT_EQ(KitLeaves(c.epd, c.depth), c.leaves) << c.epd;
}

}  // namespace
