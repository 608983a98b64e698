#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"

using testing_support::BlockPtr;
using testing_support::NewBlock;
using testing_support::SetFen;

namespace {

constexpr int kFullWindow = 99999;

// A position by its board and ply state, with the side to move.
struct Snapshot {
  int8_t board[64];
  ply_state state;
  int wtm;
};

Snapshot Capture(const search_block* block, int ply, int wtm) {
  Snapshot s;
  memcpy(s.board, block->position.board, sizeof s.board);
  s.state = block->ply_states[ply];
  s.wtm = wtm;
  return s;
}

// Colours exchanged and the board mirrored rank by rank: the same position for the other side.
Snapshot Flip(const Snapshot& s) {
  Snapshot f;
  for (int sq = 0; sq < 64; sq++) f.board[sq ^ 56] = static_cast<int8_t>(-s.board[sq]);
  f.state = s.state;
  f.state.castle_rights[kWhite] = s.state.castle_rights[kBlack];
  f.state.castle_rights[kBlack] = s.state.castle_rights[kWhite];
  f.state.ep_square = s.state.ep_square ? static_cast<uint8_t>(s.state.ep_square ^ 56) : 0;
  f.wtm = s.wtm ^ 1;
  return f;
}

// Puts the snapshot into a block as the root (plies 0 and 1) and evaluates it at ply 1.
int Evaluate(search_block* block, const Snapshot& s, int alpha = -kFullWindow,
             int beta = kFullWindow) {
  memcpy(block->position.board, s.board, sizeof s.board);
  block->ply_states[0] = block->ply_states[1] = s.state;
  RebuildPositionState(block);
  side_to_move = s.wtm;
  search_side = s.wtm;
  return EvaluatePosition(block, 1, s.wtm, alpha, beta);
}

int EvaluateFen(search_block* block, const char* fen) {
  EXPECT_TRUE(SetFen(block, fen)) << fen;
  return Evaluate(block, Capture(block, 0, side_to_move));
}

// Legal moves of the block's position at ply.
std::vector<packed_move> LegalMoves(search_block* block, int ply, int wtm) {
  packed_move list[kMaxMovesPerPosition];
  packed_move* end;
  if (InCheck(block, wtm)) {
    end = GenerateEvasions(block, ply, wtm, list);
  } else {
    end = GenerateCaptures(block, ply, wtm, list);
    end = GenerateQuietMoves(block, ply, wtm, end);
  }
  std::vector<packed_move> legal;
  for (packed_move* m = list; m < end; m++) {
    MakeMove(block, ply, *m, wtm);
    if (!InCheck(block, wtm)) legal.push_back(*m);
    UnmakeMove(block, ply, *m, wtm);
  }
  return legal;
}

const char* const kSeedPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1BN2/PP3PPP/R2QKB1R w KQ -",
    "2r3k1/1p3ppp/p3p3/3pP3/3P4/P4N2/1P3PPP/2R3K1 b - -",
    "8/5pk1/6p1/3P4/2K5/8/6PP/8 w - -",
    "8/8/4k3/8/2p5/8/1P2K3/8 w - -",
    "4r1k1/5ppp/8/8/8/8/5PPP/3R2K1 w - -",
    "8/2b5/4k3/4p3/4P3/3K4/2B5/8 w - -",
    "6k1/5p2/6p1/8/7P/6P1/5PK1/2q5 b - -",
    "8/8/8/4k3/8/8/3BN3/4K3 w - -",
    "r4rk1/1b2qppp/p2p1n2/1p2p3/4P3/P1NB1Q2/1PP2PPP/R4RK1 w - -",
};

std::vector<Snapshot> VariedPositions() {
  std::vector<Snapshot> positions;
  BlockPtr walker = NewBlock();
  uint32_t seed = 12345;
  for (const char* fen : kSeedPositions) {
    EXPECT_TRUE(SetFen(walker.get(), fen)) << fen;
    int wtm = side_to_move;
    positions.push_back(Capture(walker.get(), 0, wtm));
    for (int ply = 0; ply < 36; ply++) {
      std::vector<packed_move> moves = LegalMoves(walker.get(), ply, wtm);
      if (moves.empty()) break;
      seed = seed * 1103515245u + 12345u;
      MakeMove(walker.get(), ply, moves[(seed >> 16) % moves.size()], wtm);
      wtm ^= 1;
      if (ply % 6 == 5) {
        Snapshot s = Capture(walker.get(), ply + 1, wtm);
        // Some positions near the fifty-move limit.
        if (positions.size() % 5 == 0) s.state.fifty_move_count = static_cast<uint8_t>(78 + positions.size() % 40);
        positions.push_back(s);
      }
    }
  }
  return positions;
}

