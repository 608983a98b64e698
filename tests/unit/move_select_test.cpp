#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"
#include "tests/support/reference_mover.h"

using testing_support::BlockPtr;
using testing_support::NewBlock;
using testing_support::SetFen;

namespace {

// A block at the position, ready to select moves at ply 1.
BlockPtr BlockAt(const char* fen) {
  testing_support::PrepareEngine();
  BlockPtr block = NewBlock();
  EXPECT_TRUE(SetFen(block.get(), fen)) << fen;
  block->ply_states[1] = block->ply_states[0];
  block->move_bounds[1] = block->move_buffer;
  block->next_status[1].phase = 1;
  return block;
}

struct Handed {
  int phase;
  std::string text;
  packed_move move;
};

// Every move the selector hands out at ply 1, with its phase code, until it answers 0.
std::vector<Handed> HandOut(search_block* block, int wtm, bool evasions) {
  std::vector<Handed> out;
  for (int guard = 0; guard < 1000; guard++) {
    const int phase = evasions ? SelectNextEvasion(block, 1, wtm) : SelectNextMove(block, 1, wtm);
    if (!phase) break;
    const packed_move move = block->ply_moves[1];
    out.push_back({phase, MoveToText(block, move, 1, wtm), move});
  }
  return out;
}

packed_move Move(search_block* block, const char* text, int wtm) {
  char copy[16];
  snprintf(copy, sizeof copy, "%s", text);
  return TextToMove(block, copy, 1, wtm, 1);
}

}  // namespace

TEST(MoveSelection, CapturesInKeyOrderBeforeQuietMoves) {
  // PxN (38300) before NxN (38100, exchange 0); both good, then the quiet moves.
  BlockPtr block = BlockAt("4k3/8/8/3n4/4P3/2N5/8/4K3 w - -");
  const auto moves = HandOut(block.get(), kWhite, false);
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[0].text, "exd5");
  EXPECT_EQ(moves[0].phase, 3);
  EXPECT_EQ(moves[1].text, "Nxd5");
  EXPECT_EQ(moves[1].phase, 3);
  for (size_t i = 2; i < moves.size(); i++) EXPECT_EQ(moves[i].phase, 8) << moves[i].text;
}

TEST(MoveSelection, LosingCaptureComesFirstAmongTheOtherMoves) {
  // QxP defended by a pawn: exchange -800, handed out in phase 8 ahead of every quiet move.
  BlockPtr block = BlockAt("4k3/2p5/3p4/8/8/8/8/3QK3 w - -");
  const auto moves = HandOut(block.get(), kWhite, false);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves[0].text, "Qxd6");
  EXPECT_EQ(moves[0].phase, 8);
  EXPECT_EQ(block->sort_keys[0], -800);
}

TEST(MoveSelection, HashMoveFirstAndQuietHashMoveAgain) {
  const struct {
    const char* hash;
    int repeats;  // how often the hash move is handed out in all
  } cases[] = {{"exd5", 1}, {"Kd2", 2}};
  for (const auto& c : cases) {
    BlockPtr block = BlockAt("4k3/8/8/3n4/4P3/2N5/8/4K3 w - -");
    block->ply_hash_moves[1] = Move(block.get(), c.hash, kWhite);
    ASSERT_NE(block->ply_hash_moves[1], 0) << c.hash;
    const auto moves = HandOut(block.get(), kWhite, false);
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves[0].phase, 1) << c.hash;
    EXPECT_EQ(moves[0].text, c.hash);
    EXPECT_EQ(std::count_if(moves.begin(), moves.end(), [&](const Handed& h) { return h.text == c.hash; }),
              c.repeats)
        << c.hash;
  }
}

TEST(MoveSelection, KillersAfterGoodCapturesUnlessUnplayable) {
  BlockPtr block = BlockAt("4k3/8/8/3n4/4P3/2N5/8/4K3 w - -");
  const packed_move playable = Move(block.get(), "Kf2", kWhite);
  // A knight move from c3 to e4: its target holds an own pawn, so it cannot be played here.
  const packed_move blocked = PackMove(18, 28, kKnight, 0, 0);
  block->killer_moves[1][0] = blocked;
  block->killer_moves[1][1] = playable;
  const auto moves = HandOut(block.get(), kWhite, false);
  ASSERT_GE(moves.size(), 3u);
  EXPECT_EQ(moves[2].text, "Kf2");
  EXPECT_EQ(moves[2].phase, 5);
  for (const Handed& h : moves) EXPECT_NE(h.move, blocked);
}

