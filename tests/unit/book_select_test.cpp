// Book move selection on books written by the test from the layout: the shares of the weighted
// draw, the selection book's percentages, the screening marks, the book width, the repetition
// rule, the book-move search, the expected reply, and damaged books that give no move.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "game/game.h"
#include "tests/support/book_files.h"
#include "tests/support/search_setup.h"

using book_files::Entry;
using book_files::Status;
using namespace testing_support;

namespace {

const char* const kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -";

int32_t FixedClock() { return 0; }

class BookSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareEngine();
    clock_override = FixedClock;
    display_mask = 0;
    book_weight_eval = 0;  // the shares below come from the counts alone
    book_weight_freq = book_weight_learn = 1;
    ASSERT_TRUE(SetRoot(kStart));
  }
  void TearDown() override {
    CloseBookFiles();
    clock_override = nullptr;
    display_mask = kDisplayDefault;
    book_weight_eval = 0.1f;
    book_random = 1;
    book_width = 5;
    book_trigger = 20;
    show_book_stats = 0;
    tournament_mode = 0;
    moves_out_of_book = 0;
    searching_for_ponder_move = 0;
    post_text[0] = 0;
  }

  // The key of a move (text) from block 0's position.
  uint64_t Key(const char* move) { return book_files::MoveKey(search_blocks[0], 1, move, side_to_move); }
  packed_move Move(const char* text) {
    char copy[32];
    snprintf(copy, sizeof copy, "%s", text);
    return TextToMove(search_blocks[0], copy, 1, side_to_move, 1);
  }

  void OpenBooks(const std::vector<Entry>& main, const std::vector<Entry>* selection = nullptr) {
    const std::string path = book_files::TempDirectory() + "/book.bin";
    book_files::WriteFile(path, book_files::Encode(main));
    book_file = fopen(path.c_str(), "rb+");
    book_file_writable = 1;
    if (selection) {
      const std::string spath = book_files::TempDirectory() + "/books.bin";
      book_files::WriteFile(spath, book_files::Encode(*selection));
      books_file = selection_book = fopen(spath.c_str(), "rb");
    }
  }

  // The book move, 0 when the book gives none; out gets what was printed.
  packed_move Select(std::string* out = nullptr) {
    search_block* tree = search_blocks[0];
    tree->ply_states[1] = tree->ply_states[0];
    tree->variations[1].pathl = 0;
    testing::internal::CaptureStdout();
    const int result = SelectBookMove(tree, side_to_move, 0);
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return result ? tree->variations[1].path[1] : 0;
  }

  std::map<packed_move, int> Draws(int n) {
    std::map<packed_move, int> counts;
    for (int i = 0; i < n; i++) counts[Select()]++;
    return counts;
  }
};

}  // namespace

TEST_F(BookSelection, DrawSharesFollowTheSquaredWeights) {
  OpenBooks({{Key("e4"), Status(0x80, 60), 0}, {Key("d4"), Status(0x80, 40), 0}});
  const int n = 2000;
  std::map<packed_move, int> counts = Draws(n);
  // Weights 60/61 x 1000 + 1 and 40/61 x 1000 + 1, rounded (985 and 657), squared.
  const double want = 985.0 * 985 / (985.0 * 985 + 657.0 * 657);
  EXPECT_EQ(counts[Move("e4")] + counts[Move("d4")], n);
  EXPECT_NEAR(counts[Move("e4")] / double(n), want, 0.04);
  EXPECT_EQ(book_lookup_choices, 2);
  EXPECT_GT(book_lookup_offset, 0);
  const packed_move last = Select();
  EXPECT_EQ(book_lookup_key, Key(last == Move("e4") ? "e4" : "d4"));
}

TEST_F(BookSelection, SelectionBookPercentagesBecomeTheShares) {
  const std::vector<Entry> selection = {{Key("e4"), Status(0x80, 60), 0}, {Key("d4"), Status(0x80, 40), 0}};
  OpenBooks({{Key("e4"), Status(0x80, 60), 0}, {Key("d4"), Status(0x80, 40), 0}, {Key("c4"), Status(0x80, 90), 0}},
            &selection);
  const int n = 2000;
  std::map<packed_move, int> counts = Draws(n);
  EXPECT_EQ(counts[Move("c4")], 0);
  EXPECT_NEAR(counts[Move("e4")] / double(n), 0.6, 0.04);
  EXPECT_NEAR(counts[Move("d4")] / double(n), 0.4, 0.04);
}

TEST_F(BookSelection, SelectionEntriesAloneWhenBookBinHasNoCluster) {
  // book.bin holds only a position of another bucket.
  const std::vector<Entry> selection = {{Key("Nf3"), Status(0x80, 50), 0}};
  OpenBooks({{Key("e4") ^ 0x8000000000000000ull, Status(0x80, 5), 0}}, &selection);
  show_book_stats = 1;
  std::string out;
  EXPECT_EQ(Select(&out), Move("Nf3"));
  EXPECT_EQ(book_lookup_offset, -1);
  display_mask = kDisplayDefault;
  Select(&out);
  EXPECT_NE(out.find("   Nf3!         0    0"), std::string::npos) << out;
}