class Evaluation : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::PrepareEngine();
    side_draw_score[0] = side_draw_score[1] = 0;
    skill_level = 100;
    trojan_check_on = 0;
    block = NewBlock();
  }
  void TearDown() override { side_draw_score[0] = side_draw_score[1] = 0; }
  BlockPtr block;
};

}  // namespace

TEST(KingSafetyTable, ValuesFromTheDefaultVectors) {
  testing_support::PrepareEngine();
  const int row0[16] = {0, 1, 3, 5, 7, 9, 19, 36, 57, 84, 117, 154, 198, 246, 300, 360};
  for (int j = 0; j < 16; j++) EXPECT_EQ(king_safety_table[0][j], row0[j]) << j;
  const int column0[16] = {0, 12, 25, 37, 50, 63, 75, 88, 100, 113, 126, 138, 151, 163, 176, 189};
  for (int i = 0; i < 16; i++) EXPECT_EQ(king_safety_table[i][0], column0[i]) << i;
  EXPECT_EQ(king_safety_table[15][15], 927);
}

TEST_F(Evaluation, ColourFlipGivesTheSameScore) {
  const std::vector<Snapshot> positions = VariedPositions();
  ASSERT_GE(positions.size(), 50u);
  BlockPtr other = NewBlock();
  int lazy_windows = 0;
  for (size_t i = 0; i < positions.size(); i++) {
    const Snapshot& s = positions[i];
    const Snapshot f = Flip(s);
    const int score = Evaluate(block.get(), s);
    ASSERT_EQ(score, Evaluate(other.get(), f)) << "position " << i;
    // A narrow window around a shifted score takes the lazy exit the same way for both.
    for (int shift : {-300, 300}) {
      const int a = score + shift - 10, b = score + shift + 10;
      const int narrow = Evaluate(block.get(), s, a, b);
      ASSERT_EQ(narrow, Evaluate(other.get(), f, a, b)) << "position " << i << " window " << shift;
      lazy_windows += narrow != score;
    }
  }
  EXPECT_GT(lazy_windows, 0);  // some windows did cut the evaluation short
}

// Random boards from bare endings to crowded middlegames, evaluated two plies below the root with
// castle rights that differ between the root and the node, the trojan flag on or off (with the
// searching side flipped too) and fifty-move counts near the limit: the flipped position scores
// the same, in the full window and in a narrow one.
TEST_F(Evaluation, ColourFlipOverConstructedPositions) {
  struct Node {
    Snapshot s;
    ply_state root;
    int trojan, searcher;
  };
  auto evaluate = [](search_block* b, const Node& n, int alpha, int beta) {
    memcpy(b->position.board, n.s.board, sizeof n.s.board);
    b->ply_states[0] = b->ply_states[1] = n.root;
    b->ply_states[2] = n.s.state;
    RebuildPositionState(b);
    side_to_move = n.s.wtm;
    search_side = n.searcher;
    trojan_check_on = n.trojan;
    return EvaluatePosition(b, 2, n.s.wtm, alpha, beta);
  };
  uint32_t seed = 2024;
  auto next = [&seed](uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % range;
  };
  BlockPtr other = NewBlock();
  int mismatches = 0;
  for (int i = 0; i < 20000 && mismatches < 5; i++) {
    Node n = {};
    const int white_king = static_cast<int>(next(64));
    int black_king;
    do black_king = static_cast<int>(next(64));
    while (abs(FileOf(white_king) - FileOf(black_king)) <= 1 &&
           abs(RankOf(white_king) - RankOf(black_king)) <= 1);
    n.s.board[white_king] = kKing;
    n.s.board[black_king] = -kKing;
    const int men = static_cast<int>(next(i & 1 ? 10 : 32));
    for (int m = 0; m < men; m++) {
      const int kind = next(3) ? 1 + static_cast<int>(next(5)) : kPawn;
      const int square = static_cast<int>(next(64));
      if (n.s.board[square] || (kind == kPawn && (square < 8 || square > 55))) continue;
      n.s.board[square] = static_cast<int8_t>(next(2) ? kind : -kind);
    }
    n.s.wtm = static_cast<int>(next(2));
    for (int c = 0; c < 2; c++) {
      n.root.castle_rights[c] = static_cast<int8_t>(next(4));
      const int r = static_cast<int>(next(5));
      n.s.state.castle_rights[c] = static_cast<int8_t>(r == 4 ? -3 : r);
    }
    n.s.state.fifty_move_count = static_cast<uint8_t>(next(4) ? 0 : 70 + next(40));
    n.trojan = static_cast<int>(next(2));
    n.searcher = static_cast<int>(next(2));
    Node flipped = n;
    flipped.s = Flip(n.s);
    flipped.s.state.ep_square = 0;
    std::swap(flipped.root.castle_rights[0], flipped.root.castle_rights[1]);
    flipped.searcher ^= 1;
    const int score = evaluate(block.get(), n, -kFullWindow, kFullWindow);
    const int alpha = score + static_cast<int>(next(600)) - 300, beta = alpha + 1 + static_cast<int>(next(50));
    if (score != evaluate(other.get(), flipped, -kFullWindow, kFullWindow) ||
        evaluate(block.get(), n, alpha, beta) != evaluate(other.get(), flipped, alpha, beta)) {
      ADD_FAILURE() << "position " << i << " differs from its mirror";
      mismatches++;
    }
  }
  trojan_check_on = 0;
}

