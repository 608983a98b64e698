#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/commands.h"
#include "game/positions/pgn_reader.h"
#include "tests/support/engine_setup.h"

namespace {

// A PGN text in a temporary file, read back through the reader.
struct PgnFile {
  FILE* file;
  explicit PgnFile(const std::string& text) {
    file = tmpfile();
    fwrite(text.data(), 1, text.size(), file);
    rewind(file);
    ReadPgnToken(nullptr, kPgnMoves);
  }
  ~PgnFile() { fclose(file); }
};

// One item handed out: the result and command_line.
struct Item {
  int result;
  std::string text;
  bool operator==(const Item& other) const { return result == other.result && text == other.text; }
};
std::ostream& operator<<(std::ostream& out, const Item& item) {
  return out << "{" << item.result << ", \"" << item.text << "\"}";
}

std::vector<Item> ReadAll(const std::string& text, int mode, int stop_at_next_game = 0) {
  PgnFile pgn(text);
  std::vector<Item> items;
  for (int result; (result = ReadPgnToken(pgn.file, mode, stop_at_next_game)) != kPgnEnd;) {
    items.push_back({result, command_line});
    if (items.size() > 10000) break;
  }
  return items;
}

std::vector<std::string> Tokens(const std::string& text) {
  std::vector<std::string> tokens;
  for (const Item& item : ReadAll(text, kPgnMoves))
    if (item.result == kPgnToken) tokens.push_back(item.text);
  return tokens;
}

void ResetTags() {
  for (int tag = 0; tag < kPgnTags; tag++) SetPgnTag(tag, "-");
  white_elo_text[0] = black_elo_text[0] = 0;
}

// Movetext in the forms real files write it, and the tokens that come out in mode 0.
TEST(PgnReader, MovetextTokens) {
  const struct {
    const char* movetext;
    std::vector<std::string> tokens;
  } cases[] = {
      {"1.e4 e5 2.Nf3", {"e4", "e5", "Nf3"}},
      {"12...Nf6 13. O-O 0-0-0 0-0+ O-O-O#", {"Nf6", "O-O", "0-0-0", "0-0+", "O-O-O#"}},
      // Results: "1-0" comes out as "-0"; "*" and NAGs are dropped.
      {"1. e4 $1 e5 $14 * 1-0 1/2-1/2 0-1", {"e4", "e5", "-0", "/2-1/2", "-1"}},
      {"1. e4 (1. d4 d5 (1... Nf6 2. c4) 2. c4) 1... e5 2. Nf3", {"e4", "e5", "Nf3"}},
      // Braces and parentheses touching the moves.
      {"1. e4{best}e5 2.Nf3(2.f4)Nc6", {"e4", "e5", "Nf3", "Nc6"}},
      // Inside a comment only braces count; a clock comment holds brackets.
      {"1. e4 { a (note } e5 { [%clk 0:03:00] } 2. Nf3 {[%eval 0.3] [%clk 0:02:59]} Nc6",
       {"e4", "e5", "Nf3", "Nc6"}},
      // A comment over several lines; a ";" comment to the end of its line; an escape line.
      {"1. e4 {a comment\n(with) lines\n[%clk 1:00:00]} e5 ; Nf3 is better\n% Qh5 escape\n2. Nc3",
       {"e4", "e5", "Nc3"}},
      {"1. e4 e5 2. exd6 e.p. 2... c5", {"e4", "e5", "exd6", "e.p.", "c5"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.movetext), c.tokens) << c.movetext;
}

// Mode 1 hands out the first move-like word of each comment or variation with result 2.
TEST(PgnReader, GroupWordsInModeOne) {
  const std::vector<Item> want = {{kPgnToken, "e4"}, {kPgnGroupWord, "e3"},
                                  {kPgnGroupWord, "good"}, {kPgnToken, "d5"}};
  EXPECT_EQ(ReadAll("e4 (e3 d5) {good} d5\n", kPgnGroups), want);
  const std::vector<Item> numbers = {{kPgnToken, "e4"}, {kPgnGroupWord, "Nf6"},
                                     {kPgnGroupWord, "0-0"}, {kPgnToken, "e5"}};
  EXPECT_EQ(ReadAll("1. e4 (1... Nf6 2. e5) {12. 0-0} 1... e5\n", kPgnGroups), numbers);
}

// Tag names are compared exactly: the tags that merely begin with a roster name, which real
// files carry on almost every game, leave the roster tags alone.
TEST(PgnReader, TagLinesFillTheirOwnTagsOnly) {
  ResetTags();
  const std::string tags =
      "[Event \"Tata Steel Masters\"]\n"
      "[EventDate \"2024.01.13\"]\n"
      "[Site \"Wijk aan Zee NED\"]\n"
      "[Date \"2024.01.14\"]\n"
      "[Round \"2.3\"]\n"
      "[White \"Carlsen, Magnus\"]\n"
      "[WhiteTitle \"GM\"]\n"
      "[WhiteElo \"2830\"]\n"
      "[WhiteFideId \"1503014\"]\n"
      "[Black \"Giri, \\\"Anish\\\"\"]\n"
      "[BlackTitle \"GM\"]\n"
      "[BlackElo \"2749\"]\n"
      "[BlackRatingDiff \"-4\"]\n"
      "[BlackTeam \"NED\"]\n"
      "[Result \"1/2-1/2\"]\n"
      "[ResultDetail \"agreed\"]\n"
      "[Annotator no quotes]\n"
      "\n1. d4 1/2-1/2\n";
  const std::vector<Item> items = ReadAll(tags, kPgnMoves);
  ASSERT_EQ(items.size(), 19u);
  EXPECT_EQ(items[0], (Item{kPgnTag, "[Event \"Tata Steel Masters\"]"}));
  EXPECT_EQ(items[17], (Item{kPgnToken, "d4"}));
  EXPECT_STREQ(pgn_tags[kTagEvent], "Tata Steel Masters");
  EXPECT_STREQ(pgn_tags[kTagSite], "Wijk aan Zee NED");
  EXPECT_STREQ(pgn_tags[kTagDate], "2024.01.14");
  EXPECT_STREQ(pgn_tags[kTagRound], "2.3");
  EXPECT_STREQ(pgn_tags[kTagWhite], "Carlsen, Magnus");
  EXPECT_STREQ(pgn_tags[kTagBlack], "Giri, \"Anish\"");
  EXPECT_STREQ(pgn_tags[kTagResult], "1/2-1/2");
  EXPECT_STREQ(white_elo_text, "2830");
  EXPECT_STREQ(black_elo_text, "2749");
  // A value is cut to 127 characters.
  ReadAll("[Event \"" + std::string(300, 'x') + "\"]\n", kPgnMoves);
  EXPECT_EQ(std::string(pgn_tags[kTagEvent]), std::string(127, 'x'));
}

// A FEN tag sets its position and is not handed out; the next game's first tag line empties the
// start text, so the FEN of one game never reaches the next.
TEST(PgnReader, FenTagBelongsToItsGame) {
  testing_support::PrepareEngine();
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 b - -";
  const std::string games = "[Event \"one\"]\n[SetUp \"1\"]\n[FEN \"" + fen +
                            " 0 1\"]\n\n1... Kd7 *\n\n[Event \"two\"]\n\n1. e4 *\n";
  PgnFile pgn(games);
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnTag);  // Event
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnTag);  // SetUp
  // The FEN line is taken in by the call that returns the first move.
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnToken);
  EXPECT_STREQ(command_line, "Kd7");
  EXPECT_EQ(std::string(start_position_text), fen);
  EXPECT_EQ(side_to_move, kBlack);
  EXPECT_EQ(game_move_number, 1);
  EXPECT_EQ(search_blocks[0]->position.TotalAllPieces, 3);
  EXPECT_NE(PgnTokenToMove(search_blocks[0], command_line, 0, side_to_move), 0);
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnTag);  // Event "two"
  EXPECT_STREQ(start_position_text, "");
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnToken);
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnEnd);
  start_position_text[0] = 0;
  SetupStartPosition(search_blocks[0]);
  side_to_move = kWhite;
}