TEST(MoveSelection, UpdateKillers) {
  testing_support::PrepareEngine();
  BlockPtr block = NewBlock();
  const packed_move a = PackMove(12, 28, kPawn, 0, 0), b = PackMove(6, 21, kKnight, 0, 0);
  const packed_move capture = PackMove(28, 35, kPawn, kKnight, 0);
  const packed_move promotion = PackMove(52, 60, kPawn, 0, kQueen);
  UpdateKillers(block.get(), 3, a);
  UpdateKillers(block.get(), 3, b);
  EXPECT_EQ(block->killer_moves[3][0], b);
  EXPECT_EQ(block->killer_moves[3][1], a);
  UpdateKillers(block.get(), 3, b);  // the same move again: killer 2 stays
  EXPECT_EQ(block->killer_moves[3][1], a);
  UpdateKillers(block.get(), 3, capture);
  UpdateKillers(block.get(), 3, promotion);
  EXPECT_EQ(block->killer_moves[3][0], b);
  EXPECT_EQ(block->killer_moves[3][1], a);
}

TEST(MoveSelection, BadPhaseEndsTheMoveLoop) {
  BlockPtr block = BlockAt("4k3/8/8/8/8/8/8/4K3 w - -");
  block->next_status[1].phase = 9;
  testing::internal::CaptureStdout();
  EXPECT_EQ(SelectNextMove(block.get(), 1, kWhite), 0);
  block->next_status[1].phase = 2;
  EXPECT_EQ(SelectNextEvasion(block.get(), 1, kWhite), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("oops!  next_status.phase is bad! [normal 9]\n"), std::string::npos);
  EXPECT_NE(out.find("oops!  next_status.phase is bad! [evasion 2]\n"), std::string::npos);
}

TEST(MoveSelection, EvasionsSortedWithKingStepsLast) {
  // Rook check on the e-file: the interposition Be3 loses the bishop (key -300), every king step
  // keys -9900 and comes after it.
  BlockPtr block = BlockAt("4k3/8/8/4r3/8/8/3B4/4K3 w - -");
  const auto moves = HandOut(block.get(), kWhite, true);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(moves[0].text, "Be3");
  for (size_t i = 1; i < moves.size(); i++) EXPECT_EQ(moves[i].text[0], 'K') << moves[i].text;
}

// Every legal move of a position is handed out by the selector, checked against the reference
// mover; no move is handed out that is not pseudo-legal.
TEST(MoveSelection, HandsOutEveryLegalMove) {
  const char* fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
      "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
      "4k3/8/8/4r3/8/8/3B4/4K3 w - -",              // in check
      "r3k2r/8/8/8/8/8/8/R3K1r1 w Qkq -",           // in check by a rook
      "8/8/8/2k5/3Pp3/8/8/4K3 b - d3",              // en passant
  };
  for (const char* fen : fens) {
    BlockPtr block = BlockAt(fen);
    const int wtm = side_to_move;
    const bool in_check = InCheck(block.get(), wtm);
    const auto moves = HandOut(block.get(), wtm, in_check);
    std::vector<std::pair<int, int>> engine_moves;  // (from, to * 8 + promote), legal only
    for (const Handed& h : moves) {
      EXPECT_TRUE(IsPseudoLegal(block.get(), 1, wtm, h.move)) << fen << " " << h.text;
      MakeMove(block.get(), 1, h.move, wtm);
      const bool legal = !InCheck(block.get(), wtm);
      UnmakeMove(block.get(), 1, h.move, wtm);
      if (in_check) {
        EXPECT_TRUE(legal) << fen << " evasion " << h.text;
      }
      if (legal) engine_moves.push_back({MoveFrom(h.move), MoveTo(h.move) * 8 + MovePromote(h.move)});
    }
    std::sort(engine_moves.begin(), engine_moves.end());
    engine_moves.erase(std::unique(engine_moves.begin(), engine_moves.end()), engine_moves.end());
    reference::Position position;
    ASSERT_TRUE(reference::FromFen(fen, &position));
    std::vector<std::pair<int, int>> expected;
    for (const reference::Move& m : reference::LegalMoves(position))
      expected.push_back({m.from, m.to * 8 + m.promote});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(engine_moves, expected) << fen;
  }
}
