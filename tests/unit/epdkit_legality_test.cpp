// EPD records on the kit board: setting the board from a record, the legality table and the
// repair of move operands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/support/epdkit_setup.h"

using kit_support::Encoded;
using kit_support::FreshKit;

namespace {

int Legal(const char* epd) {
  EPDRecord* record = EPDDecode(epd);
  EXPECT_NE(record, nullptr) << epd;
  if (!record) return -1;
  EPDSetBoardFromRecord(record);
  EPDReleaseRecord(record);
  return EPDIsLegalPosition();
}

TEST(KitLegality, Table) {
  const struct {
    const char* epd;
    int legal;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 1},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq -", 0},        // no white king
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBKKBNR w kq -", 0},        // two white kings
      {"rnbqkbnP/pppppppp/8/8/8/8/PPPPPPP1/RNBQKBNR w KQq -", 0},       // white pawn on h8
      {"4k3/8/8/8/8/8/8/p3K3 w - -", 0},                                // black pawn on a1
      {"4k3/4R3/8/8/8/8/8/4K3 w - -", 0},                               // Black, not to move, in check
      {"4k3/4R3/8/8/8/8/8/4K3 b - -", 1},
      {"4k3/8/8/8/8/8/8/QQQQQQQK w - - ", 0},                           // 7 queens, king on h1... legal count
      {"QQQQk3/QQQQ4/8/8/8/8/8/K7 w - -", 0},                           // 8 queens: black king in check
      {"4k3/8/8/8/8/8/QQQQQQQQ/K6Q b - -", 1},                          // nine queens, no pawns
      {"4k3/8/8/8/8/P7/QQQQQQQQ/K6Q b - -", 0},                         // nine queens and a pawn
      {"4k3/8/8/8/8/8/PPPPPPPP/NNN1K3 w - -", 0},                       // three knights, eight pawns
      {"4k3/8/8/8/8/8/PPPPPPP1/NNN1K3 w - -", 1},                       // three knights, seven pawns
      {"4k3/8/8/8/8/8/PPPPPPP1/BBBBB1K1 w - -", 0},                     // five bishops, seven pawns
      {"4k3/8/8/8/8/8/PPPPPP2/BBBB2K1 w - -", 1},
      {"4k3/pppppppp/p7/8/8/8/8/4K3 w - -", 0},                         // nine black pawns
      {"4k3/8/8/8/8/8/8/4K3 w K -", 0},                                 // K without a rook on h1
      {"4k3/8/8/8/8/8/8/4K2R w K -", 1},
      {"4k3/8/8/8/8/8/8/R3K3 w K -", 0},
      {"4k3/8/8/8/8/8/8/R4K2 w Q -", 0},                                // king not on e1
      {"r3k3/8/8/8/8/8/8/4K3 w q -", 1},
      {"r3k3/8/8/8/8/8/8/4K3 w k -", 0},
      {"4k3/8/8/8/4P3/8/8/4K3 b - e3", 1},                              // e4 pawn, e3 and e2 empty
      {"4k3/8/8/8/4P3/8/8/4K3 w - e3", 0},                              // e3 with White to move
      {"4k3/8/8/8/4P3/8/4N3/K7 b - e3", 0},                             // e2 occupied
      {"4k3/8/8/8/8/8/8/4K3 b - e3", 0},                                // no pawn on e4
      {"4k3/8/8/3p4/8/8/8/4K3 w - d6", 1},
      {"4k3/8/8/3p4/8/8/8/4K3 w - d3", 0},
  };
  FreshKit();
  for (const auto& c : cases) EXPECT_EQ(Legal(c.epd), c.legal) << c.epd;
}

TEST(KitLegality, MenCounts) {
  FreshKit();
  ASSERT_EQ(Legal("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"), 1);
  EXPECT_EQ(men_total[0], 16);
  EXPECT_EQ(men_total[1], 16);
  EXPECT_EQ(men_count[0][kKitPawn], 8);
  EXPECT_EQ(men_count[1][kKitRook], 2);
  EXPECT_EQ(men_count[1][kKitKing], 1);
}

// Clocks come from hmvc and fmvn (0 and 1 without them), held within their fields' ranges.
TEST(KitBoardFromRecord, Clocks) {
  const struct {
    const char* operations;
    int halfmove, fullmove;
  } cases[] = {
      {"", 0, 1},
      {"hmvc 12; fmvn 40;", 12, 40},
      {"hmvc \"7\"; fmvn 3x;", 7, 3},
      {"hmvc abc; fmvn;", 0, 1},
      {"hmvc 99999999999999999999; fmvn 70000;", 32767, 32767},
      {"hmvc -5; fmvn -4;", 0, 1},
      {"hmvc 0; fmvn 0;", 0, 1},
      {"hmvc 3 4; hmvc 9;", 3, 1},
  };
  FreshKit();
  for (const auto& c : cases) {
    const std::string text = std::string("4k3/8/8/8/8/8/8/4K3 b - - ") + c.operations;
    EPDRecord* record = EPDDecode(text.c_str());
    ASSERT_NE(record, nullptr) << text;
    EPDSetBoardFromRecord(record);
    EXPECT_EQ(kit_environment.halfmove_clock, c.halfmove) << text;
    EXPECT_EQ(kit_environment.fullmove_number, c.fullmove) << text;
    EXPECT_EQ(kit_environment.active_colour, kKitBlack);
    EXPECT_EQ(kit_environment.white_king_square, 4);
    EXPECT_EQ(kit_environment.black_king_square, 60);
    EPDReleaseRecord(record);
  }
}

