/*
 * Feeds text commands to the engine's interpreter and checks what they print and which settings
 * they leave behind, along with the size, speech, alarm and table-printing helpers behind them. A
 * line travels through the global command buffer into the interpreter, which works on search block
 * 0, and the checks then read the engine's global variables. Those globals outlive a test, so
 * tests that change them put values back in their last lines. Many case tables run from top to
 * bottom on the same state, so a row that expects "unchanged" depends on the row before it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

// Runs one line through the command interpreter; returns what it printed on standard output.
std::string RunLine(const char* line, int* result = nullptr) {
  // The interpreter takes its input from the global buffer, not from an argument, so the text has
  // to be copied there first; snprintf cuts a line that is too long instead of overrunning it.
  snprintf(command_line, sizeof(command_line), "%s", line);
  // Only one stdout capture can be open at a time, so this function must not be called between
  // another CaptureStdout and its GetCapturedStdout.
  testing::internal::CaptureStdout();
  const int r = Option(search_blocks[0]);
  // The interpreter's return value is handed out only when the caller asks for it; most tests look
  // at the text or the settings alone.
  if (result) *result = r;
  return testing::internal::GetCapturedStdout();
}

// The engine is prepared before each test, but nothing is undone afterwards: a test that changes a
// setting has to restore it itself.
struct SettingsCommands : ::testing::Test {
  void SetUp() override { testing_support::PrepareEngine(); }
};

}  // namespace

// A unit is chosen by exact division: M only for a whole number of millions, otherwise K with the
// remainder dropped. So 1048576 prints as 1M, one byte more gives 1024K, and 1535 gives 1K. The
// same 1048576 in units of 1000 is no whole million and becomes 1048K. Texts are padded to five
// columns, and a longer number such as 98304M widens the field.
TEST(SizeToText, UnitsOf1024And1000) {
  const struct {
    uint64_t value;
    int units_1024;
    const char* text;
  } cases[] = {
      {0, 1, "    0"},          {1023, 1, " 1023"},        {1024, 1, "   1K"},
      {1535, 1, "   1K"},       {98304, 1, "  96K"},       {1048576, 1, "   1M"},
      {1048577, 1, "1024K"},    {3145728, 1, "   3M"},     {1572864, 1, "1536K"},
      {uint64_t(96) << 30, 1, "98304M"},                   {999, 0, "  999"},
      {1000, 0, "   1K"},       {1048576, 0, "1048K"},     {3000000, 0, "   3M"},
      {3000001, 0, "3000K"},    {0, 0, "    0"},
  };
  for (const auto& c : cases)
    EXPECT_STREQ(SizeToText(c.value, c.units_1024), c.text) << c.value << " " << c.units_1024;
}

// Reading stops at the first character that fits neither number nor suffix, so "12x34" is 12, and
// text without digits is 0. Suffixes multiply the number, and the sign is kept when a huge value
// is held at the cap: the last row ends at -kSizeCap.
TEST(ParseSizeText, SuffixesIn64BitsAndCapped) {
  const struct {
    const char* text;
    int64_t size;
  } cases[] = {
      {"100K", 102400},
      {"100k", 102400},
      {"1M", 1048576},
      {"3m", 3145728},
      {"1KM", int64_t(1) << 30},  // both suffixes multiply
      {"4096M", int64_t(1) << 32},  // beyond 32 bits, no wrap
      {"49152", 49152},
      {" 12k", 12288},
      {"+7", 7},
      {"-5", -5},
      {"-1M", -1048576},
      {"abc", 0},
      {"", 0},
      {"K", 0},
      {"12x34", 12},
      {"99999999999999999999999999", kSizeCap},
      {"2000000000M", kSizeCap},
      {"1073741824K", int64_t(1) << 40},
      {"-99999999999999999999M", -kSizeCap},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseSizeText(c.text), c.size) << c.text;
}

namespace {
// Refuses every size, as malloc does when memory runs out; installed through
// table_allocation_override, it makes a resize fail on demand.
void* FailingAllocation(size_t) { return nullptr; }
}  // namespace

// A resize has to obtain the new table before it gives up the old one. The test compares pointers,
// sizes and a stored entry after two refused resizes, then lets a resize succeed.
TEST_F(SettingsCommands, FailedResizeKeepsTheTableInUse) {
  EXPECT_EQ(RunLine("hash 96K"), "hash table memory =   96K bytes.\n");
  EXPECT_EQ(RunLine("hashp 64K"), "pawn hash table memory =   64K bytes.\n");
  // The addresses are kept because equal sizes alone would not show that the very same tables are
  // still in use.
  tt_bucket* table = tt_table;
  pawn_table_slot* pawns = pawn_table;
  // An entry stored before the failed resize is still found after it.
  search_block* tree = testing_support::SetFen("4k3/8/8/8/8/8/4P3/4K3 w - -");
  StoreHashTable(tree, 1, 5, 1, kExactBound, 33, 0);
  // From here to the reset below, table allocations fail; the override has to be cleared before
  // the successful resizes at the end.
  table_allocation_override = FailingAllocation;
  EXPECT_EQ(RunLine("hash 1M"), "malloc() failed, not enough memory.\nhash table memory =   96K bytes.\n");
  EXPECT_EQ(RunLine("hashp 1M"),
            "malloc() failed, not enough memory.\npawn hash table memory =   64K bytes.\n");
  table_allocation_override = nullptr;
  EXPECT_EQ(tt_table, table);
  // Count, mask and logarithm must still agree with each other: 96K in 2048 buckets is 48 bytes
  // each, the mask is 2048 - 1 and 2 to the 11th is 2048. At the same 48 bytes, 3M later gives
  // 65536 buckets.
  EXPECT_EQ(tt_buckets, 2048u);
  EXPECT_EQ(tt_mask, 2047u);
  EXPECT_EQ(tt_log2_buckets, 11);
  EXPECT_EQ(pawn_table, pawns);
  EXPECT_EQ(pawn_entries, 2048u);
  // Alpha starts at 0, below the stored 33, so reading 33 afterwards proves that the score came
  // out of the entry.
  int alpha = 0;
  EXPECT_EQ(ProbeHashTable(tree, 1, 5, 1, &alpha, 100), kHashExact);
  EXPECT_EQ(alpha, 33);
  // A successful resize gives an empty table of the new size.
  EXPECT_EQ(RunLine("hash 3M"), "hash table memory =    3M bytes.\n");
  EXPECT_EQ(RunLine("hashp 1M"), "pawn hash table memory =    1M bytes.\n");
  EXPECT_EQ(tt_buckets, 65536u);
  EXPECT_EQ(ProbeHashTable(tree, 1, 5, 1, &alpha, 100), kHashMiss);
}

namespace {

// A switch of the game alone (a plain int) or one the search reads (a shared setting).
struct switch_ref {
  // Exactly one of the two pointers is set, by whichever constructor ran; value() relies on that
  // when it picks the plain read or the load.
  const int* plain = nullptr;
  const shared_setting<int>* shared = nullptr;
  // The constructors are left implicit so that a table row can simply give the address of either
  // kind of setting.
  switch_ref(const int* p) : plain(p) {}
  switch_ref(const shared_setting<int>* s) : shared(s) {}
  int value() const { return plain ? *plain : shared->load(); }
};

}  // namespace

// Rows build on each other: "channel 0 x" and "linelength 1 2" are ignored and keep the value of
// the row before, and so do the "x" arguments of the on/off switches. A whisper level is stored
// with 16 added, so 3 becomes 19; the number is first held to 32 bits, which makes a huge negative
// one INT32_MIN + 16, and the sum cannot pass INT32_MAX.
TEST_F(SettingsCommands, OutputSwitchValues) {
  const struct {
    const char* line;
    switch_ref setting;
    int value;
  } cases[] = {
      {"post", &post_on, 1},           {"nopost", &post_on, 0},
      {"kibitz 4", &kibitz_level, 4},  {"whisper 3", &kibitz_level, 19},
      {"w 2", &kibitz_level, 18},      {"kibitz x", &kibitz_level, 0},
      {"channel 5 a*b", &kibitz_channel, 5}, {"channel 0 x", &kibitz_channel, 5},
      {"linelength 120", &line_length, 120}, {"linelength 1 2", &line_length, 120},
      {"alarm off", &alarm_char, 0},   {"alarm x", &alarm_char, 0},
      {"alarm on", &alarm_char, 7},    {"ansi off", &ansi_on, 0},
      {"ansi x", &ansi_on, 0},         {"ansi on", &ansi_on, 1},
      {"batch on", &batch_mode, 1},    {"batch x", &batch_mode, 1},
      {"batch off", &batch_mode, 0},   {"speech on", &speech_on, 1},
      {"speech x", &speech_on, 1},     {"speech off", &speech_on, 0},
      {"swindle off", &swindle_on, 0}, {"swindle x", &swindle_on, 0},
      {"swindle on", &swindle_on, 1},  {"smpnice 0", &smpnice_on, 0},
      {"smpnice 1", &smpnice_on, 1},   {"easy", &ponder_enabled, 0},
      {"hard", &ponder_enabled, 1},    {"trace 4", &trace_depth, 4},
      {"trace 0", &trace_depth, 0},
      // Numbers beyond 32 bits are held at the nearest end, not cut to their low bits.
      {"whisper 2147483647", &kibitz_level, INT32_MAX},
      {"whisper -99999999999", &kibitz_level, INT32_MIN + 16},
      {"kibitz 4294967300", &kibitz_level, INT32_MAX},
      {"channel 4294967301 x", &kibitz_channel, INT32_MAX},
      {"linelength -4294967216", &line_length, INT32_MIN},
      {"smpnice 4294967296", &smpnice_on, INT32_MAX},
      {"smpnice 1", &smpnice_on, 1},
  };
  for (const auto& c : cases) {
    RunLine(c.line);
    EXPECT_EQ(c.setting.value(), c.value) << c.line;
  }
  // The last rows leave extreme numbers in these settings, which must not reach the tests that
  // follow.
  kibitz_level = kibitz_channel = 0;
  line_length = 80;
}

// Asterisks are dropped from a title, so "***" leaves nothing, and a long title is cut to 31
// characters. The row without a title follows one that set "x=y/z", which shows that the old title
// is cleared, not kept.
TEST_F(SettingsCommands, ChannelTitle) {
  const struct {
    const char* line;
    const char* title;
  } cases[] = {
      {"channel 5 a*b", "ab"},
      {"channel 7 x=y/z;rest", "x=y/z"},  // only blanks, tabs and ";" split the title off
      {"channel 7", ""},
      {"channel 7 ***", ""},
      {"channel 7 abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz01234"},
  };
  for (const auto& c : cases) {
    RunLine(c.line);
    char title[kChannelTitleSize];
    // The title is copied into a local buffer through the engine's own reader, and the comparison
    // is made on that copy.
    LoadSettingText(channel_title, title, sizeof title);
    EXPECT_STREQ(title, c.title) << c.line;
  }
  // An empty title does not cancel the command: the channel number is still taken.
  EXPECT_EQ(kibitz_channel, 7);
  kibitz_channel = 0;
  channel_title[0] = 0;
}

TEST_F(SettingsCommands, OutputNotationAndNoise) {
  EXPECT_EQ(RunLine("output long"), "output moves in long algebraic format\n");
  EXPECT_EQ(output_long, 1);
  EXPECT_EQ(RunLine("output short"), "output moves in short algebraic format\n");
  EXPECT_EQ(output_long, 0);
  EXPECT_EQ(RunLine("noise 1234"), "noise level set to 1234.\n");
  EXPECT_EQ(noise_level, 1234);
  noise_level = 200000;
}

// The mask starts with bit 12 set, one above the twelve allowed. "notime" clears bit 0 and also
// drops that extra bit, taking 0x1fff to 0xffe; "time" then sets bit 0 again and gives 0xfff.
TEST_F(SettingsCommands, DisplayMaskStaysWithinTwelveBits) {
  display_mask = 0x1fff;
  RunLine("display notime");
  EXPECT_EQ(display_mask, 0xffe);
  RunLine("display time");
  EXPECT_EQ(display_mask, 0xfff);
  display_mask = 0xcff;
}

// Times are in hundredths of a second: 2 * 360000 + 4500 is 7245 seconds, printed as 120 minutes
// 45 seconds. An increment of 250 is cut to 2 whole seconds, and an increment of 0 prints no line.
TEST_F(SettingsCommands, InfoTimeControls) {
  const int32_t saved[6] = {time_control_kind, control_moves, control_time,
                            second_control_moves, second_control_time, clock_increment};
  const struct {
    int32_t kind, moves, time, second_moves, second_time, increment;
    const char* lines;
  } cases[] = {
      {0, 40, 2 * 360000 + 4500, 20, 90000, 0,
       "40 moves/120 minutes 45 seconds primary time control\n"
       "20 moves/15 minutes 0 seconds secondary time control\n"},
      {1, 1000, 30000, 1000, 30000, 9000,
       " game/5 minutes primary time control\nincrement 90 seconds.\n"},
      {2, 40, 540000, 1000, 90000, 250,
       "40 moves/90 minutes primary time control\ngame/15 minutes secondary time control\n"
       "increment 2 seconds.\n"},
  };
  for (const auto& c : cases) {
    time_control_kind = c.kind;
    control_moves = c.moves;
    control_time = c.time;
    second_control_moves = c.second_moves;
    second_control_time = c.second_time;
    clock_increment = c.increment;
    const std::string text = RunLine("info");
    // The part to compare starts after the first "bytes." line that follows "EGTB"; 7 is the
    // length of that search text with its newline. It ends before "frequency", so the rest of the
    // report can change without touching this test.
    const size_t start = text.find("bytes.\n", text.find("EGTB")) + 7;
    const size_t end = text.find("frequency");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(start, end - start), c.lines) << c.kind;
  }
  time_control_kind = saved[0];
  control_moves = saved[1];
  control_time = saved[2];
  second_control_moves = saved[3];
  second_control_time = saved[4];
  clock_increment = saved[5];
}

TEST_F(SettingsCommands, PersonalityChangeRescoresPawnStructures) {
  const char* fen = "4k3/pp3p1p/2p5/8/3P4/1P3P2/P5PP/4K3 w - -";
  search_block* tree = testing_support::SetFen(fen);
  // The bounds are wide, so a score cannot be cut short by the window and the comparisons below
  // see full values.
  const int before = EvaluatePosition(tree, 1, 1, -99999, 99999);
  // Isolated and weak pawns cost more: the structure is scored anew, in this block and in the
  // shared pawn table, and agrees with a block that never saw the old weights.
  RunLine("personality 36 40 60");
  RunLine("personality 37 30 50");
  const int after = EvaluatePosition(tree, 1, 1, -99999, 99999);
  EXPECT_NE(after, before);
  testing_support::BlockPtr fresh = testing_support::NewBlock();
  testing_support::SetFen(fresh.get(), fen);
  // The evaluation is asked for ply 1, so the state at ply 0 has to be copied there first.
  fresh->ply_states[1] = fresh->ply_states[0];
  EXPECT_EQ(EvaluatePosition(fresh.get(), 1, 1, -99999, 99999), after);
  // With the earlier weights back, both blocks must return to the first score, so nothing scored
  // under the heavier weights may be reused, not even by the block that has seen only those.
  RunLine("personality 36 12 18");
  RunLine("personality 37 16 24");
  EXPECT_EQ(EvaluatePosition(tree, 1, 1, -99999, 99999), before);
  EXPECT_EQ(EvaluatePosition(fresh.get(), 1, 1, -99999, 99999), before);
}

// Values that would break the program are moved to the nearest usable one instead of being
// refused: skill stays within 1 to 100, and a pawn value of 0 becomes 1 while -100 is allowed.
TEST_F(SettingsCommands, PersonalityValuesKeptWhereTheProgramReliesOnThem) {
  // Only the shelter vector and the two piece values need saving; the last row for skill, the
  // reductions and the check extension already writes the usual value.
  int32_t shelter[16];
  memcpy(shelter, king_safety_shelter_vector, sizeof shelter);
  const int32_t knight = knight_value, pawn = pawn_value;
  const struct {
    const char* line;
    int32_t* value;
    int32_t kept;
  } cases[] = {
      {"personality 24 0", &skill_level, 1},     {"personality 24 -20", &skill_level, 1},
      {"personality 24 101", &skill_level, 100}, {"personality 24 37", &skill_level, 37},
      {"personality 24 100", &skill_level, 100}, {"personality 11 0", &pawn_value, 1},
      {"personality 11 -100", &pawn_value, -100}, {"personality 11 100", &pawn_value, 100},
      // Every value within +-32767, read without overflow: the king-safety table multiplies two.
      {"personality 11 -2147483648", &pawn_value, -32767},
      {"personality 11 99999999999", &pawn_value, 32767},
      {"personality 12 32768", &knight_value, 32767}, {"personality 12 -32767", &knight_value, -32767},
      {"personality 24 99999999999", &skill_level, 100},
      // Reductions never below 0, a check extension of at most two plies.
      {"personality 2 -1", &null_move_reduction, 0}, {"personality 2 4", &null_move_reduction, 4},
      {"personality 2 3", &null_move_reduction, 3},  {"personality 7 -3", &lmr_reduction, 0},
      {"personality 7 1", &lmr_reduction, 1},        {"personality 1 3", &check_extension, 2},
      {"personality 1 -1", &check_extension, -1},    {"personality 1 1", &check_extension, 1},
      {"personality 94 -99999 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15", &king_safety_shelter_vector[0],
       -32767},
      {"personality 94 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 99999", &king_safety_shelter_vector[15],
       32767},
  };
  for (const auto& c : cases) {
    RunLine(c.line);
    EXPECT_EQ(*c.value, c.kept) << c.line;
  }
  // ((32767 + 100) * (0 + 100) / 100 * 180 - 18000) / 100, in 32 bits.
  EXPECT_EQ(king_safety_table[15][0], (32867 * 180 - 18000) / 100);
  memcpy(king_safety_shelter_vector, shelter, sizeof shelter);
  knight_value = knight;
  pawn_value = pawn;
  // The assignments above bypass the command, so whatever is derived from these terms has to be
  // told of the change separately.
  PersonalityTermsChanged();
}

// Changing a vector by command must rebuild the table made from it. The first index picks the
// shelter entry (105 here) and the second the tropism entry. With the last entry back at 200 the
// sum is (205 * 300 / 100 * 180 - 18000) / 100 = 927.
TEST_F(SettingsCommands, KingSafetyTableFollowsItsVectors) {
  RunLine("personality 95 0 1 2 3 4 5 11 20 32 47 65 86 110 137 167 300");
  // ((100 + 105) * (100 + 300) / 100 * 180 - 18000) / 100 = 1296
  EXPECT_EQ(king_safety_table[15][15], 1296);
  RunLine("personality 95 0 1 2 3 4 5 11 20 32 47 65 86 110 137 167 200");
  EXPECT_EQ(king_safety_table[15][15], 927);
}

// During a search a change waits in a pending copy: the storage and the table the search reads
// stay as they were until the top of the next iteration, while the commands show the change at
// once (the listing, the old value of the next change, the skill scaling of the waiting values).
TEST_F(SettingsCommands, ChangesDuringASearchWaitForTheNextIteration) {
  const uint32_t generation = personality_generation.load();
  // The flag alone makes the commands behave as during a search. No search is running, so the test
  // itself has to call ApplyPendingPersonality further down.
  search_in_progress = 1;
  RunLine("personality 95 0 1 2 3 4 5 11 20 32 47 65 86 110 137 167 300");
  RunLine("personality 12 300");
  RunLine("personality 2 4");
  EXPECT_EQ(RunLine("skill 50"), "skill level set to 50%\n");
  // The refusal has to come from the waiting 50, because skill_level itself still reads 100 below.
  EXPECT_EQ(RunLine("skill 60"), "ERROR:  skill can only be changed one time in a game\n");
  // The old value shown is the waiting 300, not the 325 that the search still uses.
  EXPECT_EQ(RunLine("personality 12 310"), "knight value                          old:300  new:310\n");
  EXPECT_EQ(king_safety_tropism_vector[15], 200);
  EXPECT_EQ(king_safety_table[15][15], 927);
  EXPECT_EQ(knight_value, 325);
  EXPECT_EQ(skill_level, 100);
  EXPECT_EQ(null_move_reduction, 3);
  // An unchanged generation means that nothing has yet been announced as changed; it must move
  // only once the waiting values are applied.
  EXPECT_EQ(personality_generation.load(), generation);
  EXPECT_EQ(PersonalityRowValues(95)[15], 300);
  EXPECT_EQ(TermValue(null_move_reduction), 2);  // the waiting 4, scaled to 50%
  const std::string listing = RunLine("personality list");
  EXPECT_NE(listing.find(" 12  knight value                              310\n"), std::string::npos);
  EXPECT_NE(listing.find(" 24  skill level setting                        50\n"), std::string::npos);

  ApplyPendingPersonality();  // the top of the next iteration
  search_in_progress = 0;
  EXPECT_EQ(king_safety_tropism_vector[15], 300);
  EXPECT_EQ(king_safety_table[15][15], 1296);
  EXPECT_EQ(knight_value, 310);
  EXPECT_EQ(skill_level, 50);
  EXPECT_EQ(null_move_reduction, 2);
  // The skill scaling drops fractions: 50% of a check extension of 1 is 0, just as the waiting
  // reduction of 4 becomes 2.
  EXPECT_EQ(check_extension, 0);
  EXPECT_NE(personality_generation.load(), generation);
  // With nothing waiting any more, the row leads to the setting's own storage again instead of a
  // pending copy.
  EXPECT_EQ(PersonalityRowValues(12), &knight_value);

  // These are written directly, since the skill command accepts only one change in a game; the
  // call at the end then brings the derived values into line.
  king_safety_tropism_vector[15] = 200;
  knight_value = 325;
  skill_level = 100;
  null_move_reduction = 3;
  check_extension = 1;
  lmr_reduction = 1;
  PersonalityTermsChanged();
}

// Both commands must return 2 and print nothing while searching_ponder is set; setting the flag by
// hand is enough, no search has to run.
TEST_F(SettingsCommands, ScoreIsRefusedDuringASearch) {
  int result = 0;
  searching_ponder = 1;
  EXPECT_EQ(RunLine("score", &result), "");
  EXPECT_EQ(result, 2);
  EXPECT_EQ(RunLine("egtb", &result), "");
  EXPECT_EQ(result, 2);
  searching_ponder = 0;
}

namespace {

// A directory of its own for the test, left again at the end.
struct ScratchDirectory {
  // mkdtemp replaces the six X characters in place, so this has to be a writable array, and it
  // holds the real name afterwards.
  char path[64] = "/tmp/tolvin-speech-XXXXXX";
  char previous[4096];
  ScratchDirectory() {
    // The checks are EXPECT because ASSERT returns from the function, which a constructor or
    // destructor does not allow.
    EXPECT_NE(getcwd(previous, sizeof(previous)), nullptr);
    EXPECT_NE(mkdtemp(path), nullptr);
    EXPECT_EQ(chdir(path), 0);
  }
  ~ScratchDirectory() {
    // The old directory is entered again before the scratch one is removed, so the process is not
    // left standing in a deleted directory.
    EXPECT_EQ(chdir(previous), 0);
    std::string command = std::string("rm -rf ") + path;
    EXPECT_EQ(system(command.c_str()), 0);
  }
};

// A file that does not exist reads as an empty string, which the speech test uses to show that the
// program was not started.
std::string FileText(const char* name) {
  std::ifstream file(name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// A small shell script takes the place of the speech program and writes down its argument count
// and first argument. Text with a semicolon, blanks and $HOME must arrive unchanged as one
// argument, so no shell may interpret it on the way.
TEST(SpokenOutput, ProgramGetsTheTextAsOneArgumentAndPrintsNothingHere) {
  ScratchDirectory scratch;
  {
    // The inner scope closes the stream, so the script is completely written, and no longer open
    // for writing, before it is run.
    std::ofstream script("Speak.exe");
    script << "#!/bin/sh\necho \"$#:$1\" > heard.txt\necho loud\necho louder >&2\n";
  }
  ASSERT_EQ(chmod("Speak.exe", 0755), 0);
  speech_on = 0;
  SpeakText("silent");
  EXPECT_EQ(FileText("heard.txt"), "");
  speech_on = 1;
  testing::internal::CaptureStdout();
  SpeakText("Nf3 mate; rm -rf $HOME");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // The file is read right after the call, so SpeakText has to wait until the program has ended.
  EXPECT_EQ(FileText("heard.txt"), "1:Nf3 mate; rm -rf $HOME\n");
  ASSERT_EQ(unlink("Speak.exe"), 0);
  SpeakText("nobody listens");  // no program: nothing happens
  EXPECT_EQ(FileText("heard.txt"), "1:Nf3 mate; rm -rf $HOME\n");
  speech_on = 0;
}

// The bell needs both console mode and a nonzero alarm character. With the character at 0 nothing
// at all may be written, not even a zero byte, which the string comparison would notice.
TEST(SpokenOutput, AlarmOnlyAtTheConsole) {
  const struct {
    int gui, alarm;
    const char* printed;
  } cases[] = {{0, 7, "\a"}, {0, 0, ""}, {1, 7, ""}};
  for (const auto& c : cases) {
    gui_mode = c.gui;
    alarm_char = c.alarm;
    testing::internal::CaptureStdout();
    SoundAlarm();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.gui << " " << c.alarm;
  }
  gui_mode = 0;
  alarm_char = 7;
}

TEST_F(SettingsCommands, PonderMoveStartsTheNextPondering) {
  testing_support::SetFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -");
  side_to_move = 1;
  // Nonzero lengths are planted so that the zeros checked below can only come from the command
  // clearing the old line.
  previous_variation.pathl = 5;
  previous_variation.path_depth = 4;
  EXPECT_EQ(RunLine("ponder e4"), "");
  EXPECT_EQ(ponder_move, testing_support::Move(testing_support::Sq("e2"), testing_support::Sq("e4"), kPawn));
  EXPECT_EQ(previous_variation.pathl, 0);
  EXPECT_EQ(previous_variation.path_depth, 0);
  RunLine("ponder Nf6");  // not a move of the side to move
  // A move that cannot be played also erases the earlier e4, so no stale move is left to ponder
  // on.
  EXPECT_EQ(ponder_move, 0);
}

// The limit is held at 5, so "egtb 6" gives 5, while 0 is accepted. A missing number or an extra
// one leaves the limit alone, and negative numbers print the usage text. The large numbers are 3
// plus or minus 2 to the 32nd, which would turn into 3 if only their low 32 bits were read.
TEST_F(SettingsCommands, TablebasePieceLimitOnceAccessIsOn) {
  const int32_t saved = egtb_max_pieces;
  egtb_enabled = 1;
  const char* refused = "usage:  egtb [pieces]\n";
  const struct {
    const char* line;
    int32_t pieces;
    const char* printed;
  } cases[] = {
      {"egtb 6", 5, ""},       {"egtb 3", 3, ""},  {"egtb 5", 5, ""}, {"egtb 4 4", 5, ""},
      {"egtb", 5, ""},         {"egtb -1", 5, refused},
      {"egtb -4294967293", 5, refused},  // not read as 3
      {"egtb 4294967299", 5, ""},        // nor as 3
      {"egtb 0", 0, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.printed) << c.line;
    EXPECT_EQ(egtb_max_pieces, c.pieces) << c.line;
  }
  egtb_enabled = 0;
  egtb_max_pieces = saved;
}

// The two layouts that no row of the table uses today.
TEST(PersonalityPrinters, RankByFileAndFiveValueVectors) {
  int32_t left[16], right[16];
  // Every entry is different and the right side is negative, so a swapped side, row or column
  // would show. The higher index row is printed first: 8 to 15 stand on rank 8 and 0 to 7 on rank
  // 7.
  for (int i = 0; i < 16; i++) left[i] = i, right[i] = -i;
  testing::internal::CaptureStdout();
  PrintRankFileTerm(left, right, 2);
  // Both sides come from one array: entries 0 to 4 on the left and 5 to 9 on the right.
  PrintPairVectorTerm(left, left + 5);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "    ----------- Middlegame -----------       ------------- Endgame -----------\n"
            "      8   9  10  11  12  13  14  15   |  8  |   -8  -9 -10 -11 -12 -13 -14 -15 \n"
            "      0   1   2   3   4   5   6   7   |  7  |    0  -1  -2  -3  -4  -5  -6  -7 \n"
            "    ----- Middlegame -----       ------- Endgame ------\n"
            "      0   1   2   3   4   |     |    5   6   7   8   9 \n");
}
