// Whole trees of chosen positions walked move by move beside an independent reference mover:
// at every node the legal moves agree, the combined generators emit each move once, and at
// every in-check node the evasion generator gives exactly the legal moves.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/published_perft.h"
#include "tests/support/reference_mover.h"

using testing_support::SetFen;

namespace {

struct Walk {
  uint64_t leaves = 0;
  uint64_t check_nodes = 0;
};

std::vector<reference::Move> AsReference(const std::vector<packed_move>& moves) {
  std::vector<reference::Move> out;
  for (packed_move m : moves) out.push_back({MoveFrom(m), MoveTo(m), MovePromote(m)});
  return out;
}

bool SameSet(std::vector<reference::Move> a, std::vector<reference::Move> b) {
  auto less = [](const reference::Move& x, const reference::Move& y) {
    return std::tie(x.from, x.to, x.promote) < std::tie(y.from, y.to, y.promote);
  };
  std::sort(a.begin(), a.end(), less);
  std::sort(b.begin(), b.end(), less);
  return a == b;
}

void WalkTree(search_block* tree, const reference::Position& ref, int ply, int depth, int wtm,
              Walk* walk, const std::string& path) {
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, ply, wtm, list);
  end = GenerateQuietMoves(tree, ply, wtm, end);
  std::vector<packed_move> pseudo(list, end), legal;
  std::vector<packed_move> sorted = pseudo;
  std::sort(sorted.begin(), sorted.end());
  ASSERT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end()) << path;
  for (packed_move m : pseudo) {
    MakeMove(tree, ply, m, wtm);
    if (!InCheck(tree, wtm)) legal.push_back(m);
    UnmakeMove(tree, ply, m, wtm);
  }
  const std::vector<reference::Move> expect = reference::LegalMoves(ref);
  ASSERT_TRUE(SameSet(AsReference(legal), expect)) << path;
  if (InCheck(tree, wtm)) {
    walk->check_nodes++;
    packed_move evasions[kMaxMovesPerPosition];
    packed_move* evasion_end = GenerateEvasions(tree, ply, wtm, evasions);
    ASSERT_TRUE(SameSet(AsReference(std::vector<packed_move>(evasions, evasion_end)), expect)) << path;
  }
  if (depth == 1) {
    walk->leaves += legal.size();
    return;
  }
  for (packed_move m : legal) {
    MakeMove(tree, ply, m, wtm);
    WalkTree(tree, reference::Play(ref, {MoveFrom(m), MoveTo(m), MovePromote(m)}), ply + 1,
             depth - 1, wtm ^ 1, walk, path + " " + std::to_string(MoveFrom(m)) + "-" + std::to_string(MoveTo(m)));
    UnmakeMove(tree, ply, m, wtm);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(ReferenceTree, TrickyPositionsAgreeAtEveryNode) {
  const struct {
    const char* fen;
    int depth;
  } cases[] = {
      // en passant pinned along the rank and along a diagonal, and en passant out of check
      {"8/8/8/KPp4r/8/8/8/4k3 w - c6", 6},
      {"8/8/3k4/8/2pP4/8/B7/7K b - d3", 5},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 5},
      {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3", 6},
      // promotions with capture, both sides
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 5},
      {"r3k2r/1P4P1/8/8/8/8/1p4p1/R3K2R w KQkq -", 4},
      // castling through and out of attacked squares, rights lost by captures on the corners
      {"r3k2r/8/8/8/3b4/8/8/R3K2R w KQkq -", 4},
      {"r3k2r/8/8/8/8/8/6n1/R3K2R w KQkq -", 4},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 3},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 3},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 3},
  };
  for (const auto& c : cases) {
    search_block* tree = SetFen(c.fen);
    reference::Position ref;
    ASSERT_TRUE(reference::FromFen(c.fen, &ref));
    Walk walk;
    WalkTree(tree, ref, 1, c.depth, side_to_move, &walk, c.fen);
    ASSERT_FALSE(HasFatalFailure()) << c.fen;
    EXPECT_EQ(walk.leaves, reference::Perft(ref, c.depth)) << c.fen;

    tree = SetFen(c.fen);
    tree->move_bounds[1] = tree->move_buffer;
    perft_total = 0;
    CountPerft(tree, 1, c.depth, side_to_move);
    EXPECT_EQ(perft_total, walk.leaves) << c.fen;
    EXPECT_GT(walk.check_nodes, 0u) << c.fen;
  }
}

}  // namespace

namespace {

struct EvasionWalk {
  uint64_t leaves = 0;
  uint64_t check_nodes = 0;
  uint64_t mismatches = 0;
};

// The legal moves of the node (combined generators, each made and its own king tested) and, at an
// in-check node, the evasion generator's list: the two must be the same set.
void WalkEvasions(search_block* tree, int ply, int depth, int wtm, EvasionWalk* walk) {
  const std::vector<packed_move> legal = testing_support::Legal(tree, ply, wtm);
  if (InCheck(tree, wtm)) {
    walk->check_nodes++;
    packed_move evasions[kMaxMovesPerPosition];
    std::vector<packed_move> got(evasions, GenerateEvasions(tree, ply, wtm, evasions));
    std::vector<packed_move> want = legal;
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    walk->mismatches += got != want;
  }
  if (depth == 1) {
    walk->leaves += legal.size();
    return;
  }
  for (packed_move m : legal) {
    MakeMove(tree, ply, m, wtm);
    WalkEvasions(tree, ply + 1, depth - 1, wtm ^ 1, walk);
    UnmakeMove(tree, ply, m, wtm);
  }
}

// The published trees at their published depths: the leaf count holds and every in-check node's
// evasions are exactly its legal moves.
TEST(ReferenceTree, EvasionsAtEveryInCheckNodeOfThePublishedTrees) {
  for (const auto& c : testing_support::kPublishedPerft) {
    search_block* tree = SetFen(c.fen);
    EvasionWalk walk;
    WalkEvasions(tree, 1, c.depth, side_to_move, &walk);
    EXPECT_EQ(walk.leaves, c.leaves) << c.fen;
    EXPECT_GT(walk.check_nodes, 0u) << c.fen;
    EXPECT_EQ(walk.mismatches, 0u) << c.fen;
  }
}

}  // namespace