TEST(KitBoardFromRecord, PositionTextRoundTrip) {
  FreshKit();
  char* text = EPDKitPositionText();
  EXPECT_STREQ(text, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EPDMemoryRelease(text);
  EPDRecord* record = EPDRecordFromKit();
  EXPECT_EQ(record->operation_head, nullptr);
  EXPECT_EQ(record->packed_board[0], 0x13);  // a1 rook, b1 knight
  EPDReleaseRecord(record);
  int16_t board[64];
  for (int16_t& code : board) code = kKitEmpty;
  board[4] = kKitWhiteKing;
  board[60] = kKitBlackKing;
  text = EPDBoardText(board, kKitBlack, 0, -1);
  EXPECT_STREQ(text, "4k3/8/8/8/8/8/8/4K3 b - -");
  EPDMemoryRelease(text);
}

std::string Repaired(const char* epd, int* result) {
  EPDRecord* record = EPDDecode(epd);
  EXPECT_NE(record, nullptr) << epd;
  if (!record) return "null";
  *result = EPDRepairRecord(record);
  std::string text = Encoded(record);
  EPDReleaseRecord(record);
  return text;
}

TEST(KitRepair, Table) {
  const struct {
    const char* epd;
    int result;
    const char* repaired;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3 e2e4 xyz;", 1,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm Nf3 e4 xyz;"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv e2e4 e7e5 Ng1f3;", 1,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv e4 e5 Nf3;"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv e2e4 e7e5 g1f3 Nc6;", 1,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv e4 e5 g1f3 Nc6;"},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - am Ng1h3 Nb1-c3 g1f3; pm e2e4 d2d4; sm \"Ng1f3\" e2e4; sv d2d4 d7d5 c2c4;",
       1,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - am Nc3 Nh3 g1f3; pm e4 d2d4; sm \"Nf3\" e2e4; sv d4 d5 c4;"},
      {"r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qh5xf7; pv Qxf7 Ke7;", 1,
       "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - bm Qxf7#; pv Qxf7# Ke7;"},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm 0-0 OOO; pv o-o 0-0-0;", 1,
       "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - bm O-O O-O-O; pv O-O O-O-O;"},
      // An illegal position is not repaired and the record stays as it was.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - bm e2e4;", 0,
       "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQ1BNR w kq - bm e2e4;"},
  };
  for (const auto& c : cases) {
    FreshKit();
    int result = -1;
    EXPECT_EQ(Repaired(c.epd, &result), c.repaired) << c.epd;
    EXPECT_EQ(result, c.result) << c.epd;
    EXPECT_EQ(kit_ply, 0);
  }
}

// After a variation the kit stands at the record's position again, with its legal moves.
TEST(KitRepair, VariationReturnsToTheRecordsPosition) {
  FreshKit();
  EPDRecord* record =
      EPDDecode("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - pv e2e4 e7e5 Ng1f3; sm d2d4;");
  ASSERT_EQ(EPDRepairRecord(record), 1);
  char* text = EPDKitPositionText();
  EXPECT_STREQ(text, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  EPDMemoryRelease(text);
  EXPECT_EQ(kit_ply, 0);
  EXPECT_EQ(EPDLegalMoveCount(), 20);
  EXPECT_STREQ(EPDLocateOpcode(record, kOpcodeSm)->operand_head->operand_text, "d4");
  EPDReleaseRecord(record);
}

// A variation longer than the move tree or the stacks can hold is repaired as far as they
// allow; the program goes on and the kit returns to the record's position.
TEST(KitRepair, LongVariationStopsBeforeTheLimits) {
  const struct {
    const char* position;
    const char* cycle[4];
    int plies;
  } cases[] = {
      // Few moves per position: the stacks are the limit.
      {"7k/8/8/8/8/8/8/K7 w - -", {"Ka1a2", "Kh8h7", "Ka2a1", "Kh7h8"}, 700},
      // Many moves per position: the move tree is the limit.
      {"qq6/8/7k/8/8/7K/8/QQ6 w - -", {"Qb1b2", "qb8b7", "Qb2b1", "qb7b8"}, 700},
  };
  for (const auto& c : cases) {
    FreshKit();
    EPDRecord* record = EPDDecode(c.position);
    ASSERT_NE(record, nullptr);
    EPDOperation* pv = EPDNewOperationByOpcode(kOpcodePv);
    for (int ply = 0; ply < c.plies; ply++) EPDAppendOperand(pv, EPDNewStringOperand(c.cycle[ply % 4]));
    EPDAppendOperation(record, pv);
    ASSERT_EQ(EPDRepairRecord(record), 1);
    int rewritten = 0;
    bool in_order = true;
    for (const EPDOperand* o = EPDLocateOpcode(record, kOpcodePv)->operand_head; o; o = o->next) {
      const bool canonical = o->operand_text[0] == 'K' ? strlen(o->operand_text) == 3
                                                        : strlen(o->operand_text) <= 4;
      if (canonical && !in_order) ADD_FAILURE() << "a canonical move after the stop";
      if (canonical) rewritten++;
      else in_order = false;
    }
    EXPECT_GT(rewritten, 300) << c.position;
    EXPECT_LT(rewritten, 512) << c.position;
    EXPECT_EQ(kit_ply, 0);
    char* position = EPDKitPositionText();
    EXPECT_STREQ(position, c.position);
    EPDMemoryRelease(position);
    EPDReleaseRecord(record);
  }
}

}  // namespace