// With stop_at_next_game the next game's first tag line is left for the next call.
TEST(PgnReader, StopsBeforeTheNextGame) {
  ResetTags();
  const std::string games = "[Event \"one\"]\n1. e4 e5\n[Event \"two\"]\n[Site \"x\"]\n1. d4\n";
  const std::vector<Item> want = {{kPgnTag, "[Event \"one\"]"}, {kPgnToken, "e4"},
                                  {kPgnToken, "e5"},           {kPgnNextGame, "e5"},
                                  {kPgnTag, "[Event \"two\"]"}, {kPgnTag, "[Site \"x\"]"},
                                  {kPgnToken, "d4"}};
  PgnFile pgn(games);
  std::vector<Item> items;
  for (int result; (result = ReadPgnToken(pgn.file, kPgnMoves, 1)) != kPgnEnd;) {
    items.push_back({result, command_line});
    if (result == kPgnNextGame) {
      EXPECT_STREQ(pgn_tags[kTagEvent], "one");
    }
  }
  EXPECT_EQ(items, want);
  // Without it the tag lines simply come out.
  EXPECT_EQ(ReadAll(games, kPgnMoves).size(), 6u);
}

// Lines of any length are read whole; CRLF and a byte-order mark read as if absent.
TEST(PgnReader, LongLinesCrlfAndByteOrderMark) {
  std::string movetext;
  std::vector<std::string> want;
  for (int move = 1; move <= 400; move++) {
    movetext += std::to_string(move) + ". Nf3 { [%clk 0:02:59] } " + std::to_string(move) +
                "... Nf6 { [%clk 0:02:58] } " + std::to_string(move) + ". Ng1 " +
                std::to_string(move) + "... Ng8 ";
    want.insert(want.end(), {"Nf3", "Nf6", "Ng1", "Ng8"});
  }
  ASSERT_GT(movetext.size(), 20000u);
  EXPECT_EQ(Tokens(movetext + "*\n"), want);

  ResetTags();
  const std::vector<Item> items =
      ReadAll("\xEF\xBB\xBF[Event \"crlf\"]\r\n[Site \"a\rb\"]\r\n\r\n1. e4\r\ne5 1-0\r\n", kPgnMoves);
  const std::vector<Item> crlf = {{kPgnTag, "[Event \"crlf\"]"}, {kPgnTag, "[Site \"a b\"]"},
                                  {kPgnToken, "e4"}, {kPgnToken, "e5"}, {kPgnToken, "-0"}};
  EXPECT_EQ(items, crlf);
  EXPECT_STREQ(pgn_tags[kTagEvent], "crlf");
}

