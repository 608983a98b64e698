/*
 * Drives the commands that describe the opponent, the protocol and the playing mode, and checks
 * their exact output and the globals they change. Each line goes through RunLine, which hands it
 * to the interpreter and captures standard output. The fixture puts lists and settings back before
 * each test, while tables within a test may build on the rows before. Tests that need book or
 * personality files work in a temporary directory that is removed when its guard goes out of
 * scope.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

// Runs one line through the command interpreter; returns what it printed on standard output.
std::string RunLine(const std::string& line, int* result = nullptr) {
  snprintf(command_line, sizeof(command_line), "%s", line.c_str());
  testing::internal::CaptureStdout();
  const int r = Option(search_blocks[0]);
  if (result) *result = r;
  return testing::internal::GetCapturedStdout();
}

// The greeting for one processor, which the name command prints after its own output and xboard
// mode after its title line.
const char kHello[] = "tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (1 cpu)\n";

// Each test starts from the start-up values of what these commands change, with empty lists.
struct OpponentCommands : ::testing::Test {
  // The lists are cleared through the command itself, and what that prints is dropped. P is not in
  // the row because the list command refuses it.
  void SetUp() override {
    testing_support::PrepareEngine();
    for (const char* list : {"AK", "B", "C", "GM", "IM", "SP"}) RunLine(std::string("list ") + list + " clear");
    Reset();
  }
  // The settings only, the lists stay.
  void Reset() {
    gui_mode = server_mode = tournament_mode = opponent_is_computer = 0;
    display_mask = 0xcff;
    ansi_on = 1;
    side_to_move = kWhite;
    kibitz_level = 0;
    book_width = 5;
    resign_threshold = 9;
    resign_count = draw_count = 5;
    resign_counter = 0;
    draw_accepts_on = 0;
    usage_percent = 0;
    draw_score = 1;
    pong_pending = pending_pong = 0;
    SetPgnTag(kTagWhite, "unknown");
    SetPgnTag(kTagBlack, "Tolvin 23.0 KV");
  }
  // Runs after a fatal assertion too, so a log opened by the test is closed even if the test
  // stopped halfway.
  void TearDown() override {
    searching_ponder = 0;
    gui_mode = server_mode = tournament_mode = 0;
    display_mask = 0xcff;
    ansi_on = 1;
    if (log_stream) fclose(log_stream);
    log_stream = nullptr;
  }
};

// A fresh directory as the current directory and the book directory, removed afterwards.
struct ScratchDirectory {
  // mkdtemp writes the final name over the six X characters, so this must be a writable array.
  char path[64] = "/tmp/tolvin-opponents-XXXXXX";
  char previous[4096] = "";
  char saved_book_path[kPathSize] = "";
  // The old directory is read before the change, and the old book path is saved before it is
  // overwritten, because the destructor needs both.
  ScratchDirectory() {
    EXPECT_NE(getcwd(previous, sizeof(previous)), nullptr);
    EXPECT_NE(mkdtemp(path), nullptr);
    EXPECT_EQ(chdir(path), 0);
    snprintf(saved_book_path, sizeof(saved_book_path), "%s", book_path);
    snprintf(book_path, sizeof(book_path), "%s", path);
  }
  ~ScratchDirectory() {
    snprintf(book_path, sizeof(book_path), "%s", saved_book_path);
    // The process leaves the directory before it is deleted.
    EXPECT_EQ(chdir(previous), 0);
    std::string command = std::string("rm -rf ") + path;
    EXPECT_EQ(system(command.c_str()), 0);
  }
  // Names are relative to the current directory, which is the scratch directory as long as the
  // guard lives. An empty text still creates the file, which is enough where a file only has to
  // open.
  void Write(const char* name, const char* text) {
    FILE* file = fopen(name, "w");
    ASSERT_NE(file, nullptr);
    fputs(text, file);
    fclose(file);
  }
};

}  // namespace

// The steps share one list and depend on their order. Two entries of quenty fill the first two
// slots, the removal frees the first, and Ann then takes it and is listed ahead of the older
// quenty.
TEST_F(OpponentCommands, ListAddsRemovesClearsAndShows) {
  const struct {
    const char* line;
    const char* output;
  } steps[] = {
      {"list GM +quenty +quenty",
       "quenty added to GM list.\nWarning: quenty is already in GM list.\nquenty added to GM list.\n"},
      {"list GM", "GM List:\nquenty\nquenty\n"},
      {"list GM -quenty", "quenty removed from GM list.\n"},  // the first of the two
      {"list GM", "GM List:\nquenty\n"},
      {"list GM -absent", ""},
      {"list GM +Ann", "Ann added to GM list.\n"},
      {"list GM", "GM List:\nAnn\nquenty\n"},  // into the first free slot
      {"list GM clear", ""},
      {"list GM", "GM List:\n"},
      {"list B x +y", "error, name must be preceeded by +/- flag.\ny added to B list.\n"},
      {"list B", "B List:\ny\n"},
      {"list GM book x", "error, name must be preceeded by +/- flag.\n"
                         "error, name must be preceeded by +/- flag.\n"},
      {"list B %s%n", "error, name must be preceeded by +/- flag.\n"},
      {"list C +%s%n", "%s%n added to C list.\n"},  // names are data
  };
  for (const auto& step : steps) EXPECT_EQ(RunLine(step.line), step.output) << step.line;
  // Other list names, and the case of a list name, are refused.
  for (const char* line : {"list", "list gm", "list P", "list ZZ +a"})
    EXPECT_EQ(RunLine(line), "usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n") << line;
}

// Names n0 to n127 fill the 128 slots, so one more is refused. Removing n5 frees slot 5, and the
// next name goes exactly there without the others moving.
TEST_F(OpponentCommands, ListIsFullAt128Names) {
  std::string line = "list IM";
  for (int i = 0; i < kListSlots; i++) line += " +n" + std::to_string(i);
  RunLine(line);
  EXPECT_EQ(RunLine("list IM +late"), "ERROR!  IM list is full at 128 entries\n");
  EXPECT_EQ(RunLine("list IM -n5 +late"), "n5 removed from IM list.\nlate added to IM list.\n");
  EXPECT_STREQ(opponent_lists[kListIM].names[5], "late");
}

// Only the SP list takes files with a name. The extension is added if it is not given, and the
// book is stored with the book directory in front, while the personality keeps the name as typed.
// A clear in the middle of a line empties the list, and the names after it are still added.
TEST_F(OpponentCommands, SpecialPlayersKeepABookAndAPersonality) {
  ScratchDirectory scratch;
  scratch.Write("varlobook.bin", "");
  scratch.Write("varlo.cpf", "personality 23 7\n");
  ASSERT_EQ(mkdir("sub", 0755), 0);
  scratch.Write("sub/book.bin", "");
  scratch.Write("sub/p.cpf", "");
  const std::string book = std::string(scratch.path) + "/varlobook.bin";
  const struct {
    const char* line;
    std::string output;
  } steps[] = {
      {"list SP +varlo book varlobook personality varlo", "varlo added to SP list.\n"},
      {"list SP", "SP List:\nvarlo  book=" + book + "  personality=varlo.cpf\n"},
      // A file that does not open drops the rest of the line; the name added stays.
      {"list SP +x book missing +y", "x added to SP list.\nERROR  book file " +
                                         std::string(scratch.path) +
                                         "/missing.bin can not be opened\n"},
      {"list SP +z personality none.cpf",
       "z added to SP list.\nERROR  personality file none.cpf can not be opened\n"},
      {"list SP", "SP List:\nvarlo  book=" + book + "  personality=varlo.cpf\nx\nz\n"},
      // The files go with the name: removed with it, and not given to the next name.
      {"list SP -varlo +w", "varlo removed from SP list.\nw added to SP list.\n"},
      {"list SP", "SP List:\nw\nx\nz\n"},
      {"list SP +v book varlobook.bin clear +u", "v added to SP list.\nu added to SP list.\n"},
      {"list SP", "SP List:\nu\n"},
      // File names keep their folders.
      {"list SP +f book sub/book personality sub/p", "f added to SP list.\n"},
      {"list SP", "SP List:\nu\nf  book=" + std::string(scratch.path) +
                      "/sub/book.bin  personality=sub/p.cpf\n"},
      {"list SP -u -f", "u removed from SP list.\nf removed from SP list.\n"},
      // book and personality only after a name added in the same line.
      {"list SP book varlobook", "error, name must be preceeded by +/- flag.\n"
                                 "error, name must be preceeded by +/- flag.\n"},
  };
  // The rows run in order on one list, and each listing shows what the earlier rows left.
  for (const auto& step : steps) EXPECT_EQ(RunLine(step.line), step.output) << step.line;
}

// Looks the opponent up in each list and checks the settings that follow. A GM, for instance,
// turns book width 5 into 3, resign threshold 9 into 6, and both counts from 5 into 4, and draws
// are accepted.
TEST_F(OpponentCommands, NameSetsTheTagsAndLooksUpTheLists) {
  ScratchDirectory scratch;
  scratch.Write("spbook.bin", "");
  scratch.Write("gonebook.bin", "");
  scratch.Write("sp.cpf", "personality 23 7\n");
  RunLine("list AK +kib");
  RunLine("list C +comp");
  RunLine("list GM +zorbel +Upper");
  RunLine("list IM +imre");
  // Both books must exist at this point, because the list command opens a file before it stores
  // the name.
  RunLine("list SP +sp book spbook personality sp +gone book gonebook");
  // The book of "gone" is removed before the name comes.
  const std::string gone_book = std::string(scratch.path) + "/gonebook.bin";
  ASSERT_EQ(remove(gone_book.c_str()), 0);

  const struct {
    const char* line;
    int white_to_move;
    int tournament;
    const char* opponent_tag;  // the tag of the side to move
    const char* output;        // before the greeting
    int kibitz, width, threshold, resigns, draws, accepts, computer, score;
  } cases[] = {
      {"name Zorbel", 1, 0, "Zorbel", "Tolvin 23.0 KV vs Zorbel\nplaying a GM!\n", 0, 3, 6, 4, 4, 1, 0, 1},
      {"name zorbel", 0, 0, "zorbel", "Tolvin 23.0 KV vs zorbel\nplaying a GM!\n", 0, 3, 6, 4, 4, 1, 0, 1},
      {"name Zorbel", 1, 1, "Zorbel", "Tolvin 23.0 KV vs Zorbel\n", 2, 5, 9, 5, 5, 0, 0, 1},
      // Listed with a capital letter: never matches, the name is compared in lower case.
      {"name Upper", 1, 0, "Upper", "Tolvin 23.0 KV vs Upper\n", 2, 5, 9, 5, 5, 0, 0, 1},
      {"name IMRE", 1, 0, "IMRE", "Tolvin 23.0 KV vs IMRE\nplaying an IM!\n", 0, 4, 9, 5, 4, 1, 0, 1},
      {"name kib", 1, 0, "kib", "Tolvin 23.0 KV vs kib\n", 4, 5, 9, 5, 5, 0, 0, 1},
      {"name Comp", 1, 0, "Comp", "Tolvin 23.0 KV vs Comp\nplaying a computer!\n", 2, 1, 9, 5, 5, 0, 1, 1},
      {"name sp", 1, 0, "sp",
       "Tolvin 23.0 KV vs sp\nplaying a special player!\nLoading personality file sp.cpf\n", 2, 5,
       9, 5, 5, 0, 0, 7},
      {"name %s%n", 1, 0, "%s%n", "Tolvin 23.0 KV vs %s%n\n", 2, 5, 9, 5, 5, 0, 0, 1},
  };
  for (const auto& c : cases) {
    // Without this a row would see the settings of the opponent before it; a name in no list must
    // leave the values as they are.
    Reset();
    side_to_move = c.white_to_move ? kWhite : kBlack;
    // In tournament mode the GM list has no effect: the row for Zorbel expects the reset values
    // and no message.
    tournament_mode = c.tournament;
    // Starting at 2 makes each outcome visible: 0 for GM and IM, 4 for AK, and unchanged for the
    // rest.
    kibitz_level = 2;
    EXPECT_EQ(RunLine(c.line), std::string(c.output) + kHello) << c.line;
    EXPECT_STREQ(pgn_tags[c.white_to_move ? kTagWhite : kTagBlack], c.opponent_tag) << c.line;
    // The opponent gets the tag of the side to move, and the engine must end up under the other
    // one.
    EXPECT_STREQ(pgn_tags[c.white_to_move ? kTagBlack : kTagWhite], "Tolvin 23.0 KV") << c.line;
    EXPECT_EQ(kibitz_level, c.kibitz) << c.line;
    EXPECT_EQ(book_width, c.width) << c.line;
    EXPECT_EQ(resign_threshold, c.threshold) << c.line;
    EXPECT_EQ(resign_count, c.resigns) << c.line;
    EXPECT_EQ(draw_count, c.draws) << c.line;
    EXPECT_EQ(draw_accepts_on, c.accepts) << c.line;
    EXPECT_EQ(opponent_is_computer, c.computer) << c.line;
    EXPECT_EQ(draw_score, c.score) << c.line;  // row 23 of sp.cpf
  }
  // The row after sp names an unlisted player, which leaves the chosen book in place.
  EXPECT_NE(selection_book, nullptr);  // the book of sp

  // A player whose book cannot be opened keeps the book chosen before.
  Reset();
  // Kept to compare the pointer itself: a failed open must not replace the book with a null
  // stream.
  FILE* before = selection_book;
  EXPECT_EQ(RunLine("name gone"), "Tolvin 23.0 KV vs gone\nplaying a special player!\n"
                                  "Error!  unable to open " + gone_book + " for player gone.\n" +
                                      kHello);
  EXPECT_EQ(selection_book, before);
  selection_book = nullptr;
  draw_score = 1;
  EXPECT_EQ(RunLine("name"), "usage:  name <name>\n");
}

// The score follows from own rating minus the opponent's. The rows sit on the edges of the bands:
// 99 gives 1, 100 and 299 give -20, 300 and 499 give -30, and 500 gives -50. An opponent stronger
// by 100 or 200 gives 20. Only a pair of zeros is replaced, by 2500 and 2300; a single zero counts
// as a rating. In the last row the difference is 4294967295, which does not fit an int.
TEST_F(OpponentCommands, RatingSetsTheDrawScore) {
  const struct {
    const char* line;
    int computer;
    int own, opponent, score;
  } cases[] = {
      {"rating 0 0", 0, 2500, 2300, -20},       {"rating 2400 2600", 0, 2400, 2600, 20},
      {"rating 2500 2401", 0, 2500, 2401, 1},   {"rating 2500 2400", 0, 2500, 2400, -20},
      {"rating 2500 2201", 0, 2500, 2201, -20}, {"rating 2500 2200", 0, 2500, 2200, -30},
      {"rating 2500 2001", 0, 2500, 2001, -30}, {"rating 2500 2000", 0, 2500, 2000, -50},
      {"rating 0 100", 0, 0, 100, 20},          {"rating 2400 2600", 1, 2400, 2600, 1},
      {"rating 2147483647 -2147483648", 0, 2147483647, INT_MIN, -50},
  };
  for (const auto& c : cases) {
    // draw_score is not reset between rows. The computer row follows one that left 20 and expects
    // 1, so the command has to write the neutral score too.
    opponent_is_computer = c.computer;
    log_stream = tmpfile();
    EXPECT_EQ(RunLine(c.line), "") << c.line;
    EXPECT_EQ(own_rating, c.own) << c.line;
    EXPECT_EQ(opponent_rating, c.opponent) << c.line;
    EXPECT_EQ(draw_score, c.score) << c.line;
    // The log alone hears of it.
    char text[128] = "";
    // A stream open for both writing and reading must be repositioned before reading follows
    // writing.
    rewind(log_stream);
    const size_t n = fread(text, 1, sizeof(text) - 1, log_stream);
    text[n] = 0;
    EXPECT_EQ(std::string(text), "Tolvin's rating: " + std::to_string(c.own) +
                                     ".\nopponent's rating: " + std::to_string(c.opponent) + ".\n")
        << c.line;
    fclose(log_stream);
    // TearDown closes any stream still set here, so the pointer may not outlive the file.
    log_stream = nullptr;
  }
  draw_score = 1;
  // With one or both numbers left out, the command prints its usage and the score stays as set
  // above.
  for (const char* line : {"rating", "rating 2400"})
    EXPECT_EQ(RunLine(line), "usage:  rating <Tolvin> <opponent>\n") << line;
  EXPECT_EQ(draw_score, 1);
}

TEST_F(OpponentCommands, ComputerAndMode) {
  // Set to a value other than zero so that the reset by the computer command shows.
  usage_percent = 20;
  EXPECT_EQ(RunLine("computer"), "playing a computer!\n");
  EXPECT_EQ(resign_threshold, 10);
  EXPECT_EQ(resign_counter, 4);
  EXPECT_EQ(draw_accepts_on, 1);
  EXPECT_EQ(book_width, 1);
  EXPECT_EQ(usage_percent, 0);
  EXPECT_EQ(opponent_is_computer, 1);
  EXPECT_EQ(selection_book, books_file);  // no bookc.bin

  const struct {
    // The rows run in order, as mode alone only reports what the row before has set.
    const char* line;
    const char* output;
    int tournament;
    float freq, eval;  // learn is 1.0 in every case but tournament
  } cases[] = {
      {"mode tournament",
       "use 'settc' command if a game is restarted after Tolvin\nhas been terminated for any "
       "reason.\ntournament mode.\n",
       1, 0.5f, 0.25f},
      {"mode", "tournament mode.\n", 1, 0.5f, 0.25f},
      {"mode match", "normal mode.\n", 0, 0.2f, 0.1f},
      {"mode normal", "normal mode.\n", 0, 1.0f, 0.5f},
      {"mode", "normal mode.\n", 0, 1.0f, 0.5f},
      {"mode tour", "usage:  mode normal|tournament|match\nnormal mode.\n", 0, 1.0f, 0.5f},
  };
  // These weights belong to neither match nor normal mode, so the first two rows show that
  // tournament mode leaves them alone. Match then sets 0.2 and 0.1, and normal sets 1.0 and 0.5.
  // The word tour is not taken as short for tournament: it prints the usage and the current mode
  // and changes nothing.
  book_weight_freq = 0.5f;
  book_weight_eval = 0.25f;
  for (const auto& c : cases) {
    EXPECT_EQ(RunLine(c.line), c.output) << c.line;
    EXPECT_EQ(tournament_mode, c.tournament) << c.line;
    EXPECT_FLOAT_EQ(book_weight_freq, c.freq) << c.line;
    EXPECT_FLOAT_EQ(book_weight_eval, c.eval) << c.line;
  }
  // The report knows only the values 0 and 1; for another value it prints nothing.
  tournament_mode = 2;
  EXPECT_EQ(RunLine("mode"), "");
}

// Versions 2 and 3 are answered with the feature lines, version 1 is accepted silently, and 0, 4
// or no number count as bogus. The result tells the caller what became of the line: 1 for handled,
// 0 for not a command, and -1 for the variant line.
TEST_F(OpponentCommands, ProtocolWords) {
  const char* features =
      "feature ping=1 setboard=1 san=1 time=1 draw=1\n"
      "feature sigint=0 sigterm=0 reuse=1 analyze=1\n"
      "feature myname=\"Tolvin-23.0 KV\" name=1\n"
      "feature playother=1 colors=0\n"
      "feature variants=\"normal,nocastle\"\n"
      "feature done=1\n";
  const char* bogus = "ERROR, bogus xboard protocol version received.\n";
  const struct {
    const char* line;
    int result;
    const char* output;
  } cases[] = {
      {"protover 2", 1, features},  {"protover 3", 1, features}, {"protover 1", 1, ""},
      {"protover 0", 1, bogus},     {"protover 4", 1, bogus},    {"protover", 1, bogus},
      {"rejected usermove", 1, "ERROR.  feature usermove rejected by xboard\n"},
      {"rejected %s%n", 1, "ERROR.  feature %s%n rejected by xboard\n"},
      {"variant nocastle", -1, "command=[variant nocastle]\n"},
      {"bk", 0, "\t\n\n"},  // no command at the console: tried as a move
      {"beep", 0, ""},      {"bogus", 0, ""}, {"random", 0, ""},
  };
  for (const auto& c : cases) {
    // Cleared for each row, since an announcement in one row would otherwise still show in the
    // next.
    features_announced = 0;
    int result = 9;
    EXPECT_EQ(RunLine(c.line, &result), c.output) << c.line;
    EXPECT_EQ(result, c.result) << c.line;
    // This compares pointers, not text. It works because the rows that expect the announcement
    // hold the very pointer named features.
    EXPECT_EQ(features_announced, c.output == features) << c.line;
  }
}

// One process goes through console, xboard and ics mode in turn, so the order of the steps
// matters.
TEST_F(OpponentCommands, XboardAndIcsModes) {
  EXPECT_EQ(RunLine("xb"), std::string("\ntellicsnoalias set 1 Tolvin v23.0 KV (1 cpu)\n") + kHello);
  EXPECT_EQ(gui_mode, 1);
  EXPECT_EQ(display_mask, 0xc40);
  EXPECT_EQ(ansi_on, 0);
  // winboard asks for the same mode as xb, which is already on, so neither title nor greeting is
  // printed again.
  EXPECT_EQ(RunLine("winboard"), "");  // once only
  int result = 0;
  // bk, beep, bogus and random return 0 at the console; with gui_mode on they count as commands
  // and return 1.
  for (const char* line : {"bk", "beep", "bogus", "random", "r"}) {
    RunLine(line, &result);
    EXPECT_EQ(result, 1) << line;
  }
  // All twelve low bits are set first, so the result shows that ics clears just 0x020.
  display_mask = 0xfff;
  EXPECT_EQ(RunLine("ics"), "");
  EXPECT_EQ(server_mode, 1);
  EXPECT_EQ(display_mask, 0xfdf);

  // Called by hand to leave xboard mode, without which the second request would print nothing. The
  // texts then say 4 cpus, where a limit of 0 gave 1 cpu.
  SetUp();
  thread_limit = 4;
  EXPECT_EQ(RunLine("xboard"), "\ntellicsnoalias set 1 Tolvin v23.0 KV (4 cpus)\n"
                               "tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (4 cpus)\n");
  // The fixture does not reset this value, so it is put back here for the tests that follow.
  thread_limit = 0;
}

TEST_F(OpponentCommands, PingIsAnsweredOnceForAnyNumber) {
  // Outside pondering the answer waits for the game loop; 0 is a number like any other.
  for (const char* number : {"0", "7", "-3"}) {
    EXPECT_EQ(RunLine(std::string("ping ") + number), "");
    // A flag of its own marks the open answer, because the number cannot: 0 is a valid one.
    EXPECT_EQ(pong_pending, 1);
    testing::internal::CaptureStdout();
    AnswerPendingPong();
    // The first call uses up the pending answer, so the second must print nothing.
    AnswerPendingPong();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string("pong ") + number + "\n");
  }
  // While pondering at once, with the text as it came.
  searching_ponder = 1;
  // The text is sent back unchanged, whereas a conversion to a number would have cut 12x to 12.
  // Nothing is left pending for the game loop.
  EXPECT_EQ(RunLine("ping 12x"), "pong 12x\n");
  EXPECT_EQ(pong_pending, 0);
  searching_ponder = 0;
}

TEST_F(OpponentCommands, HintShowsTheMovePondered) {
  snprintf(hint_text, sizeof(hint_text), "Nf3");
  EXPECT_EQ(RunLine("hint"), "Hint: Nf3\n");
  // With an empty hint the command prints nothing, not even its label.
  hint_text[0] = 0;
  EXPECT_EQ(RunLine("hint"), "");
  snprintf(hint_text, sizeof(hint_text), "none");
  snprintf(book_reply_text, sizeof(book_reply_text), "e5");
  gui_mode = 1;
  // The answer is a tab, the book reply and two line ends. It comes from book_reply_text alone, so
  // the hint does not appear in it.
  EXPECT_EQ(RunLine("bk"), "\te5\n\n");
  // The fixture does not clear this text, and ProtocolWords expects bk to print an empty reply.
  book_reply_text[0] = 0;
}
