/*
 * Checks how a game ends and how it is recorded: resigning or offering a draw from search values,
 * telling mate from stalemate, claiming draws, and keeping the moves in a file of fixed-width
 * slots. The decisions rest on run counters, clocks and settings held in globals, so the tests
 * load a position first, then set the globals, then make the call. The record tests swap in a
 * temporary file; side to move and move number together pick the slot.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

struct ResignDraw : ::testing::Test {
  void SetUp() override {
    testing_support::Block();
    resign_threshold = 9, resign_count = 5, draw_count = 5, draw_offers_on = 1;
    resign_counter = draw_counter = draw_offered = 0;
    gui_mode = server_mode = 0;
    alarm_char = 7;
    SetPgnTag(kTagResult, "*");
  }
  void TearDown() override {
    gui_mode = server_mode = 0;
    clock_increment = 0;
    clock_left[0] = clock_left[1] = 180000;
    SetPgnTag(kTagResult, "*");
  }
};

}  // namespace

// Each value stands for the result of one search. Resigning takes resign_count searches in a row
// below -100 times the threshold: with 9, -901 counts and -900 does not, so -901, -901, -900, -901
// leaves the counter at 1. Mate scores differ by size: -32600 resets the run while -32760 counts.
// Making a draw offer sets the draw counter back to 0.
TEST_F(ResignDraw, CountersAndDecisions) {
  const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct {
    const char* what;
    const char* fen;
    int engine;  // the side the engine plays (and searched for)
    // opponent_clock and increment decide whether a search is counted at all: 3000 on the clock is
    // enough and 2999 is not, unless the increment is above 200. Otherwise both counters keep
    // their values, as the row starting from 3 and 2 shows. An offer by count also needs more than
    // 3 moves out of book.
    int threshold, count, draws, offers, out_of_book, increment, opponent_clock;
    int start_resign, start_draw;
    std::vector<int> values;
    int resign_counter, draw_counter, draw_offered;
    const char* result;   // the Result tag afterwards
    const char* printed;  // what the last call printed
  } cases[] = {
      {"five searches below -900 resign", kStart, kWhite, 9, 5, 5, 1, 10, 0, 3000, 0, 0,
       {-901, -950, -1000, -2000, -901}, 5, 0, 0, "0-1", "\a0-1 {White resigns}\n"},
      {"exactly -900 resets the count", kStart, kWhite, 9, 5, 5, 1, 10, 0, 3000, 0, 0,
       {-901, -901, -900, -901}, 1, 0, 0, "*", ""},
      {"a distant mate resets the count", kStart, kWhite, 9, 5, 5, 1, 10, 0, 3000, 0, 0,
       {-901, -901, -901, -901, -32600}, 0, 0, 0, "*", ""},
      {"a near mate counts", kStart, kBlack, 9, 5, 5, 1, 10, 0, 3000, 0, 0,
       {-32760, -32760, -32762, -32764, -32766}, 5, 0, 0, "1-0", "\a1-0 {Black resigns}\n"},
      {"resign 6 3", kStart, kBlack, 6, 3, 5, 1, 10, 0, 3000, 0, 0, {-601, -700, -601}, 3, 0, 0,
       "1-0", "\a1-0 {Black resigns}\n"},
      {"threshold 0 never resigns", kStart, kWhite, 0, 5, 5, 1, 10, 0, 3000, 0, 0,
       {-5000, -5000, -5000, -5000, -5000, -5000}, 0, 0, 0, "*", ""},
      {"no time to play on: counters kept", kStart, kWhite, 9, 5, 5, 1, 10, 0, 2999, 3, 2,
       {-5000, -5000, -5000}, 3, 2, 0, "*", ""},
      {"an increment above 2 s counts", kStart, kWhite, 9, 5, 5, 1, 10, 201, 0, 0, 0,
       {-5000, -5000, -5000, -5000, -5000}, 5, 0, 0, "0-1", "\a0-1 {White resigns}\n"},
      {"an increment of 2 s does not", kStart, kWhite, 9, 5, 5, 1, 10, 200, 0, 0, 0,
       {-5000, -5000, -5000, -5000, -5000}, 0, 0, 0, "*", ""},
      {"five searches at the draw score offer", kStart, kWhite, 9, 5, 5, 1, 4, 0, 3000, 0, 0,
       {1, 0, 2, 1, -1}, 0, 0, 1, "*", "\nI offer a draw.\n\n\a"},
      {"three moves out of book are too few", kStart, kWhite, 9, 5, 5, 1, 3, 0, 3000, 0, 0,
       {1, 1, 1, 1, 1}, 0, 0, 0, "*", ""},
      {"a value 2 off the draw score breaks the run", kStart, kWhite, 9, 5, 5, 1, 10, 0, 3000, 0,
       0, {1, 1, 3, 1}, 0, 1, 0, "*", ""},
      {"draw offers off", kStart, kWhite, 9, 5, 5, 0, 10, 0, 3000, 0, 0, {1, 1, 1, 1, 1}, 0, 0,
       0, "*", ""},
      // Two minor pieces each and no pawns: an offer at once, without any count.
      {"KBN against KNN", "4k3/8/8/3nn3/8/8/8/3BNK2 w - - 0 1", kWhite, 9, 5, 5, 1, 0, 0, 0, 0, 0,
       {1}, 0, 0, 1, "*", "\nI offer a draw.\n\n\a"},
      {"KBN against KNN away from the draw score", "4k3/8/8/3nn3/8/8/8/3BNK2 w - - 0 1", kWhite, 9,
       5, 5, 1, 0, 0, 0, 0, 0, {40}, 0, 0, 0, "*", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    search_block* tree = testing_support::SetFen(c.fen);
    // Set after the position is loaded, because the FENs have White to move while some rows have
    // the engine play Black.
    side_to_move = root_side = search_side = c.engine;
    // The engine's own draw score is 1. The row 1, 0, 2, 1, -1 counts all five values, -1
    // included, and offers, while 3 breaks a run. In the last row 40 is too far off even for the
    // offer made on material.
    side_draw_score[c.engine] = 1;
    side_draw_score[c.engine ^ 1] = -1;
    resign_threshold = c.threshold, resign_count = c.count, draw_count = c.draws;
    draw_offers_on = c.offers, moves_out_of_book = c.out_of_book;
    clock_increment = c.increment, clock_left[c.engine ^ 1] = c.opponent_clock;
    resign_counter = c.start_resign, draw_counter = c.start_draw, draw_offered = 0;
    SetPgnTag(kTagResult, "*");
    std::string printed;
    for (int value : c.values) {
      testing::internal::CaptureStdout();
      ConsiderResignOrDraw(tree, value);
      printed = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(resign_counter, c.resign_counter);
    EXPECT_EQ(draw_counter, c.draw_counter);
    EXPECT_EQ(draw_offered, c.draw_offered);
    EXPECT_STREQ(pgn_tags[kTagResult], c.result);
    EXPECT_EQ(printed, c.printed);
  }
}

// A resign_count below 1 still needs a losing value. The counter starts at 0, which is already not
// below a count of 0 or -3, so comparing the two alone would resign a game valued at 500. With
// -1000 the first search is enough. The last two rows show that draw_offered drops from 1 to 0 at
// the next search, whether that search resigns or plays on.
TEST_F(ResignDraw, CountsBelowOneAndEarlierOffers) {
  const char* kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  struct {
    const char* what;
    int count;
    int offered_before;
    int value;
    const char* result;
    int offered_after;
  } cases[] = {
      {"count 0, a won game", 0, 0, 500, "*", 0},
      {"count -3, a won game", -3, 0, 500, "*", 0},
      {"count 0, a lost game", 0, 0, -1000, "0-1", 0},
      {"a resignation withdraws the last offer", 1, 1, -1000, "0-1", 0},
      {"a plain search withdraws it too", 5, 1, 500, "*", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    search_block* tree = testing_support::SetFen(kStart);
    side_to_move = root_side = search_side = kWhite;
    side_draw_score[kWhite] = side_draw_score[kBlack] = 0;
    moves_out_of_book = 10;
    clock_left[kBlack] = 3000;
    resign_threshold = 9, resign_count = c.count;
    resign_counter = draw_counter = 0;
    draw_offered = c.offered_before;
    SetPgnTag(kTagResult, "*");
    testing::internal::CaptureStdout();
    ConsiderResignOrDraw(tree, c.value);
    testing::internal::GetCapturedStdout();
    EXPECT_STREQ(pgn_tags[kTagResult], c.result);
    EXPECT_EQ(draw_offered, c.offered_after);
  }
}

// The same decisions are worded for whoever reads the output: xboard gets resign or offer draw, a
// server gets *draw, and neither text carries the bell. With both modes set the xboard form is
// used, as the third row shows.
TEST_F(ResignDraw, ProtocolForms) {
  testing_support::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  side_to_move = root_side = search_side = kWhite;
  side_draw_score[kWhite] = 1;
  moves_out_of_book = 10;
  clock_left[kBlack] = 3000;
  struct {
    int gui, server;
    std::vector<int> values;
    const char* printed;
  } cases[] = {
      {1, 0, {-5000, -5000, -5000, -5000, -5000}, "resign\n0-1 {White resigns}\n"},
      {1, 0, {1, 1, 1, 1, 1}, "offer draw\n"},
      {1, 1, {1, 1, 1, 1, 1}, "offer draw\n"},
      {0, 1, {1, 1, 1, 1, 1}, "\n*draw\n"},
  };
  for (const auto& c : cases) {
    gui_mode = c.gui, server_mode = c.server;
    resign_counter = draw_counter = 0;
    std::string printed;
    for (int value : c.values) {
      testing::internal::CaptureStdout();
      ConsiderResignOrDraw(search_blocks[0], value);
      printed = testing::internal::GetCapturedStdout();
    }
    EXPECT_EQ(printed, c.printed) << c.gui << c.server;
  }
}

// GameOverState answers 0 when the side has a legal move, 1 for stalemate and 2 for mate. The
// fourth position is the stalemate one plus a black pawn on a2, whose step to a1 is enough to turn
// 1 into 0.
TEST(GameOver, LegalMovesStalemateAndMate) {
  struct {
    const char* fen;
    int side;
    int state;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", kWhite, 0},
      // Every king move is illegal, and the king is not in check.
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", kBlack, 1},
      {"7k/6Q1/6K1/8/8/8/8/8 b - - 0 1", kBlack, 2},
      {"7k/5Q2/6K1/8/8/8/p7/8 b - - 0 1", kBlack, 0},
      // A smothered mate.
      {"6rk/5Npp/8/8/8/8/8/6K1 b - - 0 1", kBlack, 2},
  };
  for (const auto& c : cases) {
    testing_support::SetFen(c.fen);
    EXPECT_EQ(GameOverState(c.side), c.state) << c.fen;
  }
}

namespace {

// A game-history file of its own for each test.
struct GameRecord : ::testing::Test {
  FILE* saved = nullptr;
  void SetUp() override {
    testing_support::Block();
    saved = move_record_file;
    move_record_file = tmpfile();
    side_to_move = kWhite;
    game_move_number = 1;
  }
  void TearDown() override {
    fclose(move_record_file);
    move_record_file = saved;
    side_to_move = kWhite;
    game_move_number = 1;
  }
  // Reads the whole file back as text. One stream needs the flush or a seek between writing and
  // reading. Reading leaves the position at the end of the file, so the record functions have to
  // find their slot themselves in the calls that follow.
  std::string Contents() {
    fflush(move_record_file);
    rewind(move_record_file);
    std::string text;
    int c;
    while ((c = fgetc(move_record_file)) != EOF) text.push_back(static_cast<char>(c));
    return text;
  }
};

}  // namespace

// A slot number is twice the move number less one, plus one for Black: move 5 for Black gives 2 *
// 4 + 1 = 9. Each slot takes ten bytes, the text right-aligned in nine columns and a newline, so a
// slot can be rewritten without shifting the others.
TEST_F(GameRecord, SlotsHoldOneHalfMoveEach) {
  EXPECT_EQ(MoveRecordSlot(1, kWhite), 0);
  EXPECT_EQ(MoveRecordSlot(1, kBlack), 1);
  EXPECT_EQ(MoveRecordSlot(5, kBlack), 9);
  WriteMoveRecord(0, "e4");
  WriteMoveRecord(1, "e5");
  WriteMoveRecord(2, "Nf3");
  WriteMoveRecord(1, "c5");  // a slot is written over in place
  EXPECT_EQ(Contents(), "       e4\n       c5\n      Nf3\n");
  char text[kMoveTextSize];
  EXPECT_EQ(ReadMoveRecord(2, text), 1);
  EXPECT_STREQ(text, "Nf3");
  EXPECT_EQ(ReadMoveRecord(3, text), 0);  // beyond the end
  EXPECT_STREQ(text, "");
  // Slot 5 begins at byte 50 while the file ends at byte 30, so slots 3 and 4 become a gap.
  WriteMoveRecord(5, "d4");
  EXPECT_EQ(ReadMoveRecord(4, text), 0);  // a gap never written holds no word
  WriteMoveRecord(6, "exd8=Q+ and more");  // never wider than its slot
  // Slot 6 begins at byte 60, and its text is cut to the nine characters exd8=Q+ a.
  EXPECT_EQ(Contents().substr(60), "exd8=Q+ a\n");
}

// A pass right after a pass cancels it: the side steps back and the file stays as it is. Otherwise
// the word pass goes into the slot of the side to move and the turn passes on, with the number
// rising after Black's.
TEST_F(GameRecord, PassesChangeTheSideAndTwoCancelOut) {
  struct {
    int side, number;
    const char* record;
  } steps[] = {
      {kBlack, 1, "     pass\n"},  // black with White to move: White's move is passed
      {kWhite, 1, "     pass\n"},  // and white takes that pass back, writing nothing
      {kBlack, 1, "     pass\n"},
  };
  for (const auto& step : steps) {
    RecordPassMove();
    EXPECT_EQ(side_to_move, step.side);
    EXPECT_EQ(game_move_number, step.number);
    EXPECT_EQ(Contents(), step.record);
  }
  // After a move a pass is written into the slot of the side to move.
  WriteMoveRecord(1, "e5");
  side_to_move = kWhite;
  game_move_number = 2;
  RecordPassMove();
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(game_move_number, 2);
  RecordPassMove();
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(game_move_number, 2);
  // Taking back the pass left its text in slot 2; the place in the game is told by side and
  // number, not by the length of the file.
  EXPECT_EQ(Contents(), "     pass\n       e5\n     pass\n");
  // White plays d4 in place of the pass taken back; Black's pass then moves the number on.
  WriteMoveRecord(2, "d4");
  side_to_move = kBlack;
  RecordPassMove();
  EXPECT_EQ(side_to_move, kWhite);
  EXPECT_EQ(game_move_number, 3);
  EXPECT_EQ(Contents(), "     pass\n       e5\n       d4\n     pass\n");
}

TEST_F(GameRecord, HistoryListsTheMovesPlayed) {
  const char* moves[] = {"e4", "e5", "Nf3", "Nc6", "Bb5"};
  for (int i = 0; i < 5; i++) WriteMoveRecord(i, moves[i]);
  struct {
    // Together these say how many half-moves to list: Black at move 3 means 2 * 2 + 1 = 5, so Bb5
    // is shown with dots for the reply still to come. White at move 9 asks for 16, and the listing
    // stops after the five on file.
    int side, number;
    const char* listing;
  } cases[] = {
      {kWhite, 1, "    white       black\n"},
      {kBlack, 1, "    white       black\n  1  e4          ...\n"},
      {kWhite, 3, "    white       black\n  1  e4          e5        \n  2  Nf3         Nc6       \n"},
      {kBlack, 3,
       "    white       black\n  1  e4          e5        \n  2  Nf3         Nc6       \n"
       "  3  Bb5         ...\n"},
      // Slots that cannot be read end the listing.
      {kWhite, 9,
       "    white       black\n  1  e4          e5        \n  2  Nf3         Nc6       \n"
       "  3  Bb5         ...\n"},
  };
  for (const auto& c : cases) {
    side_to_move = c.side;
    game_move_number = c.number;
    snprintf(command_line, sizeof(command_line), "history");
    testing::internal::CaptureStdout();
    Option(search_blocks[0]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.listing) << c.side << " " << c.number;
  }
}

// The rows build on each other, as nothing resets the number between them: a refused line must
// leave the 7 or 9999 set earlier. The last number is too big for a 32-bit int and still has to be
// refused, not wrapped into range.
TEST_F(GameRecord, MoveNumberOutsideItsRangeIsRefused) {
  struct {
    const char* line;
    int number;
    const char* printed;
  } cases[] = {
      {"mn 7", 7, "move number set to 7\n"},
      {"mn 0", 7, "ERROR, move number must be >= 1\n"},
      {"mn -3", 7, "ERROR, move number must be >= 1\n"},
      {"mn", 7, "usage:  mn <number>\n"},
      {"mn 9999", 9999, "move number set to 9999\n"},
      {"mn 10000", 9999, "ERROR, move number must be <= 9999\n"},
      {"mn 99999999999", 9999, "ERROR, move number must be <= 9999\n"},
  };
  for (const auto& c : cases) {
    snprintf(command_line, sizeof(command_line), "%s", c.line);
    testing::internal::CaptureStdout();
    Option(search_blocks[0]);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.line;
    EXPECT_EQ(game_move_number, c.number) << c.line;
  }
}

// The claims are made for White just after its move, so the positions have Black to move. A
// fifty-move count of 100 half-moves is claimed and 99 is not. Material claims also need the
// engine's last value to be at the draw score: a lone knight is claimed at 1 but not at 40.
TEST(DrawClaims, RulesAndWhereTheResultLinesGo) {
  struct {
    const char* fen;
    int fifty;
    int last_value;  // the engine's last search value; the draw score is 1 for White
    int after_my_move;
    int gui;
    const char* printed;
    const char* results;  // xboard result lines kept for after the move
    // Starting from 77 shows which claims write it: the fifty-move claim replaces it with White's
    // draw score 1, while the material claims leave it alone.
    int value;            // the value afterwards (it starts at 77)
  } cases[] = {
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 100, 0, 0, 0,
       "I claim a draw by the 50 move rule.\n", "", 1},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 99, 0, 0, 0, "", "", 77},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", 100, 0, 1, 1,
       "I claim a draw by the 50 move rule after my move.\n", "1/2-1/2 {Drawn by 50-move rule}\n",
       1},
      // Lone kings, and a knight against a king, at the draw score: no mate is possible.
      {"4k3/8/8/8/8/8/8/4K3 b - - 0 1", 0, 1, 0, 0,
       "I claim a draw due to insufficient material.\n", "", 77},
      {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", 0, 1, 1, 1,
       "I claim a draw due to insufficient material after my move.\n",
       "1/2-1/2 {Insufficient material}\n", 77},
      {"4k3/8/8/8/8/8/8/3NK3 b - - 0 1", 0, 40, 0, 0, "", "", 77},
      // Two knights win nothing against a lone king; a rook does.
      {"4k3/8/8/8/8/8/8/2NNK3 b - - 0 1", 0, 1, 0, 0,
       "I claim a draw due to insufficient material.\n", "", 77},
      {"4k3/8/8/8/8/8/8/3RK3 b - - 0 1", 0, 1, 0, 0, "", "", 77},
      {"4k3/8/8/8/8/8/8/2BNK3 b - - 0 1", 0, 1, 0, 0, "", "", 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fen);
    search_block* tree = testing_support::SetFen(c.fen);
    tree->ply_states[0].fifty_move_count = static_cast<uint8_t>(c.fifty);
    side_to_move = kWhite;  // the side that has just moved
    side_draw_score[kWhite] = 1;
    side_draw_score[kBlack] = -1;
    last_move_value = c.last_value;
    gui_mode = c.gui;
    char results[256] = "";
    int value = 77;
    testing::internal::CaptureStdout();
    ClaimDraws(tree, 0, kWhite, c.after_my_move, &value, c.after_my_move ? results : nullptr,
               sizeof(results));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_STREQ(results, c.results);
    EXPECT_EQ(value, c.value);
  }
  gui_mode = 0;
  last_move_value = 0;
}

TEST(DrawClaims, ThirdOccurrenceOnlyIsClaimed) {
  // Knights out and back: every position comes up again four plies later.
  search_block* tree =
      testing_support::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8", "Nf3",
                         "Nf6", "Ng1", "Ng8", "Nf3"};
  int side = kWhite;
  std::vector<int> claimed;
  for (int i = 0; i < 13; i++) {
    char text[8];
    snprintf(text, sizeof(text), "%s", moves[i]);
    const packed_move move = TextToMove(tree, text, 0, side, 1);
    ASSERT_NE(move, 0) << moves[i];
    // The move has to be on the board first, since the claim is about the position it leads to;
    // side is still the side that moved.
    MakeGameMove(tree, move, side);
    int value = 0;
    side_to_move = side;
    testing::internal::CaptureStdout();
    ClaimDraws(tree, 0, side, 0, &value, nullptr, 0);
    // Printed text is the sign of a claim, noted by ply counted from 1. The start position itself
    // is the first occurrence, ply 4 brings the second and ply 8 the third.
    if (!testing::internal::GetCapturedStdout().empty()) claimed.push_back(i + 1);
    side ^= 1;
  }
  // The start position comes up for the third time after ply 8, the positions after plies 1 to 3
  // after plies 9 to 11; the fourth occurrences (plies 12 and 13) are not claimed again.
  EXPECT_EQ(claimed, (std::vector<int>{8, 9, 10, 11}));
  side_to_move = kWhite;
}