// A "play" comment right after a move gives pgn_play_value for that move only; a number too
// large for the value is held at its largest.
TEST(PgnReader, PlayValue) {
  PgnFile pgn("e4 {play 7} e5 {no number here} Nf3 { play  25 percent } Nc6 {play 99999999999999999999}\n");
  const int want[] = {7, 0, 25, 2147483647};
  for (int value : want) {
    ASSERT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnToken);
    EXPECT_EQ(pgn_play_value, value) << command_line;
  }
}

// A brace never closed is reported after 100 lines and reading goes on with the line just read.
TEST(PgnReader, UnclosedCommentEndsAfterAHundredLines) {
  std::string text = "1. e4 {never closed\n";
  for (int i = 0; i < 99; i++) text += "Qh5 words\n";
  text += "e5 Nf3\n";
  testing::internal::CaptureStdout();
  const std::vector<std::string> tokens = Tokens(text);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(tokens, (std::vector<std::string>{"e4", "e5", "Nf3"}));
  EXPECT_NE(out.find("ERROR.  comment spans over 100 lines, starting at line 1\n"), std::string::npos);
}

// Mode -1 drops the rest of the line; mode -2 reports the line number.
TEST(PgnReader, DropLineAndLineNumber) {
  PgnFile pgn("1. e4 e5 2. Nf3\n\n2... Nc6\n");
  ASSERT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnToken);
  EXPECT_STREQ(command_line, "e4");
  ASSERT_EQ(ReadPgnToken(pgn.file, kPgnDropLine), kPgnToken);
  EXPECT_STREQ(command_line, "Nc6");
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnLineNumber), 3);
  EXPECT_EQ(ReadPgnToken(pgn.file, kPgnMoves), kPgnEnd);
}

TEST(PgnReader, TokenToMove) {
  search_block* tree = testing_support::SetFen(
      "rnbqk2r/pppp1ppp/5n2/2b1p3/3PP3/5N2/PPP2PPP/RNBQKB1R w KQkq -");
  side_to_move = kWhite;
  const struct {
    const char* text;
    bool move;
  } cases[] = {
      {"dxc5", true}, {"dxe5!?", true}, {"Nxe5", true}, {"12.Nxe5", true}, {"Bc4", true},
      {"Qh5", false},  // blocked
      {"-0", false},  {"/2-1/2", false}, {"e.p.", false}, {"Ke2", true}, {"O-O", false},
  };
  for (const auto& c : cases) {
    char text[64];
    snprintf(text, sizeof text, "%s", c.text);
    EXPECT_EQ(PgnTokenToMove(tree, text, 0, kWhite) > 0, c.move) << c.text;
  }
  char exit_word[] = "exit";
  EXPECT_EQ(PgnTokenToMove(tree, exit_word, 0, kWhite), -1);
  // Castling with zeros and a check mark, and an "e.p." glued to the capture.
  tree = testing_support::SetFen("4k3/8/8/3pP3/8/8/8/4K2R w K d6");
  const char* const moves[] = {"0-0", "0-0+", "exd6e.p.", "exd6", "5.exd6"};
  for (const char* text : moves) {
    char copy[64];
    snprintf(copy, sizeof copy, "%s", text);
    EXPECT_GT(PgnTokenToMove(tree, copy, 0, kWhite), 0) << text;
  }
  EXPECT_EQ(PgnTokenLooksLikeMove("Qh5"), 1);
  EXPECT_EQ(PgnTokenLooksLikeMove("e.p."), 0);
  EXPECT_EQ(PgnTokenLooksLikeMove("-0"), 0);
  testing_support::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
}

}  // namespace
