// Book creation in the program's own process: what the open book streams read afterwards.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/platform.h"
#include "tests/support/book_files.h"
#include "tests/support/engine_setup.h"

namespace {

int RunLine(const char* line) {
  snprintf(command_line, sizeof command_line, "%s", line);
  return Option(testing_support::Block());
}

}  // namespace

// A selection book made again while it is open: its readers go on with the new file, not the
// replaced one, and each stream of the old file is closed once.
TEST(BookCreate, ReadersOfTheReplacedBookReadTheNewOne) {
  char home[4096];
  ASSERT_NE(getcwd(home, sizeof home), nullptr);
  const std::string directory = book_files::TempDirectory() + "/create";
  mkdir(directory.c_str(), 0700);
  ASSERT_EQ(chdir(directory.c_str()), 0);
  FILE* pgn = fopen("games.pgn", "w");
  ASSERT_NE(pgn, nullptr);
  fputs("[Site \"here\"]\n[Result \"1-0\"]\n\n1. e4 e5 2. Nf3 Nc6 1-0\n", pgn);
  fclose(pgn);

  display_mask = 0;
  testing::internal::CaptureStdout();
  EXPECT_EQ(RunLine("books create games.pgn 60"), 1);
  books_file = selection_book = fopen("books.bin", "rb");
  computer_book_file = fopen("books.bin", "rb");
  ASSERT_NE(books_file, nullptr);
  EXPECT_EQ(RunLine("books create games.pgn 60"), 1);
  testing::internal::GetCapturedStdout();
  display_mask = kDisplayDefault;

  EXPECT_TRUE(StreamIsFile(books_file, "books.bin"));
  EXPECT_TRUE(StreamIsFile(computer_book_file, "books.bin"));
  EXPECT_NE(computer_book_file, books_file);
  EXPECT_EQ(selection_book, books_file);
  EXPECT_TRUE(StreamIsFile(book_file, "books.bin"));
  CloseBookFiles();
  EXPECT_EQ(chdir(home), 0);
}