TEST_F(Evaluation, SameResultInAnyBlockAndWithAnyPawnHashState) {
  std::vector<Snapshot> positions = VariedPositions();
  // A knight with no target squares: its cached key is 0, which a zeroed cache would match.
  ASSERT_TRUE(SetFen(block.get(), "4k3/pppp4/8/8/8/1P6/2P5/N3K3 w - -"));
  positions.push_back(Capture(block.get(), 0, kWhite));
  search_block* block0 = search_blocks[0];
  const Snapshot saved = Capture(block0, 0, side_to_move);
  for (size_t i = 0; i < positions.size(); i++) {
    const Snapshot& s = positions[i];
    BlockPtr fresh = NewBlock();
    const int expected = Evaluate(fresh.get(), s);
    EXPECT_EQ(Evaluate(fresh.get(), s), expected) << i;  // twice in a row
    EXPECT_EQ(Evaluate(block0, s), expected) << i;
    EXPECT_EQ(Evaluate(block.get(), s), expected) << i;  // a block that evaluated others before
  }
  // Pawn hash off, then with every slot torn: the structure is rebuilt and scores the same.
  std::vector<int> expected;
  for (const Snapshot& s : positions) expected.push_back(Evaluate(block.get(), s));
  ASSERT_TRUE(AllocatePawnHashTable(-1) == 0 && pawn_table == nullptr);
  for (size_t i = 0; i < positions.size(); i++) {
    block->pawn_entry_cache.key = 0;
    EXPECT_EQ(Evaluate(block.get(), positions[i]), expected[i]) << "no pawn table " << i;
  }
  ASSERT_TRUE(AllocatePawnHashTable(15));
  for (size_t i = 0; i < positions.size(); i++) Evaluate(block.get(), positions[i]);
  for (uint64_t e = 0; e < pawn_entries; e++) pawn_table[e].words[1].fetch_xor(1ull << 40);
  for (size_t i = 0; i < positions.size(); i++) {
    block->pawn_entry_cache.key = 0;
    EXPECT_EQ(Evaluate(block.get(), positions[i]), expected[i]) << "torn entry " << i;
  }
  ClearHashTables();
  Evaluate(block0, saved);
}

TEST_F(Evaluation, PersonalityChangeInvalidatesMobilityCaches) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
  const int before = EvaluateFen(block.get(), fen);
  const int saved[3] = {knight_mobility[2], bishop_mobility[2], rook_mobility[0]};
  knight_mobility[2] += 5;
  bishop_mobility[2] += 5;
  rook_mobility[0] += 5;
  PersonalityTermsChanged();
  const int after = EvaluateFen(block.get(), fen);
  BlockPtr fresh = NewBlock();
  EXPECT_EQ(after, EvaluateFen(fresh.get(), fen));
  EXPECT_NE(after, before);
  knight_mobility[2] = saved[0];
  bishop_mobility[2] = saved[1];
  rook_mobility[0] = saved[2];
  PersonalityTermsChanged();
  EXPECT_EQ(EvaluateFen(block.get(), fen), before);
}

// A pawn-structure row changed after the structure was scored: the cached entries (the block's
// copy and the shared table) do not keep the old value.
TEST_F(Evaluation, PersonalityChangeReachesCachedPawnEntries) {
  // Two isolated pawns on files without enemy pawns, no pieces: the score is the endgame score,
  // and each pawn loses row 36 plus half of it.
  const char* fen = "4k3/8/8/8/8/8/P1P5/4K3 w - -";
  const int before = EvaluateFen(block.get(), fen);
  pawn_isolated[1] += 20;  // 18 + 9 becomes 38 + 19 per pawn
  PersonalityTermsChanged();
  EXPECT_EQ(EvaluateFen(block.get(), fen), before - 60);
  BlockPtr fresh = NewBlock();
  EXPECT_EQ(EvaluateFen(fresh.get(), fen), before - 60);
  pawn_isolated[1] -= 20;
  PersonalityTermsChanged();
  EXPECT_EQ(EvaluateFen(block.get(), fen), before);
  EXPECT_EQ(EvaluateFen(fresh.get(), fen), before);
}

