// Results of whole searches: exact mate scores and mating lines proved by an independent mate
// finder over the reference mover, the draw rules, known best moves of tactical themes, and the
// same nodes and line on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/support/reference_mover.h"
#include "tests/support/search_setup.h"

using namespace testing_support;

namespace {

bool Mated(const reference::Position& position) {
  return reference::LegalMoves(position).empty() && reference::InCheck(position, position.white_to_move);
}

// The side to move mates within n of its moves whatever the defence (first tried first).
bool MatesIn(const reference::Position& position, int n, const reference::Move* first = nullptr) {
  std::vector<reference::Move> moves = reference::LegalMoves(position);
  if (first) {
    auto it = std::find(moves.begin(), moves.end(), *first);
    if (it != moves.end()) std::rotate(moves.begin(), it, it + 1);
  }
  for (const reference::Move& m : moves) {
    const reference::Position next = reference::Play(position, m);
    const std::vector<reference::Move> replies = reference::LegalMoves(next);
    if (replies.empty()) {
      if (reference::InCheck(next, next.white_to_move)) return true;
      continue;
    }
    if (n > 1 && std::all_of(replies.begin(), replies.end(), [&](const reference::Move& r) {
          return MatesIn(reference::Play(next, r), n - 1);
        }))
      return true;
  }
  return false;
}

// The side to move is mated at once (n 0) or within n of the opponent's moves whatever it plays.
bool MatedIn(const reference::Position& position, int n) {
  const std::vector<reference::Move> moves = reference::LegalMoves(position);
  if (moves.empty()) return reference::InCheck(position, position.white_to_move);
  if (n == 0) return false;
  return std::all_of(moves.begin(), moves.end(), [&](const reference::Move& m) {
    return MatesIn(reference::Play(position, m), n);
  });
}

// Plays the engine's line on the reference board; false when a move is not legal there.
bool PlayLine(const char* fen, const std::vector<packed_move>& line, reference::Position* end) {
  if (!reference::FromFen(fen, end)) return false;
  for (packed_move move : line) {
    const std::vector<reference::Move> legal = reference::LegalMoves(*end);
    const reference::Move m = ReferenceMove(move);
    if (std::find(legal.begin(), legal.end(), m) == legal.end()) return false;
    *end = reference::Play(*end, m);
  }
  return true;
}

std::string Joined(const std::vector<std::string>& texts) {
  std::string out;
  for (const std::string& t : texts) out += (out.empty() ? "" : " ") + t;
  return out;
}

}  // namespace

// Mates for the side to move score 32768 - 2n (a mate in n moves), mates against it the
// negated value counted from the root; the line ends in mate. The reference mover proves each
// distance: a mate in n exists and none in n - 1.
TEST(SearchResults, MateScoresAndLines) {
  const struct {
    const char* fen;
    int depth;
    int value;
    const char* first;  // the mating move when it is the only one, else NULL
  } cases[] = {
      // Scholar's mate, smothered mate, back-rank mate: mate with the next move.
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -", 3, 32766, "Qxf7#"},
      {"6rk/6pp/7N/8/8/8/8/6K1 w - -", 3, 32766, "Nf7#"},
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 3, 32766, "Ra8#"},
      // Queen sacrifice and smothered mate; the rook ladder.
      {"4r2k/6pp/7N/3Q4/8/8/8/6K1 w - -", 5, 32764, "Qg8+"},
      {"7k/8/8/8/8/8/8/RR4K1 w - -", 5, 32764, nullptr},
      // Two rooks against the king on the seventh rank: mate in three.
      {"8/6k1/8/8/8/8/8/RR4K1 w - -", 7, 32762, nullptr},
      // The mated side: mated at the root, mated after its move, after two of its moves.
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", 3, -32767, nullptr},
      {"7k/R7/8/8/8/8/8/1R4K1 b - -", 4, -32765, nullptr},
      {"8/7k/R7/8/8/8/8/1R4K1 b - -", 6, -32763, nullptr},
  };
  for (const auto& c : cases) {
    const SearchOutcome outcome = SearchPosition(c.fen, c.depth);
    const std::vector<std::string> texts = LineTexts(outcome.line);
    SCOPED_TRACE(std::string(c.fen) + "  line: " + Joined(texts));
    EXPECT_EQ(outcome.value, c.value);
    if (c.first) {
      ASSERT_FALSE(texts.empty());
      EXPECT_EQ(texts[0], c.first);
    }
    reference::Position root;
    ASSERT_TRUE(reference::FromFen(c.fen, &root));
    if (c.value > 0) {
      const int n = (32768 - c.value) / 2;
      const reference::Move first = ReferenceMove(outcome.line.empty() ? 0 : outcome.line[0]);
      EXPECT_TRUE(MatesIn(root, n, &first));
      EXPECT_FALSE(n > 1 && MatesIn(root, n - 1));
      EXPECT_EQ(outcome.line.size(), static_cast<size_t>(2 * n - 1));
    } else {
      const int n = (c.value + 32767) / 2;  // opponent moves until the mate
      EXPECT_TRUE(MatedIn(root, n));
      EXPECT_FALSE(n > 0 && MatedIn(root, n - 1));
      EXPECT_EQ(outcome.line.size(), static_cast<size_t>(n > 0 ? 2 * n : 0));
    }
    reference::Position end;
    EXPECT_TRUE(PlayLine(c.fen, outcome.line, &end));
    EXPECT_TRUE(Mated(end));
  }
}

