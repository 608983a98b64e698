#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/commands.h"

namespace {

std::vector<std::string> ReadLines(const std::string& text, int size) {
  FILE* file = tmpfile();
  fwrite(text.data(), 1, text.size(), file);
  rewind(file);
  std::vector<std::string> lines;
  std::vector<char> line(static_cast<size_t>(size));
  while (ReadSuiteLine(file, line.data(), size)) lines.push_back(line.data());
  fclose(file);
  return lines;
}

// Book handles as streams of their own, reset after each test.
struct BookStreams : testing::Test {
  FILE* book = tmpfile();
  FILE* books = tmpfile();
  void SetUp() override {
    book_file = book;
    books_file = books;
    selection_book = books;  // the selection book is books.bin, as at start-up
    computer_book_file = nullptr;
  }
  void TearDown() override {
    for (FILE* f : {book_file, books_file, computer_book_file}) {
      if (f) fclose(f);
    }
    book_file = books_file = selection_book = computer_book_file = nullptr;
  }
};

}  // namespace

TEST(SuiteLines, OverLongLinesCarriageReturnsAndByteOrderMark) {
  const std::string text = "\xEF\xBB\xBF" "first\r\n" + std::string(20, 'x') + "tail\n" +
                           std::string("a\rb") + '\0' + "c\n\nlast without a feed";
  // The rest of a line longer than the buffer never reads as a line of its own.
  for (int size : {10, 20}) {
    const std::vector<std::string> want = {"first ", std::string(static_cast<size_t>(size - 1), 'x'), "a b c", "",
                                           std::string("last without a feed").substr(0, size - 1)};
    EXPECT_EQ(ReadLines(text, size), want) << size;
  }
  EXPECT_TRUE(ReadLines("", 10).empty());
}

TEST_F(BookStreams, SetAsideAndPutBack) {
  const book_handles saved = SetBooksAside();
  EXPECT_EQ(book_file, nullptr);
  EXPECT_EQ(selection_book, nullptr);
  EXPECT_EQ(books_file, books);
  RestoreBooks(saved);
  EXPECT_EQ(book_file, book);
  EXPECT_EQ(selection_book, books);
}

TEST_F(BookStreams, BooksClosedMeanwhileStayClosedAndNoAliasComesBack) {
  const book_handles saved = SetBooksAside();
  // A line of the suite closes every book ("book off"): books.bin, the selection book's stream.
  fclose(books_file);
  books_file = nullptr;
  RestoreBooks(saved);
  EXPECT_EQ(selection_book, nullptr);
  EXPECT_EQ(books_file, nullptr);
  // book.bin was out of reach of that line: it is closed here rather than left open unreachable.
  EXPECT_EQ(book_file, nullptr);
  book = nullptr;
}

TEST_F(BookStreams, BooksOpenedMeanwhileStay) {
  const book_handles saved = SetBooksAside();
  FILE* reopened = tmpfile();
  FILE* reopened_selection = tmpfile();
  book_file = reopened;  // "book on" opens book.bin and books.bin again
  selection_book = reopened_selection;
  RestoreBooks(saved);
  EXPECT_EQ(book_file, reopened);
  EXPECT_EQ(selection_book, reopened_selection);
  EXPECT_EQ(books_file, books);
  fclose(reopened_selection);
}