TEST_F(Evaluation, KingAgainstKingIsTheDrawScore) {
  side_draw_score[kWhite] = 7;
  side_draw_score[kBlack] = -7;
  EXPECT_EQ(EvaluateFen(block.get(), "8/8/3k4/8/8/4K3/8/8 w - -"), 7);
  EXPECT_EQ(EvaluateFen(block.get(), "8/8/3k4/8/8/4K3/8/8 b - -"), -7);
}

TEST_F(Evaluation, RookAndPawnAgainstRookWithTheKingInFront) {
  side_draw_score[kWhite] = 3;
  side_draw_score[kBlack] = -3;
  // Black's king stands in front of the pawn: White cannot win, at most the draw score.
  EXPECT_LE(EvaluateFen(block.get(), "8/8/4k3/8/4P3/2K5/1R6/7r w - -"), 3);
  EXPECT_LE(-EvaluateFen(block.get(), "8/8/4k3/8/4P3/2K5/1R6/7r b - -"), 3);
  // Mirrored for Black.
  EXPECT_LE(EvaluateFen(block.get(), "7R/1r6/2k5/4p3/8/4K3/8/8 b - -"), -3);
  // With the defending king away from the pawn the stronger side keeps its chances.
  EXPECT_GT(EvaluateFen(block.get(), "k7/8/8/3K4/4P3/8/1R6/7r w - -"), 3);
}

TEST_F(Evaluation, OppositeBishopsHalveTheTaperedScore) {
  const struct {
    const char* fen;
    int divisor_num, divisor_den;
  } cases[] = {
      {"8/3b1kpp/4p3/8/8/4P3/1B3KPP/8 w - -", 1, 2},  // three pawns each
      {"8/3b1kpp/4p3/8/8/4P3/PB2PKPP/8 w - -", 3, 4},  // five against three
      {"8/3b1kpp/4p3/8/8/4P3/1B3KPP/8 b - -", 1, 2},
  };
  for (const auto& c : cases) {
    const int score = EvaluateFen(block.get(), c.fen);
    const int phase = 6;
    const int tapered = (block->score_mg * phase + block->score_eg * (62 - phase)) / 62;
    const int expected = tapered * c.divisor_num / c.divisor_den;
    EXPECT_EQ(score, side_to_move ? expected : -expected) << c.fen;
  }
}

TEST_F(Evaluation, FiftyMoveScalingNeverFlipsTheSign) {
  const char* fen = "4k3/8/8/3p4/8/2N5/PP6/4K3 w - -";
  ASSERT_TRUE(SetFen(block.get(), fen));
  Snapshot s = Capture(block.get(), 0, kWhite);
  side_draw_score[kWhite] = 2;
  side_draw_score[kBlack] = -2;
  const int base = Evaluate(block.get(), s);
  ASSERT_GT(base, 100);
  const struct {
    int count, factor;
  } cases[] = {{80, 20}, {81, 20}, {90, 11}, {100, 1}, {101, 0}, {120, 0}, {255, 0}};
  for (const auto& c : cases) {
    s.state.fifty_move_count = static_cast<uint8_t>(c.count);
    const int expected = c.count > 80 ? base * c.factor / 20 + 2 : base;
    EXPECT_EQ(Evaluate(block.get(), s), expected) << c.count;
  }
}

TEST_F(Evaluation, SkillNoiseRange) {
  const char* fen = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -";
  const int full = EvaluateFen(block.get(), fen);
  EXPECT_EQ(EvaluateFen(block.get(), fen), full);  // skill 100: no noise
  for (int skill : {1, 50, 99}) {
    skill_level = skill;
    int low = 1000, high = -1000;
    for (int i = 0; i < 2000; i++) {
      const int noise = EvaluateFen(block.get(), fen) - full * skill / 100;
      low = noise < low ? noise : low;
      high = noise > high ? noise : high;
    }
    EXPECT_GE(low, 0) << skill;
    EXPECT_LE(high, 99 - skill) << skill;
    if (skill < 99) {
      EXPECT_GT(high, low) << skill;
    }
  }
  skill_level = 100;
}

