// The book commands: book (off, on, mask, random, trigger, width, create), bookw, show book,
// and "<binfile> create ...".
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/game.h"

namespace {

// A weight word: the number at its start, 0 for no number; a value that is no finite number
// reads as 0 too, so that no weight can spoil the selection's arithmetic.
float WeightWord(const char* text) {
  // The finite test comes before the clamp: "inf", "nan" or an overflowing "1e400" gives 0, while
  // a finite "1e9" is cut to 1000000. The clamp also keeps the narrowing to float in range.
  const double value = strtod(text, nullptr);
  if (!std::isfinite(value)) return 0;
  return static_cast<float>(std::fmax(-1e6, std::fmin(1e6, value)));
}

int IntegerWord(const char* text) { return WordNumber(text, INT32_MIN, INT32_MAX); }

// Book creation changes block 0 and the main book; it waits until no search runs.
int CreateFromWords(search_block* tree) {
  // Returns 2 before anything is touched; once CreateBook runs, the result is 1 whether or not a
  // book was made.
  if (SearchRunning()) return 2;
  return CreateBook(tree);
}

// The stream of a book in book_path opened for reading and writing, else for reading; *writable
// tells which.
FILE* OpenBookForUpdate(const char* file, int* writable) {
  // "rb+" fails on a file without write permission, so the flag is taken from this first attempt,
  // before the read-only fallback can fill stream.
  FILE* stream = OpenBookInPath(file, "rb+");
  *writable = stream != nullptr;
  if (!stream) stream = OpenBookInPath(file, "rb");
  return stream;
}

}  // namespace

int BookCommand(search_block* tree) {
  // Only blanks, tabs and semicolons separate words here, so a path or a mark such as "=" stays in
  // one piece.
  word_count = SplitIntoWords(command_line, words, " \t;");
  const char* option = word_count > 1 ? words[1] : "";
  if (!strcmp(option, "off")) {
    CloseBookFiles();
    PrintLog(kDisplayAlways, "book file disabled.\n");
  } else if (!strcmp(option, "on")) {
    // Opening again would overwrite the handle and lose the open stream.
    if (book_file) return 1;
    book_file = OpenBookForUpdate("book.bin", &book_file_writable);
    // books.bin can still be open while book.bin is closed, hence its own test. Its mode goes to a
    // local, because book_file_writable describes book_file alone.
    if (!books_file) {
      int writable = 0;
      books_file = OpenBookForUpdate("books.bin", &writable);
    }
    // This shares the stream of books_file rather than opening a second one, and is NULL when
    // books.bin did not open.
    selection_book = books_file;
    PrintLog(kDisplayAlways, "book file enabled.\n");
  } else if (!strcmp(option, "mask")) {
    const bool accept = word_count >= 4 && !strcmp(words[2], "accept");
    const bool reject = word_count >= 4 && !strcmp(words[2], "reject");
    if (!accept && !reject) {
      PrintLog(kDisplayAlways, "usage:  book mask accept|reject value\n");
    } else if (accept) {
      book_accept_mask = AnnotationFlags(words[3]);
      // A flag never stands in both masks; the later command wins. After "reject ?", "accept ?"
      // sets 0x02 here and clears it from the reject mask, whose other bits stay.
      book_reject_mask &= ~book_accept_mask;
    } else {
      book_reject_mask = AnnotationFlags(words[3]);
      book_accept_mask &= ~book_reject_mask;
    }
  } else if (!strcmp(option, "random")) {
    if (word_count < 3) {
      PrintLog(kDisplayAlways, "usage:  book random <n>\n");
      return 1;
    }
    book_random = IntegerWord(words[2]);
    if (book_random == 0) PrintLog(kDisplayAlways, "play best book line after search.\n");
    else if (book_random == 1) PrintLog(kDisplayAlways, "choose from book moves randomly (using weights.)\n");
    else PrintLog(kDisplayAlways, "valid options are 0-1.\n");
  } else if (!strcmp(option, "trigger")) {
    if (word_count < 3) {
      PrintLog(kDisplayAlways, "usage:  book trigger <n>\n");
      return 1;
    }
    book_trigger = IntegerWord(words[2]);
    PrintLog(kDisplayAlways, "search book moves if the most popular was not played\n");
    PrintLog(kDisplayAlways, "at least %d times.\n", book_trigger);
  } else if (!strcmp(option, "width")) {
    if (word_count < 3) {
      PrintLog(kDisplayAlways, "usage:  book width <n>\n");
      return 1;
    }
    book_width = IntegerWord(words[2]);
    PrintLog(kDisplayAlways, "choose from %d best moves.\n", book_width);
  } else if (!strcmp(option, "create")) {
    // words[0] is "book" here, so the output is book.bin, the name for which CreateBook stores
    // played counts.
    return CreateFromWords(tree);
  } else {
    PrintLog(kDisplayAlways, "usage:  book [option] [filename] [maxply] [minplay]\n");
  }
  return 1;
}

int CreateCommand(search_block* tree) {
  // words[0] names the output: "books create games.pgn 60" builds books.bin, whose entries carry
  // play values instead of counts.
  word_count = SplitIntoWords(command_line, words, " \t;");
  return CreateFromWords(tree);
}

int BookwCommand(search_block*) {
  // Each weight is set alone and nothing rescales the others. An unknown weight name changes
  // nothing and prints nothing.
  if (word_count < 2) {
    PrintLog(kDisplayGeneral, "frequency (freq)..............%4.2f\n", book_weight_freq);
    PrintLog(kDisplayGeneral, "static evaluation (eval)......%4.2f\n", book_weight_eval);
    PrintLog(kDisplayGeneral, "learning (learn)..............%4.2f\n", book_weight_learn);
  } else if (!strcmp(words[1], "freq")) {
    book_weight_freq = WeightWord(words[2]);
  } else if (!strcmp(words[1], "eval")) {
    book_weight_eval = WeightWord(words[2]);
  } else if (!strcmp(words[1], "learn")) {
    book_weight_learn = WeightWord(words[2]);
  }
  return 1;
}

int ShowCommand(search_block*) {
  if (word_count < 2) {
    printf("usage:  show book\n");
    fflush(stdout);
    return 1;
  }
  if (KeywordMatches("book", words[1])) {
    // A toggle without an on or off word: a second call restores the earlier state, and the
    // message tells the new one.
    show_book_stats = !show_book_stats;
    PrintLog(kDisplayGeneral, show_book_stats ? "show book statistics\n" : "don't show book statistics\n");
  }
  return 1;
}