// The draw rules score exactly the draw score of the side to move (1 for the side the engine
// searches for): stalemate, fifty moves (even against a mate), insufficient material; and the
// same positions just inside the rules do not.
TEST(SearchResults, DrawRules) {
  const struct {
    const char* fen;
    int fifty, depth;
    bool draw;
  } cases[] = {
      {"7k/5Q2/6K1/8/8/8/8/8 b - -", 0, 4, true},          // stalemated at the root
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 99, 3, true},      // Ra8# lands on the hundredth ply
      {"6k1/5ppp/8/8/8/8/8/R5K1 w - -", 98, 3, false},     // ... or on the ninety-ninth
      {"8/8/4k3/8/8/3NK3/8/8 w - -", 0, 6, true},          // king and knight
      {"8/8/4k3/8/8/3BK3/8/8 b - -", 0, 6, true},          // king and bishop, defender to move
      {"8/8/4k3/8/8/3RK3/8/8 w - -", 0, 6, false},         // a rook wins
  };
  for (const auto& c : cases) {
    const SearchOutcome outcome = SearchPosition(c.fen, c.depth, c.fifty);
    SCOPED_TRACE(std::string(c.fen) + " fifty " + std::to_string(c.fifty));
    if (c.draw) EXPECT_EQ(outcome.value, draw_score);
    else EXPECT_GT(outcome.value, 300);
  }
}

TEST(SearchResults, RepetitionIsADraw) {
  // After 1.Nf3 Nf6 2.Ng1 Ng8 the start position stands again: 3.Nf3 repeats the position after
  // 1.Nf3, a draw at its first repetition.
  QuietSearchSettings settings(4);
  ASSERT_TRUE(SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  search_block* tree = search_blocks[0];
  const char* game[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  for (const char* text : game) {
    char copy[8];
    snprintf(copy, sizeof copy, "%s", text);
    const packed_move move = TextToMove(tree, copy, 0, side_to_move, 1);
    ASSERT_NE(move, 0) << text;
    MakeGameMove(tree, move, side_to_move);
    side_to_move ^= 1;
  }
  tree->ply_states[1] = tree->ply_states[0];
  char nf3[] = "Nf3";
  search_only_move = TextToMove(tree, nf3, 0, side_to_move, 1);
  const SearchOutcome repeated = SearchRoot();
  EXPECT_EQ(repeated.value, draw_score);
  ASSERT_FALSE(repeated.line.empty());
  EXPECT_EQ(LineTexts(repeated.line)[0], "Nf3");
  // Another first move repeats nothing.
  char nc3[] = "Nc3";
  search_only_move = TextToMove(tree, nc3, 0, side_to_move, 1);
  ClearHashTables();
  EXPECT_NE(SearchRoot().value, draw_score);
}

// Well-known tactical themes, each solved at a modest depth.
TEST(SearchResults, TacticalThemes) {
  const struct {
    const char* fen;
    int depth;
    std::vector<std::string> best;
  } cases[] = {
      {"r3k3/8/8/1N6/8/8/8/4K3 w - -", 5, {"Nc7+"}},                   // knight fork
      {"8/8/q3k3/8/8/8/8/1K5R w - -", 5, {"Rh6+"}},                    // skewer
      {"4k3/8/8/8/4q3/8/4B3/4R1K1 w - -", 5, {"Bb5+", "Bh5+"}},        // discovered attack
      {"4k3/8/8/2n1b3/8/2PP4/8/7K w - -", 6, {"d4"}},                  // pawn fork
      {"6k1/5ppp/8/8/8/8/1r3PPP/3R2K1 w - -", 4, {"Rd8#"}},            // back rank
  };
  for (const auto& c : cases) {
    const SearchOutcome outcome = SearchPosition(c.fen, c.depth);
    const std::vector<std::string> texts = LineTexts(outcome.line);
    ASSERT_FALSE(texts.empty()) << c.fen;
    EXPECT_NE(std::find(c.best.begin(), c.best.end(), texts[0]), c.best.end())
        << c.fen << "  line: " << Joined(texts) << "  value " << outcome.value;
  }
}

// A fixed-depth search on one thread is the same every time: nodes, value and line.
TEST(SearchResults, FixedDepthSearchesRepeatExactly) {
  const char* fens[] = {
      "r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
  };
  for (const char* fen : fens) {
    const SearchOutcome first = SearchPosition(fen, 7);
    const SearchOutcome second = SearchPosition(fen, 7);
    EXPECT_GT(first.nodes, 1000u) << fen;
    EXPECT_EQ(first.nodes, second.nodes) << fen;
    EXPECT_EQ(first.value, second.value) << fen;
    EXPECT_EQ(first.line, second.line) << fen;
  }
}

TEST(SearchResults, BenchmarkSearchesRepeatExactly) {
  PrepareEngine();
  QuietSearchSettings settings(0);
  uint64_t nodes[2] = {0, 0};
  for (uint64_t& n : nodes) {
    int64_t centiseconds = 0;
    testing::internal::CaptureStdout();
    SearchBenchmarkPositions(-10, &n, &centiseconds);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "......");
  }
  EXPECT_GT(nodes[0], 10000u);
  EXPECT_EQ(nodes[0], nodes[1]);
}