// The term functions add to the block's accumulators; each case compares two positions that
// differ only in what the term looks at.
struct TermDelta {
  const char* with;
  const char* without;
  int mg, eg;  // expected (with - without) from White's point of view
};

static void ExpectDeltas(search_block* block, void (*term)(search_block*, int), int side,
                         const TermDelta* cases, size_t count) {
  for (size_t i = 0; i < count; i++) {
    int got[2][2];
    const char* fens[2] = {cases[i].with, cases[i].without};
    for (int k = 0; k < 2; k++) {
      ASSERT_TRUE(SetFen(block, fens[k])) << fens[k];
      EvaluatePosition(block, 0, side_to_move, -kFullWindow, kFullWindow);
      block->score_mg = block->score_eg = 0;
      block->king_attack_on[0] = block->king_attack_on[1] = 0;
      term(block, side);
      got[k][0] = block->score_mg;
      got[k][1] = block->score_eg;
    }
    EXPECT_EQ(got[0][0] - got[1][0], cases[i].mg) << cases[i].with;
    EXPECT_EQ(got[0][1] - got[1][1], cases[i].eg) << cases[i].with;
  }
}

TEST_F(Evaluation, KnightOutpost) {
  const TermDelta cases[] = {
      // d5, safe from pawns, defended by e4, no enemy knight or light bishop: 8 + 4 + 8.
      {"4k3/1p6/8/3N4/4P3/8/8/4K3 w - -", "4k3/2p5/8/3N4/4P3/8/8/4K3 w - -", 20, 20},
      // A dark-squared bishop cannot challenge the knight; a light-squared one can.
      {"4k3/1p6/8/3N4/4P3/8/8/b3K3 w - -", "4k3/2p5/8/3N4/4P3/8/8/b3K3 w - -", 20, 20},
      {"4k3/1p6/8/3N4/4P3/8/8/4K2b w - -", "4k3/2p5/8/3N4/4P3/8/8/4K2b w - -", 12, 12},
      // Undefended: the table value alone.
      {"4k3/1p6/8/3N4/8/4P3/8/4K3 w - -", "4k3/2p5/8/3N4/8/4P3/8/4K3 w - -", 8, 8},
  };
  ExpectDeltas(block.get(), EvaluateKnights, kWhite, cases, sizeof cases / sizeof *cases);
  const TermDelta black[] = {
      {"4k3/8/8/4p3/3n4/8/1P6/4K3 b - -", "4k3/8/8/4p3/3n4/8/2P5/4K3 b - -", -20, -20},
  };
  ExpectDeltas(block.get(), EvaluateKnights, kBlack, black, 1);
}

TEST_F(Evaluation, TrappedRooksAndBishops) {
  // The second position blocks the rook's rank with a knight where the king stood.
  const TermDelta rooks[] = {
      {"4k3/8/8/8/8/8/P7/6KR w - -", "4k3/8/8/8/8/8/P7/3K2NR w - -", -60, -60},
      {"4k3/8/8/8/8/8/P7/5KNR w - -", "4k3/8/8/8/8/8/P7/4K1NR w - -", -60, -60},
      {"4k3/8/8/8/8/8/7P/RK6 w - -", "4k3/8/8/8/8/8/7P/RN2K3 w - -", -60, -60},
      {"4k3/8/8/8/8/8/7P/RNK5 w - -", "4k3/8/8/8/8/8/7P/RN1K4 w - -", -60, -60},
      // A king on the d- or e-file traps neither rook.
      {"4k3/8/8/8/8/8/P7/4K2R w - -", "4k3/8/8/8/8/8/P7/3KN2R w - -", 0, 0},
      {"4k3/8/8/8/8/8/7P/R2K4 w - -", "4k3/8/8/8/8/8/7P/R2NK3 w - -", 0, 0},
  };
  ExpectDeltas(block.get(), EvaluateRooks, kWhite, rooks, sizeof rooks / sizeof *rooks);
  // Bishop on a7 shut in by the pawn on b6 (a knight on b6 blocks it the same way, no trap).
  const TermDelta bishops[] = {
      {"4k3/B7/1p6/8/8/8/P6P/4K3 w - -", "4k3/B7/1n6/8/8/8/P6P/4K3 w - -", -174, -174},
      {"4k3/7B/6p1/8/8/8/P6P/4K3 w - -", "4k3/7B/6n1/8/8/8/P6P/4K3 w - -", -174, -174},
  };
  ExpectDeltas(block.get(), EvaluateBishops, kWhite, bishops, 2);
  const TermDelta black[] = {
      {"4k3/p6p/8/8/8/6P1/7b/4K3 b - -", "4k3/p6p/8/8/8/6N1/7b/4K3 b - -", 174, 174},
  };
  ExpectDeltas(block.get(), EvaluateBishops, kBlack, black, 1);
}

