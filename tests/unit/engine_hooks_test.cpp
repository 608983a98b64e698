// The hooks through which the engine reaches the program around it: the unit tests run with them
// connected as the program connects them at start-up, and the search takes its book move, its
// input and its end through them.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "game/game.h"
#include "tests/support/search_setup.h"

using namespace testing_support;

namespace {

// Every unit test sees the engine connected to the program, as after start-up.
class ConnectedHooks : public testing::Environment {
 public:
  void SetUp() override { ConnectEngineHooks(); }
};
testing::Environment* const connected_hooks = testing::AddGlobalTestEnvironment(new ConnectedHooks);

packed_move book_reply;
int book_calls;

// A book that knows one move for every position: the reply it was given.
int OneMoveBook(search_block* tree, int, int) {
  book_calls++;
  variation_record& line = tree->variations[1];
  line.path[1] = book_reply;
  line.pathl = 1;
  line.path_end_kind = 0;
  line.path_depth = 0;
  return 1;
}

int calls_to_input_check;
int InputAlwaysWaits() { return 1; }
void CountInputChecks(int) {
  calls_to_input_check++;
  search_abort = 1;
}

// Puts the hooks back as the program sets them, whatever a test installed.
struct RestoredHooks {
  ~RestoredHooks() { ConnectEngineHooks(); }
};

// A book that searches its candidates at the root, as the opening book does, plays none of them,
// and then sees a knight value typed while the outer search goes on.
int32_t knight_seen, knight_typed_seen;
int SearchingBook(search_block*, int wtm, int root_list_prepared) {
  book_calls++;
  if (!root_list_prepared) BuildRootMoveList(wtm);
  book_search_active = 1;
  IterativeDeepening(wtm, 1, 1);
  book_search_active = 0;
  SetTermValue(knight_value, 333);
  knight_seen = knight_value;
  knight_typed_seen = TermValue(knight_value);
  return 0;
}

}  // namespace

TEST(EngineHooks, ConnectedToTheProgram) {
  EXPECT_EQ(input_waiting_hook, &InputWaiting);
  EXPECT_EQ(check_input_hook, &CheckInputDuringSearch);
  EXPECT_EQ(book_move_hook, &SelectBookMove);
  EXPECT_EQ(exit_program_hook, &ExitProgram);
}

// The search asks the book first and plays its move without searching.
TEST(EngineHooks, TheBookMoveIsPlayedWithoutASearch) {
  RestoredHooks restore;
  QuietSearchSettings settings(6);
  ASSERT_TRUE(SetRoot("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"));
  book_reply = PackMove(12, 28, kPawn, 0, 0);  // e2e4
  book_calls = 0;
  book_move_hook = OneMoveBook;
  const SearchOutcome outcome = SearchRoot();
  EXPECT_EQ(book_calls, 1);
  EXPECT_EQ(book_move_played, 1);
  ASSERT_EQ(outcome.line.size(), 1u);
  EXPECT_EQ(outcome.line[0], book_reply);
  EXPECT_EQ(outcome.nodes, 0u);
}

// Input that waits is handed to the program from inside the search, on thread 0, and the
// program's answer (here: stop) ends the search.
TEST(EngineHooks, WaitingInputReachesTheProgramDuringTheSearch) {
  RestoredHooks restore;
  QuietSearchSettings settings(30);
  ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
  calls_to_input_check = 0;
  input_waiting_hook = InputAlwaysWaits;
  check_input_hook = CountInputChecks;
  const SearchOutcome outcome = SearchRoot();
  EXPECT_GE(calls_to_input_check, 1);
  EXPECT_LT(outcome.depth, 30);
}

// A search inside the search (the book's, at the root) leaves the outer one running: a change
// typed after the inner one has ended still waits for the outer search's next iteration.
TEST(EngineHooks, ChangesAfterASearchInsideTheSearchStillWait) {
  RestoredHooks restore;
  QuietSearchSettings settings(3);
  ASSERT_TRUE(SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -"));
  const int32_t knight = knight_value;
  book_calls = 0;
  book_move_hook = SearchingBook;
  SearchRoot();
  EXPECT_EQ(book_calls, 1);
  EXPECT_EQ(knight_seen, knight);
  EXPECT_EQ(knight_typed_seen, 333);
  EXPECT_EQ(knight_value, 333);
  EXPECT_EQ(search_in_progress, 0);
  SetTermValue(knight_value, knight);
  EXPECT_EQ(knight_value, knight);
}

// A program that asks to quit during a search ends through the exit hook once the search has
// unwound.
TEST(EngineHooks, QuitEndsThroughTheExitHook) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        QuietSearchSettings settings(3);
        SetRoot("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -");
        exit_program_hook = [](int code) {
          fprintf(stderr, "exit hook %d\n", code);
          exit(code + 40);
        };
        quit_requested = 1;
        SearchRoot();
        exit(1);
      },
      testing::ExitedWithCode(40), "exit hook 0\n");
}
