// EPD Kit SAN: every legal move of many positions written and read back in canonical, long and
// variant forms, the canonical text against the engine's move text, ambiguous texts, and the
// flexible reader against a literal odometer search.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"
#include "tests/support/epdkit_setup.h"

using kit_support::FrameMove;
using kit_support::FrameSan;
using kit_support::FreshKit;
using kit_support::San;
using kit_support::SetKit;

namespace {

const char* const kPositions[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -",
    "8/8/8/KPp4r/8/8/8/4k3 w - c6",
    "4k3/8/8/8/8/1N3N2/8/1N2K2N w - -",
    "6k1/8/8/8/R6R/8/8/R3K2R w KQ -",
    "7k/1Q1Q1Q2/8/1Q3Q2/8/1Q1Q1Q2/8/4K3 w - -",
    "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
    "k7/8/8/1Q6/8/8/8/7K w - -",
    "3r3k/4P3/8/8/8/8/8/K7 w - -",
};

// The long form that a player types: from and to squares, the piece letter for a piece, the
// promotion letter in lower case; no capture or check mark.
std::string LongForm(const EPDMove& m) {
  std::string text;
  const int kind = kind_of_code[m.moving_piece];
  if (kind != kKitPawn) text += piece_letters[kind];
  text += static_cast<char>('a' + (m.from_square & 7));
  text += static_cast<char>('1' + (m.from_square >> 3));
  text += static_cast<char>('a' + (m.to_square & 7));
  text += static_cast<char>('1' + (m.to_square >> 3));
  if (m.special >= kKitPromoteKnight) text += static_cast<char>(piece_letters[promotion_kind[m.special]] + 32);
  return text;
}

void CheckRoundTrips(const char* where) {
  for (int i = 0; i < current_frame.move_count; i++) {
    EPDMove* move = current_frame.first_move + i;
    const std::string text = San(move);
    ASSERT_LE(text.size(), 15u);
    EXPECT_EQ(EPDSANDecodeExact(text.c_str()), move) << where << " " << text;
    EXPECT_EQ(EPDSANDecode(text.c_str(), 0), move) << where << " " << text;
    const std::string long_form = LongForm(*move);
    EXPECT_EQ(EPDSANDecodeFlexible(long_form.c_str()), move) << where << " " << long_form;
    if (kind_of_code[move->moving_piece] == kKitPawn && move->captured_piece == kKitEmpty &&
        move->special == kKitOrdinary) {
      const std::string dashed = long_form.substr(0, 2) + "-" + long_form.substr(2);
      EXPECT_EQ(EPDSANDecodeFlexible(dashed.c_str()), move) << where << " " << dashed;
    }
  }
}

// Every legal move of each position and of each position one move later reads back from its
// canonical SAN (exactly and flexibly) and from its long forms.
TEST(KitSan, RoundTripsForEveryLegalMove) {
  int checked = 0;
  for (const char* epd : kPositions) {
    FreshKit();
    ASSERT_TRUE(SetKit(epd));
    CheckRoundTrips(epd);
    const int count = current_frame.move_count;
    for (int i = 0; i < count; i++) {
      EPDMove* move = current_frame.first_move + i;
      current_frame.current_move = move;
      EPDExecute(move);
      EPDGenerate();
      checked += current_frame.move_count;
      CheckRoundTrips((std::string(epd) + " after " + LongForm(*move)).c_str());
      EPDRetractCurrent();
    }
    EXPECT_EQ(kit_ply, 0);
  }
  EXPECT_GT(checked, 5000);
}

// The engine's packed move for a kit move: same squares and promotion.
packed_move EngineMove(const std::vector<packed_move>& legal, const EPDMove& m) {
  const int promote = m.special >= kKitPromoteKnight ? promotion_kind[m.special] + 1 : 0;
  for (packed_move e : legal)
    if (MoveFrom(e) == m.from_square && MoveTo(e) == m.to_square && MovePromote(e) == promote)
      return e;
  return 0;
}

int engine_compared = 0;

void CompareWithEngine(search_block* tree, int ply, int wtm, const std::string& where) {
  const std::vector<packed_move> legal = testing_support::Legal(tree, ply, wtm);
  ASSERT_EQ(static_cast<size_t>(current_frame.move_count), legal.size()) << where;
  for (int i = 0; i < current_frame.move_count; i++) {
    const EPDMove& m = current_frame.first_move[i];
    const packed_move e = EngineMove(legal, m);
    ASSERT_NE(e, 0u) << where << " " << LongForm(m);
    EXPECT_EQ(San(&m), MoveToText(tree, e, ply, wtm)) << where;
    engine_compared++;
  }
}

// The kit's canonical SAN is the engine's short move text, for every legal move of the
// positions and of their children.
TEST(KitSan, CanonicalTextIsTheEnginesMoveText) {
  output_long = 0;
  for (const char* epd : kPositions) {
    FreshKit();
    ASSERT_TRUE(SetKit(epd));
    search_block* tree = testing_support::SetFen(epd);
    const int wtm = side_to_move;
    CompareWithEngine(tree, 0, wtm, epd);
    const std::vector<packed_move> legal = testing_support::Legal(tree, 0, wtm);
    const int count = current_frame.move_count;
    for (int i = 0; i < count; i++) {
      EPDMove* move = current_frame.first_move + i;
      const packed_move e = EngineMove(legal, *move);
      current_frame.current_move = move;
      EPDExecute(move);
      EPDGenerate();
      MakeMove(tree, 0, e, wtm);
      CompareWithEngine(tree, 1, wtm ^ 1, std::string(epd) + " after " + LongForm(*move));
      UnmakeMove(tree, 0, e, wtm);
      EPDRetractCurrent();
    }
  }
  EXPECT_GT(engine_compared, 5000);
}

TEST(KitSan, ReadingCases) {
  const struct {
    const char* epd;
    const char* text;
    const char* expected;  // canonical SAN of the move read, "" for none
  } cases[] = {
      // Two knights reach d2; two rooks on a file reach a2: the bare texts are ambiguous.
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nd2", ""},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nbd2", "Nbd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "nfd2", "Nfd2"},
      {"4k3/8/8/8/8/5N2/8/1N2K3 w - -", "Nb1d2", "Nbd2"},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "Ra2", ""},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "R1a2", "R1a2"},
      {"4k3/8/8/8/8/R7/8/R3K3 w - -", "Ra3a2", "R3a2"},
      // bc3: the b-pawn's capture comes before the bishop's move read in lower case.
      {"4k3/8/8/8/8/2n5/1P6/2B1K3 w - -", "bc3", "bxc3"},
      {"4k3/8/8/8/8/2n5/1P6/2B1K3 w - -", "Bxc3", "bxc3"},  // no bishop reaches c3: read in lower case
      {"4k3/8/8/8/8/8/1P1B4/4K3 w - -", "bc3", "Bc3"},
      {"4k3/8/8/8/8/8/1P1B4/4K3 w - -", "b3", "b3"},
      // exd: the e-pawn's capture on the d-file; with two, the first in frame order.
      {"4k3/8/8/3p4/4P3/8/8/4K3 w - -", "exd", "exd5"},
      {"4k3/3r4/4P3/3p4/4P3/8/8/4K3 w - -", "exd", "exd5"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6", "exd6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "exd6ep", "exd6"},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6", "e5d6", "exd6"},
      // Checks and mates: no vector adds a mark to a move that has none.
      {kPositions[0], "Nf3+", ""},
      {kPositions[0], "Nf3", "Nf3"},
      {kPositions[0], "e2e4", "e4"},
      {kPositions[0], "e2-e4", "e4"},
      {kPositions[0], "g1f3", ""},
      {kPositions[0], "Ng1f3", "Nf3"},
      {kPositions[0], "Ng1-f3", "Nf3"},
      {kPositions[0], "E4", "e4"},
      {kPositions[0], "e4xyzxyzxyzxyzx", ""},
      {kPositions[0], "e4xyzxyzxyzxyzxy", ""},
      {kPositions[9], "Qxf7", "Qxf7#"},
      {kPositions[9], "Qxf7+", "Qxf7#"},
      {kPositions[9], "Qxf7++", "Qxf7#"},
      {kPositions[9], "Qh5xf7", "Qxf7#"},
      {kPositions[9], "Qf7", "Qxf7#"},
      {"6k1/8/8/8/8/8/8/R3K3 w - -", "Ra8ch", "Ra8+"},
      {"6k1/8/8/8/8/8/8/R3K3 w - -", "Ra8", "Ra8+"},
      {"6k1/8/8/8/8/8/8/R3K3 w - -", "Ra7+", ""},
      // Castling in all its forms.
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "0-0", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "OO", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "o-o", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "000", "O-O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "Kg1", "O-O"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "Ke1-c1", "O-O-O"},
      // Promotions.
      {"3r4/4P2k/8/8/8/8/8/K7 w - -", "e8Q", "e8=Q"},
      {"3r4/4P2k/8/8/8/8/8/K7 w - -", "e7e8q", "e8=Q"},
      {"3r4/4P2k/8/8/8/8/8/K7 w - -", "exd8n", "exd8=N"},
      {"3r4/4P2k/8/8/8/8/8/K7 w - -", "ed8(N)", "exd8=N"},
      {"3r4/4P2k/8/8/8/8/8/K7 w - -", "e8/R", "e8=R"},
      {"3r4/4P2k/8/8/8/8/8/K7 w - -", "e8", ""},
      {"3r3k/4P3/8/8/8/8/8/K7 w - -", "e8R", "e8=R+"},
      // A stalemating move may carry "=".
      {"k7/8/8/1Q6/8/8/8/7K w - -", "Qb6=", "Qb6"},
      // A mated side has no move to read.
      {"R5k1/5ppp/8/8/8/8/8/6K1 b - -", "Kh8", ""},
  };
  for (const auto& c : cases) {
    FreshKit();
    ASSERT_TRUE(SetKit(c.epd)) << c.epd;
    const EPDMove* move = EPDSANDecode(c.text, 0);
    EXPECT_EQ(move ? San(move) : "", c.expected) << c.epd << " " << c.text;
  }
}