TEST_F(Evaluation, RookOnTheSeventhWhateverStandsOnTheEighth) {
  const char* fens[] = {"n3k3/R7/8/8/8/8/8/4K3 w - -", "4k3/R7/8/8/8/8/8/4K3 w - -",
                        "N3k3/R7/8/8/8/8/8/4K3 w - -"};
  // Open a-file 40/20, seventh rank 20/40; the a7 rook reaches a8 and a6-a1 (file pair 0) and
  // b7-h7, plus its own square: weight 27 gives middlegame mobility 26 - 15 = 11, and 15
  // targets give 3 x (15 - 6) in the endgame. A knight of its own on a8 leaves 14 targets.
  const int expected_mg[] = {40 + 20 + 11, 40 + 20 + 11, 40 + 20 + 10};
  const int expected_eg[] = {20 + 40 + 27, 20 + 40 + 27, 20 + 40 + 24};
  for (int k = 0; k < 3; k++) {
    ASSERT_TRUE(SetFen(block.get(), fens[k])) << fens[k];
    block->score_mg = block->score_eg = 0;
    block->king_attack_on[kWhite] = 0;
    EvaluateRooks(block.get(), kWhite);
    EXPECT_EQ(block->score_mg, expected_mg[k]) << fens[k];
    EXPECT_EQ(block->score_eg, expected_eg[k]) << fens[k];
  }
}

TEST_F(Evaluation, RookMobilityIndexIsClamped) {
  const int saved[4] = {rook_mobility[0], rook_mobility[1], rook_mobility[2], rook_mobility[3]};
  for (int& w : rook_mobility) w = 4;
  PersonalityTermsChanged();
  ASSERT_TRUE(SetFen(block.get(), "k7/8/8/8/3R4/8/8/7K w - -"));
  EvaluatePosition(block.get(), 0, kWhite, -kFullWindow, kFullWindow);
  block->score_mg = block->score_eg = 0;
  block->king_attack_on[kWhite] = 0;
  EvaluateRooks(block.get(), kWhite);
  // 15 targets of weight 4: index 59 clamps to the last entry, 32; open file 40 / 20.
  EXPECT_EQ(block->score_mg, 40 + 32);
  EXPECT_EQ(block->score_eg, 20 + 3 * (15 - 6));
  for (int i = 0; i < 4; i++) rook_mobility[i] = saved[i];
  PersonalityTermsChanged();
}

TEST_F(Evaluation, PawnRaceTerm) {
  const struct {
    const char* fen;
    int eg;
  } cases[] = {
      {"8/1K6/8/P7/8/8/8/5k2 w - -", 525},   // king on b7 before its a-pawn, nearer a8
      {"8/1K6/8/P7/8/8/8/5k2 b - -", 525},
      {"8/8/8/8/p7/1k6/8/1K6 w - -", 0},     // the defender is nearer the corner
      {"8/8/8/8/p7/8/1k6/3K4 w - -", -525},  // Black's mirror
      {"8/8/4K3/8/4P3/8/8/3k4 w - -", 525},  // king two ranks ahead of a centre pawn
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFen(block.get(), c.fen)) << c.fen;
    EvaluatePosition(block.get(), 0, side_to_move, -kFullWindow, kFullWindow);
    block->score_eg = 0;
    EvaluatePawnRaces(block.get(), side_to_move);
    EXPECT_EQ(block->score_eg, c.eg) << c.fen;
  }
}

TEST_F(Evaluation, KingTableFollowsThePawnWings) {
  const struct {
    const char* fen;
    int32_t (*table)[64];
  } cases[] = {
      {"8/p7/1k6/8/8/2K5/P7/8 w - -", king_square_qside},
      {"8/7p/1k6/8/8/2K5/7P/8 w - -", king_square_kside},
      {"8/p6p/1k6/8/8/2K5/P6P/8 w - -", king_square_normal},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFen(block.get(), c.fen));
    EvaluatePosition(block.get(), 0, kWhite, -kFullWindow, kFullWindow);
    block->score_mg = block->score_eg = 0;
    EvaluateKings(block.get(), 0, kWhite);
    EXPECT_EQ(block->score_eg, c.table[kWhite][18]) << c.fen;  // king on c3
    EXPECT_EQ(block->score_mg, 0);
  }
}

