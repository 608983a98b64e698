// EPD Kit PGN game records: golden PGN texts, the movetext wrap, and the engine's game replayed
// from the game-history file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "epdkit/kit_host.h"
#include "tests/support/epdkit_setup.h"

using kit_support::FreshKit;
using kit_support::SetKit;

namespace {

std::string Text(char* heap) {
  if (!heap) return "none";
  std::string copy = heap;
  EPDMemoryRelease(heap);
  return copy;
}

bool StartsWith(const std::string& text, const std::string& start) {
  return text.compare(0, start.size(), start) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

const char kEmptyTags[] =
    "[Event \"\"]\n[Site \"\"]\n[Date \"\"]\n[Round \"\"]\n[White \"\"]\n[Black \"\"]\n"
    "[Result \"\"]\n";

TEST(KitPgn, NewGameText) {
  FreshKit();
  EPDGame* game = EPDNewGame();
  EXPECT_EQ(Text(EPDGameText(game)), std::string(kEmptyTags) + "\n*\n\n");
  EXPECT_EQ(Text(EPDMovetextText(game)), "*\n");
  EPDDestroyGame(game);
  EXPECT_EQ(game_list_head, nullptr);
}

TEST(KitPgn, TagValuesAreEscaped) {
  FreshKit();
  EPDGame* game = EPDNewGame();
  EPDSetGameTag(game, 0, "Open \"A\" \\ B");
  EPDSetGameTag(game, 6, "1-0");
  EXPECT_TRUE(StartsWith(Text(EPDTagPairsText(game)), "[Event \"Open \\\"A\\\" \\\\ B\"]\n[Site"));
  // The Result tag does not change the result of the movetext.
  EXPECT_EQ(Text(EPDMovetextText(game)), "*\n");
  EPDSetGameResult(game, kResultDraw);
  EXPECT_EQ(Text(EPDMovetextText(game)), "1/2-1/2\n");
  EPDSetGameResult(game, 9);
  EXPECT_EQ(EPDGameResult(game), kResultDraw);
  EXPECT_EQ(EPDTagIndex("Result"), 6);
  EXPECT_EQ(EPDTagIndex("result"), -1);
  EXPECT_STREQ(EPDTagName(3), "Round");
  EPDDestroyGame(game);
}

// Plays the moves on the kit, recording each in the game before it is played.
void Play(EPDGame* game, const std::vector<const char*>& moves) {
  for (const char* text : moves) {
    EPDGenerate();
    const EPDMove* move = EPDSANDecode(text, 0);
    ASSERT_NE(move, nullptr) << text;
    const EPDMove copy = *move;
    EPDRecordPlayedMove(game, &copy);
    EPDExecuteUpdate(&copy);
    EPDClearHistory();
  }
}

TEST(KitPgn, GameStartingWithBlack) {
  FreshKit();
  ASSERT_TRUE(SetKit("rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq - fmvn 12;"));
  EPDGame* game = EPDNewGame();
  Play(game, {"Nf6", "e4", "Nxe4", "Qh5"});
  EXPECT_EQ(Text(EPDMovetextText(game)), "12. ... Nf6 13. e4 Nxe4 14. Qh5 *\n");
  EXPECT_EQ(game->move_head->environment_before.fullmove_number, 12);
  EXPECT_EQ(game->move_head->packed_board[0], 0x13);
  EXPECT_EQ(game->move_tail->kit_move.flags & kKitPlayed, kKitPlayed);
  EPDDestroyGame(game);
}

// A long game: no line reaches column 80, none begins with a blank, and each line ends only
// where the next token would not fit.
TEST(KitPgn, MovetextWraps) {
  FreshKit();
  EPDGame* game = EPDNewGame();
  std::vector<const char*> moves;
  for (int i = 0; i < 60; i++) {
    static const char* const kCycle[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
    moves.push_back(kCycle[i % 4]);
  }
  Play(game, moves);
  EPDSetGameResult(game, kResultWhiteWins);
  const std::string text = Text(EPDMovetextText(game));
  ASSERT_EQ(text.back(), '\n');
  std::vector<std::string> lines;
  std::stringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 4. Ng1 Ng8 5. Nf3 Nf6 6. Ng1 Ng8 7. Nf3 Nf6 8.");
  EXPECT_EQ(lines[4], "Ng1 Ng8 29. Nf3 Nf6 30. Ng1 Ng8 1-0");
  std::string tokens;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    EXPECT_LT(line.size(), 80u) << line;
    EXPECT_NE(line[0], ' ') << line;
    EXPECT_EQ(line.find("  "), std::string::npos);
    if (i + 1 < lines.size()) {
      const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GE(line.size() + 1 + next.size(), 80u) << line;
    }
    tokens += (i ? " " : "") + line;
  }
  EXPECT_TRUE(StartsWith(tokens, "1. Nf3 Nf6 2. Ng1 Ng8 3. Nf3 Nf6 ")) << tokens;
  EXPECT_TRUE(EndsWith(tokens, " 30. Ng1 Ng8 1-0")) << tokens;
  EPDDestroyGame(game);
}

// The engine's game state and history file, put back after each test.
class KitGameToPgn : public testing::Test {
 protected:
  void SetUp() override {
    FreshKit();
    saved_file_ = move_record_file;
    saved_number_ = game_move_number;
    saved_side_ = side_to_move;
    memcpy(saved_start_, start_position_text, sizeof saved_start_);
    start_position_text[0] = 0;
    move_record_file = tmpfile();
    ASSERT_NE(move_record_file, nullptr);
  }
  void TearDown() override {
    fclose(move_record_file);
    move_record_file = saved_file_;
    game_move_number = saved_number_;
    side_to_move = saved_side_;
    memcpy(start_position_text, saved_start_, sizeof saved_start_);
    EPDDestroyAllGames();
  }
  // Slots as the game loop writes them: "%9s\n" at 10 bytes per half-move.
  void WriteSlots(const std::vector<const char*>& texts) {
    for (size_t slot = 0; slot < texts.size(); slot++) {
      fseek(move_record_file, static_cast<long>(slot * 10), SEEK_SET);
      fprintf(move_record_file, "%9s\n", texts[slot]);
    }
    fflush(move_record_file);
  }
  // The game stands before the move of number and side (1 White).
  void StandAt(int number, int white) {
    game_move_number = number;
    side_to_move = white;
  }

 private:
  FILE* saved_file_ = nullptr;
  int saved_number_ = 1, saved_side_ = 1;
  char saved_start_[kStartTextSize];
};

TEST_F(KitGameToPgn, TwoMoves) {
  WriteSlots({"e4", "e5"});
  StandAt(2, 1);
  EXPECT_EQ(Text(EGGameToPGN()), std::string(kEmptyTags) + "\n1. e4 e5 *\n\n");
  EXPECT_EQ(kit_ply, 0);
  EXPECT_EQ(kit_board[28], kKitWhitePawn);  // the kit stands after the last move
  EXPECT_EQ(kit_board[36], kKitBlackPawn);
}

TEST_F(KitGameToPgn, NoGameFileOrNoMoves) {
  StandAt(1, 1);
  EXPECT_EQ(Text(EGGameToPGN()), std::string(kEmptyTags) + "\n*\n\n");
  FILE* file = move_record_file;
  move_record_file = nullptr;
  EXPECT_EQ(Text(EGGameToPGN()), "none");
  move_record_file = file;
}

TEST_F(KitGameToPgn, TagsAndResultOfTheGluesGame) {
  glue_game = EPDNewGame();
  EPDSetGameTag(glue_game, 0, "Spring Open");
  EPDSetGameTag(glue_game, 6, "1/2-1/2");
  EPDSetGameResult(glue_game, kResultBlackWins);
  WriteSlots({"d4", "Nf6", "Nc3"});
  StandAt(2, 0);
  const std::string text = Text(EGGameToPGN());
  EXPECT_TRUE(StartsWith(text, "[Event \"Spring Open\"]\n[Site \"\"]\n")) << text;
  EXPECT_NE(text.find("[Result \"1/2-1/2\"]\n\n1. d4 Nf6 2. Nc3 0-1\n\n"), std::string::npos) << text;
}

// Long and coordinate texts in the file read as well; checks and mates get their marks.
TEST_F(KitGameToPgn, ReadsEveryMoveForm) {
  WriteSlots({"e2e4", "e7e5", "Bf1c4", "Nb8c6", "Qd1h5", "Ng8f6", "Qh5xf7#"});
  StandAt(4, 0);
  const std::string text = Text(EGGameToPGN());
  EXPECT_NE(text.find("\n1. e4 e5 2. Bc4 Nc6 3. Qh5 Nf6 4. Qxf7# *\n\n"), std::string::npos) << text;
}

// After a take-back the slots behind the current move still hold the old moves: only the
// game as it stands is written.
TEST_F(KitGameToPgn, ReplayAfterUndoIgnoresTakenBackMoves) {
  WriteSlots({"e4", "e5", "Nf3", "Nc6", "Bb5"});
  StandAt(2, 1);
  const std::string text = Text(EGGameToPGN());
  EXPECT_NE(text.find("\n1. e4 e5 *\n\n"), std::string::npos) << text;
}

TEST_F(KitGameToPgn, PassOrAnUnreadableSlotGivesNone) {
  WriteSlots({"pass", "e5"});
  StandAt(2, 1);
  EXPECT_EQ(Text(EGGameToPGN()), "none");
  WriteSlots({"e4", "Ke7", "Qe2"});
  StandAt(2, 0);
  EXPECT_EQ(Text(EGGameToPGN()), "none");  // Ke7 is no legal move
  // The game stands at move 4 but the file holds two moves.
  fclose(move_record_file);
  move_record_file = tmpfile();
  WriteSlots({"e4", "e5"});
  StandAt(4, 1);
  EXPECT_EQ(Text(EGGameToPGN()), "none");
  EXPECT_EQ(game_list_head, nullptr);  // the replay's game is destroyed whatever happens
}

// A game set up from another position cannot be replayed from the initial array, even when its
// moves are legal there too; the initial position set up again can.
TEST_F(KitGameToPgn, GameFromASetUpPosition) {
  WriteSlots({"e4", "e5"});
  StandAt(2, 1);
  snprintf(start_position_text, kStartTextSize, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKB1R w KQkq -");
  EXPECT_EQ(Text(EGGameToPGN()), "none");
  snprintf(start_position_text, kStartTextSize, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_NE(Text(EGGameToPGN()).find("\n1. e4 e5 *\n"), std::string::npos);
}

TEST(KitGames, ListLinks) {
  FreshKit();
  EPDGame* a = EPDNewGame();
  EPDGame* b = EPDNewGame();
  EPDGame* c = EPDNewGame();
  EXPECT_EQ(game_list_head, c);
  EXPECT_EQ(game_list_tail, a);
  EPDDestroyGame(b);
  EXPECT_EQ(c->next_game, a);
  EXPECT_EQ(a->prev_game, c);
  EPDDestroyGame(a);
  EXPECT_EQ(game_list_tail, c);
  EPDDestroyGame(c);
  EXPECT_EQ(game_list_head, nullptr);
  EXPECT_EQ(game_list_tail, nullptr);
  EPDDestroyGame(nullptr);
}

}  // namespace