TEST(KitSan, WritingUnderVariants) {
  FreshKit();
  ASSERT_TRUE(SetKit("3r4/4P2k/8/8/8/8/8/K7 w - -"));
  const EPDMove* capture = FrameMove("e7", "d8", kKitPromoteQueen);
  ASSERT_NE(capture, nullptr);
  EXPECT_EQ(San(capture), "exd8=Q");
  EPDSANVariant v = {};
  v.promotion_style = 3;
  v.capture_mark = 1;
  char text[kSANSize];
  EPDSANEncodeVariant(capture, text, &v);
  EXPECT_STREQ(text, "ed8(Q)");
  for (int i = static_cast<int>(strlen(text)); i < kSANSize; i++) EXPECT_EQ(text[i], 0);
  ASSERT_TRUE(SetKit("3r3k/4P3/8/8/8/8/8/K7 w - -"));
  v = {};
  v.lower_case = 1;
  v.check_mark = 2;
  EPDSANEncodeVariant(FrameMove("e7", "e8", kKitPromoteRook), text, &v);
  EXPECT_STREQ(text, "e8=rch");
}

TEST(KitSan, SortsTheInitialMoves) {
  FreshKit();
  EPDSortMovesBySAN();
  std::string joined;
  for (const std::string& text : FrameSan()) joined += text + " ";
  EXPECT_EQ(joined,
            "Na3 Nc3 Nf3 Nh3 a3 a4 b3 b4 c3 c4 d3 d4 e3 e4 f3 f4 g3 g4 h3 h4 ");
}

