// Test suites: positions with known best moves (or moves to avoid), from a command file of
// "title" and "solution" lines or from an EPD file, each searched as the engine's own move, with
// a verdict line per position and a summary at the end.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

// What a run has counted so far.
struct suite_counters {
  int positions = 0;
  int right = 0;
  uint64_t nodes = 0;
  int64_t centiseconds = 0;
  double depth_sum = 0;  // the final iteration depths
};

// How deep suites run inside suites (a command file may start another one); the outermost sets
// the command source aside and puts it back.
int suite_depth = 0;

// Words of a suite line, apart from the interpreter's: Option splits the line again.
char suite_word_storage[kMaxWords][kWordSize];
char* suite_words[kMaxWords];

int SplitSuiteLine(const char* line) {
  for (int i = 0; i < kMaxWords; i++) suite_words[i] = suite_word_storage[i];
  return SplitIntoWords(line, suite_words, " \t;");
}

const char kBoxRule[] = "======================================================================\n";

// The title box: "! ", the pieces each followed by a blank (no more pieces once 66 characters
// stand), blanks to a width of 67 (on standard output only), "!".
void PrintTitleBox(char* const* pieces, int count) {
  PrintLog(kDisplayAlways, "%s", kBoxRule);
  PrintLog(kDisplayAlways, "! ");
  size_t width = 0;
  for (int i = 0; i < count && width < 66; i++) {
    PrintLog(kDisplayAlways, "%s ", pieces[i]);
    width += strlen(pieces[i]) + 1;
  }
  for (; width < 67; width++) printf(" ");
  PrintLog(kDisplayAlways, "!\n");
  PrintLog(kDisplayAlways, "%s", kBoxRule);
}

// Reads the solution moves of the position (solution_is_avoid already set) and lists them; a
// word that is no move is reported by TextToMove and the board shown.
void ReadSolutionMoves(search_block* tree, char* const* move_words, int count) {
  solution_count = 0;
  PrintLog(kDisplayAlways, "solution ");
  for (int i = 0; i < count; i++) {
    const packed_move move = TextToMove(tree, move_words[i], 0, side_to_move, 0);
    if (!move) {
      PrintBoard(stdout, tree->position);
      fflush(stdout);
      continue;
    }
    if (solution_count >= kMaxSolutionMoves) continue;
    solution_moves[solution_count++] = move;
    PrintLog(kDisplayAlways, "%d. %s%s", solution_count, MoveToText(tree, move, 0, side_to_move),
             solution_is_avoid ? "? " : "  ");
  }
}

// Searches the test position as the engine's own move from cleared hash tables and judges the
// first move of the line it found.
void SearchTestPosition(search_block* tree, suite_counters* counts) {
  PrintLog(kDisplayAlways, "\n");
  SearchAsOwnMove(tree);
  counts->nodes += tree->node_count.load(std::memory_order_relaxed);
  counts->depth_sum += iteration_depth;
  counts->centiseconds += search_clock.load(std::memory_order_relaxed) - search_start_time;
  const variation_record& line = tree->variations[0];
  const packed_move answer = line.pathl >= 1 ? line.path[1] : 0;
  int found = 0;
  for (int i = 0; i < solution_count; i++) found |= answer && solution_moves[i] == answer;
  const int right = solution_is_avoid ? !found : found;
  counts->positions++;
  counts->right += right;
  PrintLog(kDisplayAlways, "----------------------> solution %s (%d/%d).\n", right ? "correct" : "incorrect",
           counts->right, counts->positions);
}

void PrintSummary(const suite_counters& c) {
  if (c.positions == 0) return;
  const int wrong = c.positions - c.right;
  const int64_t time = c.centiseconds < 1 ? 1 : c.centiseconds;
  PrintLog(kDisplayAlways, "\n\n\n");
  PrintLog(kDisplayAlways, "test results summary:\n\n");
  PrintLog(kDisplayAlways, "total positions searched..........%12d\n", c.positions);
  PrintLog(kDisplayAlways, "number right......................%12d\n", c.right);
  PrintLog(kDisplayAlways, "number wrong......................%12d\n", wrong);
  PrintLog(kDisplayAlways, "percentage right..................%12d\n", c.right * 100 / c.positions);
  PrintLog(kDisplayAlways, "percentage wrong..................%12d\n", wrong * 100 / c.positions);
  PrintLog(kDisplayAlways, "total nodes searched..............%12llu\n", static_cast<unsigned long long>(c.nodes));
  PrintLog(kDisplayAlways, "average search depth..............%12.1f\n", c.depth_sum / c.positions);
  PrintLog(kDisplayAlways, "nodes per second..................%12llu\n",
           static_cast<unsigned long long>(c.nodes * 100 / static_cast<uint64_t>(time)));
  PrintLog(kDisplayAlways, "total time........................%12s\n", TimeToText(ShownTime(c.centiseconds)));
}