TEST_F(BookSelection, NoBookMoveAfterSevenMovesOutOfBookOrWithoutBookBin) {
  const std::vector<Entry> entries = {{Key("e4"), Status(0x80, 10), 0}};
  OpenBooks(entries, &entries);
  moves_out_of_book = 7;
  EXPECT_EQ(Select(), 0);
  moves_out_of_book = 6;
  EXPECT_EQ(Select(), Move("e4"));
  fclose(book_file);
  book_file = nullptr;
  EXPECT_EQ(Select(), 0);
}

// The screening marks: each case's first move is the only one ever chosen.
TEST_F(BookSelection, ScreeningDropsBadMoves) {
  const struct {
    const char* name;
    uint32_t other_status;
    float other_learn;
    int random;
  } cases[] = {
      {"never won by the mover", Status(0x60, 50), 0, 1},
      {"played under a tenth as often", Status(0x80, 9), 0, 1},
      {"learned badly", Status(0x80, 100), -0.8f, 1},
      {"annotated ??", Status(0x81, 100), 0, 1},
      {"annotated ?", Status(0x82, 100), 0, 1},
  };
  for (const auto& c : cases) {
    OpenBooks({{Key("e4"), Status(0x80, 100), 0}, {Key("d4"), c.other_status, c.other_learn}});
    book_random = c.random;
    std::map<packed_move, int> counts = Draws(60);
    EXPECT_EQ(counts[Move("e4")], 60) << c.name;
    CloseBookFiles();
  }
  // A learned value of 1 or more, or a "!" of the PGN, keeps a move the mover never won with.
  OpenBooks({{Key("e4"), Status(0x80, 100), 0}, {Key("d4"), Status(0x28, 100), 0}});
  std::map<packed_move, int> counts = Draws(200);
  EXPECT_EQ(counts[Move("d4")], 200);  // the "!" tier decides
}

TEST_F(BookSelection, EveryGoodMoveIsKeptBeyondTheWidth) {
  OpenBooks({{Key("e4"), Status(0x88, 30), 0}, {Key("d4"), Status(0x88, 20), 0}, {Key("c4"), Status(0x88, 10), 0},
             {Key("Nf3"), Status(0x80, 40), 0}});
  book_width = 2;
  show_book_stats = 1;
  display_mask = kDisplayDefault;
  std::string out;
  Select(&out);
  EXPECT_NE(out.find("               moves considered {e4, d4, c4}\n"), std::string::npos) << out;
  std::map<packed_move, int> counts = Draws(300);
  EXPECT_EQ(counts[Move("Nf3")], 0);
  EXPECT_GT(counts[Move("c4")], 0);
}