TEST(KitSan, OdometerStepsFieldZeroFastest) {
  const EPDSANVariant bounds = {2, 1, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  EPDSANVariant v = {};
  int steps = 0;
  while (!EPDNextVariant(&v, &bounds)) steps++;
  EXPECT_EQ(steps, 5);  // 2 x 3 vectors, the last step wraps
  EXPECT_EQ(v.capture_mark, 0);
  EXPECT_EQ(v.check_mark, 0);
}

// The flexible reader as written out: the bounds, then every vector in odometer order and every
// move of the frame under it.
const EPDMove* OdometerDecode(const char* text) {
  if (strlen(text) > 15) return nullptr;
  EPDSANVariant bounds = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  if (current_frame.move_count) bounds.lower_case = 2;
  for (int i = 0; i < current_frame.move_count; i++) {
    const EPDMove& m = current_frame.first_move[i];
    const bool capture = m.captured_piece != kKitEmpty || m.special == kKitEnPassant;
    if (capture) bounds.capture_mark = 5;
    if (m.flags & kKitCheck) bounds.check_mark = 3;
    if (m.special == kKitCastleKingSide || m.special == kKitCastleQueenSide) bounds.castle_style = 5;
    if (m.special >= kKitPromoteKnight) bounds.promotion_style = 4;
    if (kind_of_code[m.moving_piece] == kKitPawn) bounds.pawn_capture_target = 2;
    if (m.flags & kKitMate) bounds.mate_mark = 4;
    if (m.special == kKitEnPassant) bounds.ep_suffix = 2;
    if (m.flags & kKitStalemate) bounds.stalemate_mark = 2;
    if (!capture) bounds.move_dash = 2;
    if (!(m.flags & kKitNeedsFile)) bounds.from_file_mode = 3;
    if (!(m.flags & kKitNeedsRank)) bounds.from_rank_mode = 3;
  }
  std::string lower = text;
  for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  EPDSANVariant v = {};
  do {
    for (int i = 0; i < current_frame.move_count; i++) {
      char written[kSANSize];
      EPDSANEncodeVariant(current_frame.first_move + i, written, &v);
      if ((v.lower_case ? lower : std::string(text)) == written) return current_frame.first_move + i;
    }
  } while (!EPDNextVariant(&v, &bounds));
  return nullptr;
}

// Texts written under random vectors, and texts that name no move, read the same as the
// literal odometer search reads them.
TEST(KitSan, FlexibleReadingEqualsTheOdometerSearch) {
  const char* const epds[] = {
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
      "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
      "3r3k/4P3/8/8/8/8/8/K7 w - -",
      "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq -",
      "4k3/8/8/8/8/1N3N2/8/1N2K2N w - -",
      "k7/8/8/1Q6/8/8/8/7K w - -",
      "4k3/8/8/8/8/2n5/1P6/2B1K3 w - -",
  };
  const char* const strays[] = {"xyz", "Nd2", "e9", "", "O-O-O-O", "kk", "Bxx", "a"};
  uint32_t seed = 12345;
  const auto next = [&seed](int bound) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int16_t>((seed >> 16) % static_cast<uint32_t>(bound));
  };
  int compared = 0;
  for (const char* epd : epds) {
    FreshKit();
    ASSERT_TRUE(SetKit(epd));
    for (int i = 0; i < current_frame.move_count; i++) {
      for (int sample = 0; sample < 6; sample++) {
        EPDSANVariant v = {next(5), next(2), next(3), next(5), next(4), next(2),
                           next(4), next(2), next(2), next(2), next(3), next(3)};
        char text[kSANSize];
        EPDSANEncodeVariant(current_frame.first_move + i, text, &v);
        if (sample & 1) {
          for (char* c = text; *c; c++)
            if (*c >= 'a' && *c <= 'z' && (seed & 8)) *c = static_cast<char>(*c - 32);
        }
        EXPECT_EQ(EPDSANDecodeFlexible(text), OdometerDecode(text)) << epd << " " << text;
        compared++;
      }
    }
    if (strcmp(epd, epds[0]) && strcmp(epd, epds[3])) {  // the full sweep is long in these two
      for (const char* stray : strays)
        EXPECT_EQ(EPDSANDecodeFlexible(stray), OdometerDecode(stray)) << epd << " " << stray;
    }
  }
  EXPECT_GT(compared, 500);
}

}  // namespace