// ---- The command-file suite ----------------------------------------------------------------

// A "solution" line: the marks decide the kind of the list ("?" moves to avoid, "!" best moves;
// the last mark holds, none means best moves) and are cut off; then the position is searched.
void RunSolutionLine(search_block* tree, int count, suite_counters* counts) {
  solution_is_avoid = 0;
  for (int i = 1; i < count; i++) {
    const size_t length = strlen(suite_words[i]);
    if (!length) continue;
    char& mark = suite_words[i][length - 1];
    if (mark == '?' || mark == '!') {
      solution_is_avoid = mark == '?';
      mark = 0;
    }
  }
  ReadSolutionMoves(tree, suite_words + 1, count - 1);
  SearchTestPosition(tree, counts);
}

// Every line of a command file, the first one (already read into command_line) included; the
// lines other than title, solution and end run as commands, as the lines of an input file do.
void RunCommandFileSuite(search_block* tree, FILE* file, suite_counters* counts) {
  do {
    const int count = SplitSuiteLine(command_line);
    if (count == 0) continue;
    if (!strcmp(suite_words[0], "end")) break;
    if (!strcmp(suite_words[0], "title")) {
      PrintTitleBox(suite_words + 1, count - 1);
    } else if (!strcmp(suite_words[0], "solution")) {
      RunSolutionLine(tree, count, counts);
    } else {
      command_from_user = 1;
      Option(tree);
    }
  } while (ReadSuiteLine(file, command_line, kLineSize));
}

// ---- The EPD suite -------------------------------------------------------------------------

// Where text first stands in line outside double quotes, or -1.
int FindOutsideQuotes(const char* line, const char* text) {
  const size_t length = strlen(text);
  int quoted = 0;
  for (int i = 0; line[i]; i++) {
    if (line[i] == '"') quoted = !quoted;
    else if (!quoted && !strncmp(line + i, text, length)) return i;
  }
  return -1;
}

// Where the opcode word "id" stands in line outside double quotes, or -1.
int FindIdOpcode(const char* line) {
  int quoted = 0;
  for (int i = 0; line[i]; i++) {
    if (line[i] == '"') {
      quoted = !quoted;
      continue;
    }
    if (quoted || line[i] != 'i' || line[i + 1] != 'd') continue;
    const char before = i ? line[i - 1] : ' ';
    const char after = line[i + 2];
    if (strchr(" \t;", before) && (after == 0 || strchr(" \t;\"", after))) return i;
  }
  return -1;
}

// The identifier after "id": the text between the first pair of double quotes (the closing one
// optional), or without quotes the text up to the next ";".
void ReadIdText(const char* after_id, char* title, size_t size) {
  const char* p = after_id + strspn(after_id, " \t");
  const char* end;
  if (*p == '"') {
    p++;
    end = strchr(p, '"');
    if (!end) end = p + strlen(p);
  } else {
    end = strchr(p, ';');
    if (!end) end = p + strlen(p);
    while (end > p && (end[-1] == ' ' || end[-1] == '\t')) end--;
  }
  size_t length = static_cast<size_t>(end - p);
  if (length > size - 1) length = size - 1;
  memcpy(title, p, length);
  title[length] = 0;
}

// One EPD line: the position before the bm/am field is set as setboard sets it (never through
// the command interpreter: the file is data), the moves of the field up to its ";" are the
// solutions, an id gives the title box.
void RunEpdLine(search_block* tree, char* line, suite_counters* counts) {
  int field = FindOutsideQuotes(line, " bm ");
  if (field < 0) field = FindOutsideQuotes(line, " am ");
  if (field < 0) {
    PrintLog(kDisplayAlways, "Error am/bm field missing, input string follows\n%s\n", line);
    return;
  }
  const int id = FindIdOpcode(line);
  char title[kLineSize];
  if (id >= 0) ReadIdText(line + id + 2, title, sizeof title);
  char* position = line;
  char* moves = line + field + 1;
  line[field] = 0;
  if (id >= 0) line[id] = 0;
  char* end_of_moves = strchr(moves, ';');
  if (end_of_moves) *end_of_moves = 0;

  if (id >= 0 && title[0]) {
    char* pieces[1] = {title};
    PrintTitleBox(pieces, 1);
  }
  // A position field that is no FEN placement (fewer than four "/" in its first word) is not
  // set: the line is reported and passed over.
  const int words_in_position = SplitSuiteLine(position);
  int slashes = 0;
  if (words_in_position > 0)
    for (const char* c = suite_words[0]; *c; c++) slashes += *c == '/';
  if (slashes < 4) {
    PrintLog(kDisplayAlways, "Error FEN field missing, input string follows\n%s\n", position);
    return;
  }
  if (!SetGamePositionFromText(position)) return;
  const int count = SplitSuiteLine(moves);
  solution_is_avoid = count > 0 && !strcmp(suite_words[0], "am");
  ReadSolutionMoves(tree, suite_words + 1, count > 0 ? count - 1 : 0);
  SearchTestPosition(tree, counts);
}