TEST_F(BookSelection, ARootMoveThatRepeatsSilencesTheBook) {
  OpenBooks({{Key("Nf3"), Status(0x80, 10), 0}});
  EXPECT_EQ(Select(), Move("Nf3"));
  search_block* tree = search_blocks[0];
  const char* moves[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  int side = kWhite;
  for (const char* text : moves) {
    char copy[8];
    snprintf(copy, sizeof copy, "%s", text);
    MakeGameMove(tree, TextToMove(tree, copy, 0, side, 1), side);
    side ^= 1;
  }
  // The start position again: 1. Nf3 would repeat the position after the first 1. Nf3.
  EXPECT_EQ(Select(), 0);
  tree->ply_states[0].fifty_move_count = 0;
}

TEST_F(BookSelection, BookMovesSearchedWhenRandomChoiceIsOff) {
  QuietSearchSettings settings(3);
  ASSERT_TRUE(SetRoot("3rk3/8/2p5/3p4/8/8/8/3QK3 w - -"));
  OpenBooks({{Key("Qxd5"), Status(0x80, 5), 0}});
  book_random = 0;
  const int roots = [&] {
    BuildRootMoveList(kWhite);
    return root_list_size;
  }();
  // The only book move loses the queen: the search over it says so, and there is no book move;
  // the root list is whole again for the search that follows.
  EXPECT_EQ(Select(), 0);
  EXPECT_EQ(root_list_size, roots);
  CloseBookFiles();
  OpenBooks({{Key("Qd3"), Status(0x80, 5), 0}});
  EXPECT_EQ(Select(), Move("Qd3"));
  EXPECT_EQ(book_lookup_key, Key("Qd3"));
}

TEST_F(BookSelection, AnAnnotatedChoiceNeedsNoSearch) {
  OpenBooks({{Key("e4"), Status(0x90, 5), 0}, {Key("d4"), Status(0x80, 50), 0}});
  book_random = 0;
  search_blocks[0]->node_count = 0;
  EXPECT_EQ(Select(), Move("e4"));
  EXPECT_EQ(search_blocks[0]->node_count.load(), 0u);
}

TEST_F(BookSelection, ExpectedReplyIsTheMostPlayedCaptureFirst) {
  search_block* tree = search_blocks[0];
  char e4[] = "e4", d5[] = "d5";
  MakeGameMove(tree, TextToMove(tree, e4, 0, kWhite, 1), kWhite);
  MakeGameMove(tree, TextToMove(tree, d5, 0, kBlack, 1), kBlack);
  tree->ply_states[1] = tree->ply_states[2] = tree->ply_states[0];
  OpenBooks({{Key("exd5"), Status(0x80, 5), 0}, {Key("e5"), Status(0x80, 5), 0}});
  EXPECT_EQ(BookPonderMove(tree, kWhite), Move("exd5"));
  CloseBookFiles();
  OpenBooks({{Key("exd5"), Status(0x80, 5), 0}, {Key("e5"), Status(0x80, 6), 0}});
  EXPECT_EQ(BookPonderMove(tree, kWhite), Move("e5"));
  CloseBookFiles();
  EXPECT_EQ(BookPonderMove(tree, kWhite), 0);
}

TEST_F(BookSelection, DamagedBooksGiveNoMove) {
  const std::vector<unsigned char> good = book_files::Encode({{Key("e4"), Status(0x80, 10), 0}});
  const size_t slot_at = 4 * book_files::Bucket(Key("e4"));
  const uint32_t cluster = book_files::GetWord(good, slot_at);
  auto with_word = [&](size_t at, uint32_t value) {
    std::vector<unsigned char> bytes = good;
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<unsigned char>(value >> (8 * i));
    return bytes;
  };
  std::vector<unsigned char> random(4 * 32768 + 4096);
  uint32_t state = 12345;
  for (unsigned char& b : random) b = static_cast<unsigned char>((state = state * 1103515245u + 12345u) >> 24);
  const struct {
    const char* name;
    std::vector<unsigned char> bytes;
  } cases[] = {
      {"huge count", with_word(cluster, 0x7FFFFFFFu)},
      {"offset past the end", with_word(slot_at, 0x7FFFFFF0u)},
      {"offset inside the index", with_word(slot_at, 8)},
      {"truncated", std::vector<unsigned char>(good.begin(), good.end() - 20)},
      {"index cut short", std::vector<unsigned char>(good.begin(), good.begin() + 5000)},
      {"empty", {}},
      {"random bytes", random},
  };
  for (const auto& c : cases) {
    const std::string path = book_files::TempDirectory() + "/damaged.bin";
    book_files::WriteFile(path, c.bytes);
    book_file = fopen(path.c_str(), "rb");
    selection_book = books_file = fopen(path.c_str(), "rb");
    EXPECT_EQ(Select(), 0) << c.name;
    CloseBookFiles();
  }
}

// In tournament mode a line played too rarely is searched, one played often enough is drawn, and
// no reply to ponder on is taken from the book.
TEST_F(BookSelection, TournamentModeSearchesRareLinesAndTakesNoReply) {
  QuietSearchSettings settings(2);
  ASSERT_TRUE(SetRoot(kStart));
  tournament_mode = 1;
  OpenBooks({{Key("e4"), Status(0x80, 10), 0}, {Key("d4"), Status(0x80, 10), 0}});
  search_blocks[0]->node_count = 0;
  const packed_move searched = Select();
  EXPECT_TRUE(searched == Move("e4") || searched == Move("d4"));
  EXPECT_GT(search_blocks[0]->node_count.load(), 0u);  // the two book moves were searched
  book_trigger = 10;
  const packed_move drawn = Select();
  EXPECT_TRUE(drawn == Move("e4") || drawn == Move("d4"));
  EXPECT_EQ(search_blocks[0]->variations[1].pathl, 1);
  tournament_mode = 0;
  CloseBookFiles();
  // Outside tournament mode the drawn move comes with the book's most played reply.
  const packed_move e4 = Move("e4");
  search_blocks[0]->ply_states[1] = search_blocks[0]->ply_states[0];
  MakeMove(search_blocks[0], 1, e4, kWhite);
  const uint64_t reply = book_files::MoveKey(search_blocks[0], 2, "c5", kBlack);
  UnmakeMove(search_blocks[0], 1, e4, kWhite);
  OpenBooks({{Key("e4"), Status(0x80, 10), 0}, {reply, Status(0x20, 3), 0}});
  EXPECT_EQ(Select(), e4);
  EXPECT_EQ(search_blocks[0]->variations[1].pathl, 2);
  EXPECT_EQ(search_blocks[0]->variations[1].path[2], PackMove(50, 34, kPawn, 0, 0));  // c7c5
}