// Pawn-structure sums (White's point of view, per side) and shelter bytes, worked out by hand.
TEST_F(Evaluation, PawnStructureAndShelterVectors) {
  const struct {
    const char* fen;
    int side, mg, eg;
    int shelter[4];  // king groups f-h, e, d, a-c
  } cases[] = {
      // c3 is weak (no safe square can defend it, c4 is held by d5): -16 - 8 mg, -24 eg, plus
      // the squares c3 1, b4 3. Shelter of the e group: d half-open with the storm pawn d5 (1 +
      // 3), e and f open (4 + 4).
      {"4k3/8/8/3p4/1P6/2P5/8/4K3 w - -", kWhite, -20, -20, {15, 12, 10, 12}},
      // d5 isolated on a file White lacks: -(12 + 6), -(18 + 9), the square d5 13.
      {"4k3/8/8/3p4/1P6/2P5/8/4K3 w - -", kBlack, 5, 14, {15, 11, 10, 14}},
      // The duo b4-c4 (4, 8 each) and the candidate c4 (8, 16; c5 is defended from b4 as often
      // as d6 attacks it), squares 3 + 3.
      {"4k3/8/3p4/8/1PP5/8/8/4K3 w - -", kWhite, 22, 38, {15, 11, 10, 13}},
      // b6 blocked on the sixth with c5 behind it and no black pawn on c/d6-7: hidden passer
      // 0, 40; c5 weak -24, -24; squares 10 + 6.
      {"4k3/1p6/1P6/2P5/8/8/8/4K3 w - -", kWhite, -8, 32, {15, 12, 11, 11}},
      // Three duos, the pawns unmoved: open files on the king side count 4 + 5 + 6.
      {"4k3/8/8/8/8/8/PPP5/4K3 w - -", kWhite, 12, 24, {15, 12, 9, 5}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFen(block.get(), c.fen)) << c.fen;
    pawn_tt_entry& entry = block->pawn_entry_cache;
    entry.score_mg = entry.score_eg = 0;
    EvaluatePawnStructure(block.get(), c.side);
    EXPECT_EQ(entry.score_mg, c.mg) << c.fen << " side " << c.side;
    EXPECT_EQ(entry.score_eg, c.eg) << c.fen << " side " << c.side;
    for (int g = 0; g < 4; g++) EXPECT_EQ(entry.shelter[g][c.side], c.shelter[g]) << c.fen << " group " << g;
  }
}

// White's pawn-structure sums, worked out by hand; Black has only a pawn on h7.
TEST_F(Evaluation, PawnStructureEdgeCases) {
  const struct {
    const char* fen;
    int mg, eg;
  } cases[] = {
      // Three c-pawns beside b2: each pays the doubled penalty (3 x 5, 3 x 6); b2 and c2 are a
      // duo (4, 8 each); the squares c3 1, c4 3.
      {"4k3/7p/8/8/2P5/2P5/1PP5/4K3 w - -", -3, 2},
      // Isolated and doubled on a file without enemy pawns: the isolated penalty alone, with its
      // half, for each pawn (2 x (12 + 6), 2 x (18 + 9)); the square a3 1.
      {"4k3/7p/8/8/8/P7/P7/4K3 w - -", -35, -53},
      // b7 on the seventh adds no safe square, so b5 stays weak (16 + 8, 24) though a6 attacks
      // b7; b5 and b7 are doubled; squares a6 10, b5 6, b7 70.
      {"4k3/1P5p/P7/1P6/8/8/8/4K3 w - -", 52, 50},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFen(block.get(), c.fen)) << c.fen;
    pawn_tt_entry& entry = block->pawn_entry_cache;
    entry.score_mg = entry.score_eg = 0;
    EvaluatePawnStructure(block.get(), kWhite);
    EXPECT_EQ(entry.score_mg, c.mg) << c.fen;
    EXPECT_EQ(entry.score_eg, c.eg) << c.fen;
  }
  // The first piece behind the passed e5 pawn: an own rook (10, 36), an enemy rook, or a queen
  // (nothing), against a queen off the file.
  const TermDelta behind[] = {
      {"4k3/8/8/4P3/8/8/8/4RK2 w - -", "4k3/8/8/4P3/8/8/8/Q4K2 w - -", 10, 36},
      {"4k3/8/8/4P3/8/8/4r3/5K2 w - -", "4k3/8/8/4P3/8/8/8/Q4K2 w - -", -10, -36},
      {"4k3/8/8/4P3/8/8/8/4QK2 w - -", "4k3/8/8/4P3/8/8/8/Q4K2 w - -", 0, 0},
  };
  ExpectDeltas(block.get(), EvaluatePassedPawns, kWhite, behind, sizeof behind / sizeof *behind);
}