void RunEpdFileSuite(search_block* tree, FILE* file, suite_counters* counts) {
  do {
    // Blank lines stand between records in many files.
    if (command_line[strspn(command_line, " \t")] == 0) continue;
    RunEpdLine(tree, command_line, counts);
  } while (ReadSuiteLine(file, command_line, kLineSize));
}

// The search limits a suite's lines may set, kept to put back at its end.
struct search_limits {
  int32_t depth, nodes, time;
};

}  // namespace

book_handles SetBooksAside() {
  const book_handles saved = {book_file, selection_book, books_file, computer_book_file, player_book};
  book_file = nullptr;
  selection_book = nullptr;
  return saved;
}

void RestoreBooks(const book_handles& saved) {
  const bool changed = book_file || selection_book || books_file != saved.books ||
                       computer_book_file != saved.computer || player_book != saved.player;
  if (!changed) {
    book_file = saved.book;
    selection_book = saved.selection;
    return;
  }
  if (saved.book && saved.book != book_file) fclose(saved.book);
  const bool alias = saved.selection == saved.book || saved.selection == saved.books ||
                     saved.selection == saved.computer || saved.selection == saved.player;
  if (saved.selection && !alias && saved.selection != selection_book) fclose(saved.selection);
}

int ReadSuiteLine(FILE* file, char* line, int size) {
  int length = 0, c, any = 0;
  while ((c = getc(file)) != EOF) {
    any = 1;
    if (c == '\n') break;
    if (length < size - 1) line[length++] = static_cast<char>(c == '\r' || c == 0 ? ' ' : c);
  }
  line[length] = 0;
  if (length >= 3 && !memcmp(line, "\xEF\xBB\xBF", 3)) memmove(line, line + 3, static_cast<size_t>(length - 2));
  return any;
}

FILE* OpenSuiteFile(const char* name) {
  FILE* file = OpenCommandFile(name);
  if (!file) {
    printf("file %s does not exist.\n", name);
    fflush(stdout);
  }
  return file;
}

void CloseSuiteFile(FILE* file, const char* name) {
  if (ferror(file)) PrintLog(kDisplayAlways, "ERROR.  unable to read %s.\n", name);
  fclose(file);
}

int RunTestSuite(const char* name) {
  FILE* file = OpenSuiteFile(name);
  if (!file) return 0;
  search_block* tree = search_blocks[0];
  PrintLog(kDisplayAlways, "\n");
  const book_handles books = SetBooksAside();
  const search_limits limits = {search_depth_limit, search_node_limit,
                                fixed_move_time.load()};
  if (suite_depth++ == 0) SetCommandSourceAside();

  suite_counters counts;
  if (ReadSuiteLine(file, command_line, kLineSize)) {
    // A command file begins with its title; any other file is read as EPD data.
    const int count = SplitSuiteLine(command_line);
    if (count > 0 && !strcmp(suite_words[0], "title")) RunCommandFileSuite(tree, file, &counts);
    else RunEpdFileSuite(tree, file, &counts);
  }
  CloseSuiteFile(file, name);
  PrintSummary(counts);

  if (--suite_depth == 0) RestoreCommandSource();
  search_depth_limit = limits.depth;
  search_node_limit = limits.nodes;
  fixed_move_time = limits.time;
  RestoreBooks(books);
  return 1;
}

int SuiteFileName(const char* usage, char* name) {
  word_count = SplitIntoWords(command_line, words, " \t;=");
  if (word_count < 2) {
    PrintUsage(usage);
    return 0;
  }
  snprintf(name, kWordSize, "%s", words[1]);
  return 1;
}

void ForgetSearchLine() {
  ponder_move = 0;
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
}

// test <file> [exitcnt]
int TestCommand(search_block*) {
  char name[kWordSize];
  if (!SuiteFileName("usage:  test <filename> [exitcnt]\n", name)) return 1;
  const int32_t saved_exit_count = exit_count;
  if (word_count > 2) exit_count = WordNumber(words[2], INT32_MIN, INT32_MAX);
  const int ran = RunTestSuite(name);
  exit_count = saved_exit_count;
  if (ran) ForgetSearchLine();
  return 1;
}
