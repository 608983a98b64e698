/*
 * These tests pin down, character by character, the text a search shows: scores, counts, variation
 * lines, fail-high and fail-low lines, messages to a chess server or interface, and the closing
 * statistics. The output functions read many globals, so the fixture resets them around each test
 * and the table-driven tests set what a row needs before capturing standard output. PrintVariation
 * and PrintFailHighLowLine build a move text, keep it in post_text and can pass it on to
 * PostAnalysis. That is why post_text is checked beside the console text.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"

using testing_support::BlockPtr;

namespace {

const char kStart[] = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";
const char kAfterE4[] = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -";
// Continuation lines are indented by 36 blanks, exactly the width of the depth, time and score
// columns in front of the moves.
const std::string kIndent(36, ' ');

// The first two arguments are the from and to squares, counted from a1 = 0: 12 is e2 and 28 is e4.
const packed_move kE4 = PackMove(12, 28, kPawn, 0, 0);
const packed_move kE5 = PackMove(52, 36, kPawn, 0, 0);
const packed_move kNf3 = PackMove(6, 21, kKnight, 0, 0);
const packed_move kNc6 = PackMove(57, 42, kKnight, 0, 0);
const packed_move kBb5 = PackMove(5, 33, kBishop, 0, 0);
const packed_move kA6 = PackMove(48, 40, kPawn, 0, 0);
const packed_move kNf6 = PackMove(62, 45, kKnight, 0, 0);
// Nf3, Nf6, Ng1 and Ng8 played in turn bring back the starting position, which the repetition and
// longest-line tests rely on.
const packed_move kNg1 = PackMove(21, 6, kKnight, 0, 0);
const packed_move kNg8 = PackMove(45, 62, kKnight, 0, 0);

int32_t fake_now;
// Installed through clock_override, this makes the time that is read equal to fake_now, so printed
// times don't depend on the machine.
int32_t FakeClock() { return fake_now; }

// Sets the globals the output depends on to one known state: noise not yet passed, nothing sent to
// a server, no clock override. Tests that loop over cases call it again for each row, so a setting
// from one row can't leak into the next.
void ResetOutputState() {
  display_mask = 0xcff, line_length = 80, noise_level = 200000, noise_passed = 0;
  game_move_number = 1, iteration_depth = 5, root_list_size = 0, thread_limit = 0;
  kibitz_level = 0, kibitz_channel = 0, channel_title[0] = 0, server_mode = 0, post_on = 0;
  searching_for_ponder_move = 0, search_start_time = 0, search_clock = 0, post_text[0] = 0;
  clock_override = nullptr;
}

class SearchOutput : public ::testing::Test {
 protected:
  void SetUp() override {
    testing_support::PrepareEngine();
    // An entry left in the table by another test could lengthen a line that ends in a hash hit, so
    // the tables are emptied before and after each test.
    ClearHashTables();
    ResetOutputState();
    block = testing_support::NewBlock();
    SetRoot(kStart);
  }
  void TearDown() override {
    ResetOutputState();
    ClearHashTables();
  }
  void SetRoot(const char* fen) {
    ASSERT_TRUE(testing_support::SetFen(block.get(), fen));
    // The moves of a line start at ply 1, so the root's state is needed there as well as at ply 0.
    block->ply_states[1] = block->ply_states[0];
  }
  // Builds a line as the search leaves it: the first move is at path[1], path[0] is unused, and
  // pathl is both the number of moves and the index of the last one. An end_kind of 1 prints as
  // <HT> and 2 as <EGTB>; 0 adds nothing.
  static variation_record Line(std::initializer_list<packed_move> moves, int end_kind = 0) {
    variation_record line = {};
    int ply = 1;
    for (packed_move m : moves) line.path[ply++] = m;
    line.pathl = static_cast<uint8_t>(moves.size());
    line.path_end_kind = static_cast<uint8_t>(end_kind);
    return line;
  }
  // Prints a line and returns what reached standard output; the block must come back unchanged.
  std::string Print(int kind, int wtm, int time, int value, variation_record* line) {
    // The search goes on with the same block after printing, so the position and both repetition
    // counts must be as they were before the call.
    const position_record before = block->position;
    const int counts[2] = {block->repetition_counts[0], block->repetition_counts[1]};
    testing::internal::CaptureStdout();
    PrintVariation(block.get(), kind, wtm, time, value, line);
    const std::string shown = testing::internal::GetCapturedStdout();
    EXPECT_EQ(memcmp(&before, &block->position, sizeof before), 0) << "position not restored";
    EXPECT_EQ(block->repetition_counts[0], counts[0]);
    EXPECT_EQ(block->repetition_counts[1], counts[1]);
    return shown;
  }
  BlockPtr block;
};

}  // namespace

// A score is given from the side selected by wtm and printed from White's, so 150 with wtm 0
// becomes -1.50. Mates count down from 32768: 32764 is 4 plies away, hence Mat02, and 32468 is the
// lowest score shown as a mate, with 300 / 2 = 150. Larger magnitudes print as infinity. INT_MIN
// is included because it has no positive counterpart in an int.
TEST(ScoreText, FixedWidthAndCompactForms) {
  const struct {
    int score, wtm;
    const char *text, *compact;
  } cases[] = {
      {0, 1, "   0.00", "+0.00"},          {150, 1, "   1.50", "+1.50"},
      {150, 0, "  -1.50", "-1.50"},         {-35, 0, "   0.35", "+0.35"},
      {32467, 1, " 324.67", "+324.67"},     {-32467, 1, "-324.67", "-324.67"},
      {32766, 1, "   Mate", "Mate"},        {32766, 0, "  -Mate", "-Mate"},
      {-32767, 1, "  -Mate", "-Mate"},      {-32767, 0, "   Mate", "Mate"},
      {32764, 1, "  Mat02", "Mat02"},       {32764, 0, " -Mat02", "-Mat02"},
      {-32764, 1, " -Mat02", "-Mat02"},     {-32764, 0, "  Mat02", "Mat02"},
      {32762, 1, "  Mat03", "Mat03"},       {-32762, 0, "  Mat03", "Mat03"},
      {32468, 1, "  Mat150", "Mat150"},     {32768, 1, "  Mat00", "Mat00"},
      {32769, 1, " +infnty", "+infnty"},    {32769, 0, " -infnty", "-infnty"},
      {-32769, 1, " -infnty", "-infnty"},   {-32769, 0, " +infnty", "+infnty"},
      {INT_MIN, 1, " -infnty", "-infnty"},  {INT_MAX, 0, " -infnty", "-infnty"},
  };
  for (const auto& c : cases) {
    EXPECT_STREQ(ScoreToText(c.score, c.wtm), c.text) << c.score << " " << c.wtm;
    EXPECT_STREQ(ScoreToCompactText(c.score, c.wtm), c.compact) << c.score << " " << c.wtm;
  }
}

// Thousands are cut off, while millions are rounded to one decimal: 999999 gives 999K, but
// 123456789 gives 123.5M. The last row needs more than 32 bits.
TEST(CountText, UnitsByMagnitude) {
  const struct {
    uint64_t count;
    const char* text;
  } cases[] = {
      {0, "0"},          {999, "999"},         {1000, "1K"},          {999999, "999K"},
      {1000000, "1.0M"}, {2500000, "2.5M"},    {123456789, "123.5M"}, {4294967296ull, "4295.0M"},
  };
  for (const auto& c : cases) EXPECT_STREQ(CountToText(c.count), c.text) << c.count;
}

TEST_F(SearchOutput, VariationLineKindsAndMoveNumbers) {
  // The two heads differ only in the arrow that marks a finished iteration; both are 36 characters
  // wide, so the moves line up.
  const std::string head6 = "                5     1.50   0.35   ";
  const std::string head5 = "                5->   1.50   0.35   ";
  const struct {
    const char* name;
    const char* fen;
    int wtm;
    int kind;
    // The mask picks both the lines and their form. 0xcbf lacks bit 64, which drops the move
    // numbers; 0xcfd lacks only bit 2, so a kind 5 line still appears; 0xcf9 lacks bits 2 and 4.
    // The text in post_text is built even when the console line is hidden.
    int32_t mask;
    std::initializer_list<packed_move> moves;
    int end_kind;
    std::string shown, post;
  } cases[] = {
      {"new best line", kStart, 1, 6, 0xcff, {kE4, kE5, kNf3}, 0,
       head6 + " 1. e4 e5 2. Nf3\n", " 1. e4 e5 2. Nf3"},
      {"end of an iteration", kStart, 1, 5, 0xcff, {kE4, kE5, kNf3}, 0,
       head5 + " 1. e4 e5 2. Nf3\n", " 1. e4 e5 2. Nf3"},
      {"without move numbers", kStart, 1, 6, 0xcbf, {kE4, kE5, kNf3}, 0, head6 + " e4 e5 Nf3\n",
       " e4 e5 Nf3"},
      {"Black to move at the root", kAfterE4, 0, 6, 0xcff, {kE5, kNf3, kNc6}, 0,
       "                5     1.50  -0.35    1. ... e5 2. Nf3 Nc6\n", " 1. ... e5 2. Nf3 Nc6"},
      {"a tablebase end", kStart, 1, 6, 0xcff, {kE4}, 2, head6 + " 1. e4 <EGTB>\n",
       " 1. e4 <EGTB>"},
      {"level 2 hidden, logged only", kStart, 1, 6, 0xcf9, {kE4}, 0, "", " 1. e4"},
      {"level 4 shown for kind 5", kStart, 1, 5, 0xcfd, {kE4}, 0, head5 + " 1. e4\n", " 1. e4"},
      {"an empty line", kStart, 1, 5, 0xcff, {}, 0, head5 + " 1.\n", " 1."},
  };
  for (const auto& c : cases) {
    SetRoot(c.fen);
    display_mask = c.mask;
    // Marks the noise level as passed, because the block has searched no nodes and the line would
    // otherwise be held back.
    noise_passed = 1;
    variation_record line = Line(c.moves, c.end_kind);
    EXPECT_EQ(Print(c.kind, c.wtm, 150, 35, &line), c.shown) << c.name;
    EXPECT_STREQ(post_text, c.post.c_str()) << c.name;
  }
}

TEST_F(SearchOutput, NoiseLevelGatesPrintingButNotThePostText) {
  variation_record line = Line({kE4, kE5});
  block->node_count = 1000;
  EXPECT_EQ(Print(6, 1, 150, 35, &line), "");
  EXPECT_STREQ(post_text, " 1. e4 e5");
  EXPECT_EQ(noise_passed.load(), 0);
  // One node above noise_level opens the gate. Passing it is remembered in noise_passed, not
  // worked out again from the node count, as the last step shows.
  block->node_count = 200001;
  EXPECT_NE(Print(6, 1, 150, 35, &line), "");
  EXPECT_EQ(noise_passed.load(), 1);
  block->node_count = 0;  // once passed it stays passed
  EXPECT_NE(Print(6, 1, 150, 35, &line), "");
}

TEST_F(SearchOutput, WrapsAtABlankWithAnIndentAndClampsTheWidth) {
  noise_passed = 1;
  const std::string head = "                5     1.50   0.35   ";
  // At width 60 the first row ends at column 52. Adding " Nc6" would make 56, yet it wraps, so the
  // usable width is a little less than line_length. A move number counts as a word of its own and
  // may be parted from its move. Zero and negative widths still put one word on each row, so the
  // wrapping always advances.
  const struct {
    int width;
    std::initializer_list<packed_move> moves;
    std::string shown;
  } cases[] = {
      {80, {kE4, kE5, kNf3, kNc6, kBb5, kA6}, head + " 1. e4 e5 2. Nf3 Nc6 3. Bb5 a6\n"},
      {60, {kE4, kE5, kNf3, kNc6, kBb5, kA6},
       head + " 1. e4 e5 2. Nf3\n" + kIndent + " Nc6 3. Bb5 a6\n"},
      {0, {kE4, kE5}, head + " 1.\n" + kIndent + " e4\n" + kIndent + " e5\n"},
      {-100, {kE4, kE5}, head + " 1.\n" + kIndent + " e4\n" + kIndent + " e5\n"},
  };
  for (const auto& c : cases) {
    line_length = c.width;
    variation_record line = Line(c.moves);
    EXPECT_EQ(Print(6, 1, 150, 35, &line), c.shown) << c.width;
  }
}

TEST_F(SearchOutput, HashHitLineIsExtendedFromTheTableWithoutRepeats) {
  // The table holds Nf6, Ng1, Ng8 and then Nf3 again in the positions after 1. Nf3.
  const struct {
    int ply, wtm;
    packed_move stored;
  } chain[] = {{2, kBlack, kNf6}, {3, kWhite, kNg1}, {4, kBlack, kNg8}, {5, kWhite, kNf3}};
  MakeMove(block.get(), 1, kNf3, kWhite);
  for (const auto& c : chain) {
    // The entry is stored before its move is made, because it belongs to the position in which
    // that move is played.
    StoreHashTable(block.get(), c.ply, 3, c.wtm, kExactBound, 0, c.stored);
    MakeMove(block.get(), c.ply, c.stored, c.wtm);
  }
  // The moves are taken back in reverse order, last one first, to return the block to the root
  // before printing.
  for (int i = 3; i >= 0; i--) UnmakeMove(block.get(), chain[i].ply, chain[i].stored, chain[i].wtm);
  UnmakeMove(block.get(), 1, kNf3, kWhite);

  noise_passed = 1;
  variation_record line = Line({kNf3}, 1);
  // After Ng8 the root position is back and the table offers Nf3 again. The extension has to stop
  // there, or it would go round the same four moves until the line was full.
  EXPECT_EQ(Print(6, 1, 150, 35, &line),
            "                5     1.50   0.35    1. Nf3 Nf6 2. Ng1 Ng8 <HT>\n");
  // The extension is written into the caller's line as well as printed, so the record grows from
  // one move to four.
  EXPECT_EQ(line.pathl, 4);
  EXPECT_EQ(line.path[2], kNf6);
  EXPECT_EQ(line.path[3], kNg1);
  EXPECT_EQ(line.path[4], kNg8);
  EXPECT_STREQ(post_text, " 1. Nf3 Nf6 2. Ng1 Ng8 <HT>");
}

// A move from the table is only a suggestion and may not fit the position. It must be checked
// before it is played on the board; here the line keeps its single move and still ends in <HT>.
TEST_F(SearchOutput, HashExtensionStopsAtAMoveThatCannotBePlayed) {
  MakeMove(block.get(), 1, kNf3, kWhite);
  // Ra8-a6 through the pawn on a7.
  StoreHashTable(block.get(), 2, 3, kBlack, kExactBound, 0, PackMove(56, 40, kRook, 0, 0));
  UnmakeMove(block.get(), 1, kNf3, kWhite);
  noise_passed = 1;
  variation_record line = Line({kNf3}, 1);
  EXPECT_EQ(Print(6, 1, 150, 35, &line), "                5     1.50   0.35    1. Nf3 <HT>\n");
  EXPECT_EQ(line.pathl, 1);
}

TEST_F(SearchOutput, LongestLineStaysWithinItsBuffers) {
  // 63 plies of knight moves with ten-digit move numbers and a hash-hit end.
  const packed_move cycle[4] = {kNf3, kNf6, kNg1, kNg8};
  const char* texts[4] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  // The expected text is built beside the path. Its 32 move numbers take 12 characters each with
  // their blanks, the 63 moves take 4 each and the ending 5, 641 in all.
  variation_record line = {};
  std::string full;
  int number = 1000000000;
  for (int ply = 1; ply <= 63; ply++) {
    line.path[ply] = cycle[(ply - 1) % 4];
    // White moves on odd plies, so the number is written there and goes up after Black's reply.
    if (ply % 2 == 1) full += " " + std::to_string(number) + ".";
    else number++;
    full += std::string(" ") + texts[(ply - 1) % 4];
  }
  full += " <HT>";
  line.pathl = 63;
  line.path_end_kind = 1;
  game_move_number = 1000000000;
  noise_passed = 1;
  thread_limit = 2;
  root_list_size = 2;
  // Both root moves carry flag 64, which together with thread_limit produces the (s=2) at the end
  // of the printed line.
  root_list[0].flags = root_list[1].flags = 64;
  const std::string shown = Print(5, 1, 150, 35, &line);
  // Makes sure that the line really is too long for post_text; otherwise the checks on cutting it
  // would prove nothing.
  ASSERT_GT(full.size(), sizeof post_text);
  // Printed: the whole line and the helper count, wrapped; joined again it is the line.
  std::string joined;
  size_t at = 0;
  while (at < shown.size()) {
    const size_t end = shown.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::string piece = shown.substr(at, end - at);
    // Each row opens with 36 characters of head or indent. The check comes before substr, which
    // throws when the start lies past the end of the string.
    ASSERT_GE(piece.size(), 36u);
    joined += piece.substr(36);
    at = end + 1;
  }
  EXPECT_EQ(joined, full + " (s=2)");
  // post_text: the longest run of whole moves that fits, without the helper count.
  const size_t kept = strlen(post_text);
  EXPECT_LT(kept, sizeof post_text);
  EXPECT_EQ(full.compare(0, kept, post_text), 0);
  EXPECT_EQ(full[kept], ' ');
  // The longest word with its blank is 12 characters, and the terminating zero makes 13. If 14 or
  // more were left free, a word that still had room would have been dropped.
  EXPECT_GT(kept, sizeof post_text - 14);
  EXPECT_EQ(line.pathl, 63);
}

TEST_F(SearchOutput, VariationPostsTheThinkingLine) {
  noise_passed = 1;
  post_on = 1;
  search_start_time = 1000;
  // 1150 - 1000 gives the same 150 as the time passed to Print, so both output lines agree on it.
  search_clock = 1150;
  block->node_count = 300000;
  variation_record line = Line({kE4, kE5, kNf3});
  EXPECT_EQ(Print(5, 1, 150, 35, &line),
            "                5->   1.50   0.35    1. e4 e5 2. Nf3\n"
            "\t 5     35     150 300000  1. e4 e5 2. Nf3\n");
}

TEST_F(SearchOutput, PostAnalysisServerAndXboardLines) {
  struct post_case {
    const char* name;
    // A lambda without captures converts to this plain function pointer. It runs after the reset,
    // so each row states only how it departs from the defaults.
    void (*setup)();
    int kind, wtm, time, value;
    uint64_t nodes;
    int egtb;
    const char* text;
    const char* shown;
  };
  // A message is sent when kibitz_level reaches its kind; adding 16 turns kibitz into whisper, as
  // 18 = 16 + 2 shows. Kinds 3, 5 and 6 also need more than 5000 nodes. With a time of 0 the speed
  // equals the node count, so 5001 nodes print as 5K/s with no division by zero. The thinking line
  // hangs on post_on instead, and for kind 4 it leaves out the first ten characters, which leaves
  // nothing of a shorter text.
  const post_case cases[] = {
      {"level 0 sends nothing", [] {}, 2, 1, 1234, 35, 12340000, 0, "e4 e5", ""},
      {"search result at level 2", [] { kibitz_level = 2; }, 2, 1, 1234, 35, 12340000, 0,
       "e4 e5", "kibitz ply=10; eval=+0.35; nps=1.0M; time=12.34; egtb=0\n"},
      {"search result and line at level 3", [] { kibitz_level = 3; }, 2, 0, 1234, 35, 12340000,
       2, "e4 e5",
       "kibitz ply=10; eval=-0.35; nps=1.0M; time=12.34; egtb=2\nkibitz e4 e5\n"},
      {"whisper", [] { kibitz_level = 18; }, 2, 1, 1234, 35, 12340000, 0, "e4",
       "whisper ply=10; eval=+0.35; nps=1.0M; time=12.34; egtb=0\n"},
      {"tell a channel", [] { kibitz_level = 4, kibitz_channel = 5; }, 4, 1, 0, 0, 10, 0, "hi",
       "tell 5 hi\n"},
      {"tell a channel with a title",
       [] {
         kibitz_level = 4, kibitz_channel = 5;
         StoreSettingText(channel_title, "ab", kChannelTitleSize);
       },
       4, 1, 0, 0, 10, 0, "hi", "tell 5 (ab)  hi\n"},
      {"a title without a channel",
       [] {
         kibitz_level = 20;
         StoreSettingText(channel_title, "ab", kChannelTitleSize);
       },
       4, 1, 0, 0, 10, 0, "hi", "whisper hi\n"},
      {"chess-server mode", [] { kibitz_level = 4, server_mode = 1; }, 4, 1, 0, 0, 10, 0, "hi",
       "*kibitz hi\n"},
      {"mate announcement", [] { kibitz_level = 1; }, 1, 1, 0, 3, 0, 0, "", "kibitz mate in 3 moves.\n\n"},
      {"mated announcement", [] { kibitz_level = 1; }, 1, 1, 0, -2, 0, 0, "",
       "kibitz mated in 2 moves.\n\n"},
      {"kind 3 needs more than 5000 nodes", [] { kibitz_level = 3; }, 3, 1, 0, 0, 5000, 0, "x", ""},
      {"kind 3 above 5000 nodes", [] { kibitz_level = 3; }, 3, 1, 0, 0, 5001, 0, "x", "kibitz x\n"},
      {"kind 5 needs more than 5000 nodes", [] { kibitz_level = 6; }, 5, 1, 0, 35, 5000, 0, "e4", ""},
      {"iteration line", [] { kibitz_level = 5; }, 5, 1, 0, 35, 5001, 0, "e4 e5",
       "kibitz d10-> 5K/s 0.00 +0.35 e4 e5 \n"},
      {"iteration line with tablebase hits", [] { kibitz_level = 5; }, 5, 1, 0, 35, 5001, 3,
       "e4 e5", "kibitz d10-> 5K/s 0.00 +0.35 e4 e5 egtb=3\n"},
      {"kind 6 needs more than 5000 nodes", [] { kibitz_level = 6; }, 6, 1, 0, 35, 5000, 0, "e4!", ""},
      {"re-search, White", [] { kibitz_level = 6; }, 6, 1, 250, 35, 6000, 0, "e4!",
       "kibitz d10+ 2K/s 2.50 >(+0.35) e4! <re-searching>\n"},
      {"re-search, Black", [] { kibitz_level = 6; }, 6, 0, 250, 35, 6000, 0, "e5!",
       "kibitz d10+ 2K/s 2.50 <(-0.35) e5! <re-searching>\n"},
      {"thinking line, White", [] { post_on = 1; }, 5, 1, 1234, 35, 100, 0, " 1. e4 e5",
       "\t10     35    1234    100  1. e4 e5\n"},
      {"thinking line, Black: White's point of view", [] { post_on = 1; }, 2, 0, 1234, 35,
       12340000, 0, "e4 e5", "\t10    -35    1234 12340000 e4 e5\n"},
      {"no thinking line for a mate announcement", [] { post_on = 1; }, 1, 1, 0, 3, 0, 0, "", ""},
      {"book text shown from its eleventh character", [] { post_on = 1; }, 4, 1, 0, 0, 0, 0,
       "book moves (e4 50%, d4 50%)", "\t10      0       0      0  (e4 50%, d4 50%)\n"},
      {"a short book text", [] { post_on = 1; }, 4, 1, 0, 0, 0, 0, "book", "\t10      0       0      0 \n"},
      {"nothing while searching for a move to ponder",
       [] { post_on = 1, kibitz_level = 6, searching_for_ponder_move = 1; }, 2, 1, 10, 0, 9000,
       0, "e4", ""},
  };
  for (const auto& c : cases) {
    ResetOutputState();
    c.setup();
    testing::internal::CaptureStdout();
    PostAnalysis(c.kind, c.wtm, 10, c.time, c.value, c.nodes, c.egtb, c.text);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.name;
  }
}

TEST_F(SearchOutput, FailHighAndFailLowLines) {
  // The sign shows which way the score moved for White, so a fail high by Black prints a minus and
  // a fail low by Black a plus. Steps 1, 2 and 3 print as 1, 3 and M. Only a fail high replaces
  // post_text; a fail low keeps the last good line.
  const struct {
    const char* name;
    const char* fen;
    int wtm, fail_high, step;
    packed_move move;
    int32_t mask;
    int level_kibitz;
    std::string shown;
    const char* post;
  } cases[] = {
      {"White fails high", kStart, 1, 1, 1, kE4, 0xcff, 0,
       "                7     2.50     +1   1. e4!                    \n", " 1. e4!"},
      {"White fails high a third time", kStart, 1, 1, 3, kE4, 0xcbf, 0,
       "                7     2.50     +M   e4!                    \n", " e4!"},
      {"Black fails high", kAfterE4, 0, 1, 2, kE5, 0xcff, 0,
       "                7     2.50     -3   1. ... e5!                    \n", " 1. ... e5!"},
      {"White fails low", kStart, 1, 0, 1, kE4, 0xcff, 0,
       "                7     2.50     -1   1. e4?                    \n", "unchanged"},
      {"Black fails low", kAfterE4, 0, 0, 3, kE5, 0xcff, 0,
       "                7     2.50     +M   1. ... e5?                    \n", "unchanged"},
      {"fail low hidden at level 4", kStart, 1, 0, 1, kE4, 0xcfb, 0, "", "unchanged"},
      {"fail high sent to the server", kStart, 1, 1, 1, kE4, 0xcff, 6,
       "                7     2.50     +1   1. e4!                    \n"
       "kibitz d7+ 2K/s 2.50 >(+0.35)  1. e4! <re-searching>\n",
       " 1. e4!"},
  };
  for (const auto& c : cases) {
    ResetOutputState();
    SetRoot(c.fen);
    display_mask = c.mask, kibitz_level = c.level_kibitz, iteration_depth = 7;
    noise_passed = 1;
    clock_override = FakeClock;
    // 1250 - 1000 is 2.50 seconds, and 6000 nodes in that time are 2400 a second, shown as 2K/s.
    search_start_time = 1000, fake_now = 1250;
    block->node_count = 6000;
    // A marker text is written after the reset, which empties post_text, so the test can tell an
    // untouched buffer from a cleared one.
    strcpy(post_text, "unchanged");
    testing::internal::CaptureStdout();
    PrintFailHighLowLine(block.get(), c.wtm, c.fail_high, c.step, c.move, 35);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.name;
    EXPECT_STREQ(post_text, c.post) << c.name;
  }
  // Before the noise level nothing is printed.
  ResetOutputState();
  // Unlike PrintVariation, which fills post_text below the noise level too, this function leaves
  // it alone until the level is passed.
  strcpy(post_text, "unchanged");
  testing::internal::CaptureStdout();
  PrintFailHighLowLine(block.get(), 1, 1, 1, kE4, 35);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_STREQ(post_text, "unchanged");
}

TEST_F(SearchOutput, StatisticsBlock) {
  search_start_time = 1000, search_clock = 2234, search_elapsed = 6500;
  block->position.material_evaluation = 300;
  block->node_count = 123456;
  block->fail_highs = 99, block->first_move_fail_highs = 90;
  block->check_extensions = 1500, block->qsearch_checks = 20;
  block->reduction_candidates = 2500000, block->reductions = 999;
  block->evaluations = 45000, block->egtb_probes = 12, block->egtb_hits = 3;
  block->ply_states[0].fifty_move_count = 7;
  // The speed on the first line comes from this estimate: 123456 nodes in 12.34 seconds would be
  // only about 10K.
  nps_estimate = 1000000;
  predicted_count = 4;
  split_count = 3, split_aborts = 1, blocks_in_use_max = 5;
  const int32_t saved_pawn = pawn_value;
  // Clearing bit 16 of the mask, as 0xcef does, leaves the first line alone. Material is divided
  // by the pawn's value, 300 / 100 = 3, and is printed undivided when that value is 0.
  const struct {
    int32_t pawn;
    int32_t mask;
    std::string shown;
  } cases[] = {
      {100, 0xcff,
       "              time=12.34  mat=3  n=123456  fh=90%  nps=1.0M\n"
       "              ext-> check=1K qcheck=20 reduce=2.5M/999\n"
       "              predicted=4  evals=45K  50move=7  EGTBprobes=12  hits=3\n"
       "              SMP->  splits=3  aborts=1  data=5/1024  elap=1:05\n"},
      {100, 0xcef, "              time=12.34  mat=3  n=123456  fh=90%  nps=1.0M\n"},
      {0, 0xcef, "              time=12.34  mat=300  n=123456  fh=90%  nps=1.0M\n"},
  };
  for (const auto& c : cases) {
    pawn_value = c.pawn, display_mask = c.mask;
    testing::internal::CaptureStdout();
    PrintSearchStatistics(block.get());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.shown) << c.pawn << " " << c.mask;
  }
  // ResetOutputState doesn't cover the pawn value or the counters below, so they are put back here
  // for later tests.
  pawn_value = saved_pawn;
  split_count = 0, split_aborts = 0, blocks_in_use_max = 0, predicted_count = 0;
  EXPECT_EQ(block->fail_highs, 99);
}