TEST_F(Evaluation, PassedPawnKingSafetyAndEndingVectors) {
  // b4 passed: rank 20/24, connected to c3 (1, 3) x 2, king distances to b5 4 and 3 (-2 x 1
  // in the endgame), outside passer two files left of d5: 20, 60.
  ASSERT_TRUE(SetFen(block.get(), "4k3/8/8/3p4/1P6/2P5/8/4K3 w - -"));
  EvaluatePosition(block.get(), 0, kWhite, -kFullWindow, kFullWindow);
  block->score_mg = block->score_eg = 0;
  EvaluatePassedPawns(block.get(), kWhite);
  EXPECT_EQ(block->score_mg, 20 + 2 + 20);
  EXPECT_EQ(block->score_eg, 24 + 6 - 2 + 60);

  // Queens and rooks far from the kings: tropism 2 + 1 on each side. Black's h-file is
  // half-open (shelter 4: table 55), White's h-pawn faces no pawn (shelter 2: table 30).
  ASSERT_TRUE(SetFen(block.get(), "3q1rk1/5pp1/8/8/8/8/5PPP/3Q1RK1 w - -"));
  block->ply_states[1] = block->ply_states[0];
  EXPECT_EQ(EvaluatePosition(block.get(), 1, kWhite, -kFullWindow, kFullWindow), 130);
  const int kings[2] = {55, -30};
  for (int side = kBlack; side <= kWhite; side++) {
    block->score_mg = block->score_eg = 0;
    EvaluateKings(block.get(), 1, side);
    EXPECT_EQ(block->score_mg, kings[side]) << side;
    EXPECT_EQ(block->score_eg, 0) << side;
  }

  const struct {
    const char* fen;
    int score;
  } endings[] = {
      // 650 + imbalance 126 + wtm 8 + corner table of the dark bishop at e5, 30 + 10 x 1.
      {"8/8/8/4k3/8/8/3BN3/4K3 w - -", 824},
      // Two knights cannot win: (650 + 126 + 8 + edge 100 - 10 x (4 - 3)) / 4.
      {"8/8/8/4k3/8/8/3NN3/4K3 w - -", 218},
      // Rook against bishop: neither side can win, (175 + 42 + 8 + 100) / 4.
      {"8/8/8/4k3/8/8/3RK3/5b2 w - -", 81},
      // The a-pawn with the bishop of the wrong colour, the defender in the corner.
      {"k7/8/8/8/8/8/P7/2B1K3 w - -", 0},
  };
  for (const auto& e : endings) EXPECT_EQ(EvaluateFen(block.get(), e.fen), e.score) << e.fen;
}

// Development with the castle rights of the root (ply 1) and of the node (ply 2).
TEST_F(Evaluation, DevelopmentTerms) {
  const struct {
    const char* fen;
    int side, root_rights, rights;
    int mg;  // White's point of view
  } cases[] = {
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 3, 3, -20},  // not castled; no enemy queen
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 3, 0, -20},  // lost both rights
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 3, 1, -10},  // lost one right: half
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 3, -1, 0},   // castled
      {"r3k2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 0, 0, 0},    // no rights at the root
      {"r2qk2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 3, 3, -60},  // enemy queen: three times
      {"r2qk2r/8/8/8/8/8/8/R3K2R w - -", kWhite, 2, 1, -30},
      {"r3k2r/8/8/8/8/8/8/R2QK2R b - -", kBlack, 1, 0, 60},
      {"4k3/8/8/8/3P4/2N5/2P5/4K3 w - -", kWhite, 0, 0, -12},  // d4, c2, Nc3 without e4
      {"4k3/8/8/8/3PP3/2N5/2P5/4K3 w - -", kWhite, 0, 0, 0},
      {"4k3/2p5/2b5/3p4/8/8/8/4K3 b - -", kBlack, 0, 0, 12},
      {"4k3/8/8/8/8/8/8/RN2K1NR w - -", kWhite, 0, 0, -24},  // both knights at home
      {"rn2k1nr/8/8/8/8/8/8/4K3 b - -", kBlack, 0, 0, 24},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(SetFen(block.get(), c.fen)) << c.fen;
    block->ply_states[1].castle_rights[c.side] = static_cast<int8_t>(c.root_rights);
    block->ply_states[2].castle_rights[c.side] = static_cast<int8_t>(c.rights);
    block->score_mg = block->score_eg = 0;
    EvaluateDevelopment(block.get(), 2, c.side);
    EXPECT_EQ(block->score_mg, c.mg) << c.fen << " rights " << c.root_rights << " " << c.rights;
    EXPECT_EQ(block->score_eg, 0) << c.fen;
  }
}
