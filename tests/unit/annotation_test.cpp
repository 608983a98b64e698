/*
 * These tests check how games are annotated: the symbol for a score, the escaping of outside text,
 * diagrams, move lines, and the annotate command itself run on small PGN files in a temporary
 * directory. The text writers take a stream, so the tests collect their output in memory and
 * compare whole strings. The command tests put a line into the global command_line, call Option,
 * then read the output file and the engine's globals. Those globals are shared by all tests in the
 * process, so each test that changes the display mask or the batch mode saves them first and puts
 * them back at its end.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/commands.h"
#include "tests/support/engine_setup.h"

namespace {

// What a writer puts into a stream, as a string.
template <typename Writer>
std::string Written(Writer write) {
  // open_memstream allocates the buffer and keeps both variables up to date, so they must outlive
  // the stream.
  char* text = nullptr;
  size_t size = 0;
  FILE* stream = open_memstream(&text, &size);
  write(stream);
  // Closing flushes the stream and settles text and size; reading them earlier could give a short
  // or stale buffer.
  fclose(stream);
  std::string result(text, size);
  // The buffer belongs to the caller once the stream is closed, so it is freed here after the
  // copy.
  free(text);
  return result;
}

// ---- Evaluation symbols --------------------------------------------------------------------

// Each boundary from White's side, given from the side to move of either colour.
TEST(Annotation, EvaluationSymbolsAtTheirBoundariesFromBothSides) {
  // The scores sit on both sides of each limit: 30 is still equal and 31 better, 70 better and 71
  // the upper hand, 150 the upper hand and 151 decisive. Black's limits mirror them.
  const struct {
    int white_score;
    const char* html;
    const char* nag;
    const char* latex;
  } cases[] = {
      {32766, "+-", "$18", "\\wdecisive"},   {151, "+-", "$18", "\\wdecisive"},
      {150, "+/-", "$16", "\\wupperhand"},   {71, "+/-", "$16", "\\wupperhand"},
      {70, "+=", "$14", "\\wbetter"},        {31, "+=", "$14", "\\wbetter"},
      {30, "=", "$10", "\\equal"},           {0, "=", "$10", "\\equal"},
      {-30, "=", "$10", "\\equal"},          {-31, "=+", "$15", "\\bbetter"},
      {-70, "=+", "$15", "\\bbetter"},       {-71, "-/+", "$17", "\\bupperhand"},
      {-150, "-/+", "$17", "\\bupperhand"},  {-151, "-+", "$19", "\\bdecisive"},
      {-32767, "-+", "$19", "\\bdecisive"},
  };
  for (const auto& c : cases) {
    for (int wtm : {kWhite, kBlack}) {
      // The score is passed from the side to move, so a White score of 151 goes in as -151 when
      // Black is to move and must still give "+-".
      const int score = wtm == kWhite ? c.white_score : -c.white_score;
      const std::string what = std::to_string(c.white_score) + (wtm ? " white" : " black");
      EXPECT_STREQ(ScoreToSymbol(score, wtm, 1, 0), c.html) << what;
      EXPECT_STREQ(ScoreToSymbol(score, wtm, 0, 0), c.nag) << what;
      EXPECT_STREQ(ScoreToSymbol(score, wtm, 0, 1), c.latex) << what;
    }
  }
}

// ---- Outside text --------------------------------------------------------------------------

TEST(Annotation, OutsideTextIsEscapedForEachForm) {
  // Each form escapes just the characters special to it: the HTML row leaves the backslash and $
  // alone, the LaTeX row leaves < and quotes alone, and PGN touches only quotes and backslashes.
  const struct {
    const char* text;
    int kind;
    const char* want;
  } cases[] = {
      {"<script>\"a\" & 'b'</script>", kAnnotateHtml, "&lt;script&gt;&quot;a&quot; &amp; 'b'&lt;/script&gt;"},
      {"\\input{x} $#^_%~&", kAnnotateHtml, "\\input{x} $#^_%~&amp;"},
      {"\\input{x}", kAnnotateLatex, "\\textbackslash{}input\\{x\\}"},
      {"$ & # ^ _ % ~", kAnnotateLatex, "\\$ \\& \\# \\^{} \\_ \\% \\~{}"},
      {"<b>\"q\"</b>", kAnnotateLatex, "<b>\"q\"</b>"},
      {"say \"hi\" \\ <b>", kAnnotatePgn, "say \\\"hi\\\" \\\\ <b>"},
      {"Kasparov, G", kAnnotateLatex, "Kasparov, G"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Written([&](FILE* s) { WriteAnnotationText(s, c.text, c.kind); }), c.want) << c.text;
}

// ---- Diagrams ------------------------------------------------------------------------------

// The placement of a FEN text as 64 characters, a8 first ('.' for an empty square).
std::string Squares(const std::string& placement) {
  // A digit stands for that many empty squares, so "3Pp3" becomes "...Pp...". With the slashes
  // dropped, a full placement gives 64 characters, and row * 8 + file finds a square with row 0 as
  // rank 8.
  std::string squares;
  for (char c : placement) {
    if (c == '/') continue;
    if (isdigit(static_cast<unsigned char>(c))) squares.append(c - '0', '.');
    else squares += c;
  }
  return squares;
}

// The expected HTML and LaTeX are built square by square from the same placement the engine is
// given, then compared whole, so a wrong square, colour or line break fails the test.
TEST(Annotation, DiagramsShowEverySquareOfThePosition) {
  const std::string placement = "r3k2r/1b4bq/2n5/3Pp3/8/5N2/P6B/R3K2R";
  search_block* tree = testing_support::SetFen(placement + " b KQkq -");
  const std::string squares = Squares(placement);
  std::string html = "<br>\n<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n";
  std::string latex = "\\begin{diagram}\n\\board\n";
  for (int row = 0; row < 8; row++) {
    html += "<TR>\n";
    latex += "   {";
    for (int file = 0; file < 8; file++) {
      const char c = squares[row * 8 + file];
      const bool light = (7 - row + file) % 2 == 1;  // a1 dark, h1 light
      // An empty square uses the image "sq". A man uses its colour and lower-case letter, after
      // the colour of the square: the black rook on a8, a light square, gives "wbr.gif" with the
      // ALT text "*R".
      std::string alt = " ", image = "sq";
      if (c != '.') {
        const bool white = isupper(static_cast<unsigned char>(c));
        const char letter = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        alt = white ? std::string(1, letter) : std::string("*") + letter;
        image = std::string(1, white ? 'w' : 'b') + static_cast<char>(tolower(static_cast<unsigned char>(c)));
      }
      html += "<TD><IMG ALT=\"" + alt + "\" SRC=\"bitmaps/" + (light ? "w" : "b") + image + ".gif\"></TD>\n";
      // A man is written as its FEN letter; an empty square is a space when light and a star when
      // dark.
      latex += c != '.' ? c : light ? ' ' : '*';
    }
    html += "</TR>\n\n";
    latex += "}\n";
  }
  html += "</TABLE>\n<H2>Black to move.</H2>\n<BR>\n";
  latex += "\\end{diagram}\n\\begin{center} \\begin{nochess}\n  {\\small Black to move.\n}\n"
           " \\end{nochess}\\end{center} \n\n\n";
  EXPECT_EQ(Written([&](FILE* s) { WriteHtmlDiagram(tree, kBlack, s); }), html);
  EXPECT_EQ(Written([&](FILE* s) { WriteLatexDiagram(tree, kBlack, s); }), latex);
}

// ---- Lines ---------------------------------------------------------------------------------

variation_record Line(search_block* tree, int wtm, const std::vector<std::string>& moves) {
  // Turns move texts into a variation record by playing them on the tree, then takes them all
  // back, so the caller's position is unchanged. Moves are stored from path[1]; path[0] stays
  // zero.
  variation_record line{};
  // The line starts at ply 1, so that ply needs the state set up at ply 0 before a move is read or
  // made there.
  tree->ply_states[1] = tree->ply_states[0];
  int ply = 1;
  for (const std::string& text : moves) {
    char word[32];
    snprintf(word, sizeof word, "%s", text.c_str());
    // Each text is read in the position left by the moves before it, so a move has to be made
    // before the next one is parsed.
    const packed_move move = TextToMove(tree, word, ply, wtm, 1);
    line.path[ply] = move;
    MakeMove(tree, ply, move, wtm);
    wtm ^= 1;
    ply++;
  }
  line.pathl = static_cast<uint8_t>(moves.size());
  // After the loop ply is one past the last move and wtm is the side to move next, so both step
  // back before each undo. After three moves from White, ply 4 becomes 3 and wtm returns to White,
  // who made the third move.
  while (--ply >= 1) {
    wtm ^= 1;
    UnmakeMove(tree, ply, line.path[ply], wtm);
  }
  return line;
}

// The second case starts with Black to move at move 7, so its first number is written "7. ..." and
// the next number, 8, appears at White's reply.
TEST(Annotation, LinesCarryMoveNumbersWhenTheDisplayAsksForThem) {
  const int32_t saved_mask = display_mask;
  const int saved_number = game_move_number;
  const struct {
    const char* fen;
    int wtm;
    int move_number;
    std::vector<std::string> moves;
    const char* with_numbers;
    const char* without;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", kWhite, 1, {"e4", "e5", "Nf3"},
       " 1. e4 e5 2. Nf3", " e4 e5 Nf3"},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -", kBlack, 7, {"e5", "Nf3", "Nc6", "Bb5"},
       " 7. ... e5 8. Nf3 Nc6 9. Bb5", " e5 Nf3 Nc6 Bb5"},
  };
  for (const auto& c : cases) {
    search_block* tree = testing_support::SetFen(c.fen);
    const uint64_t key = tree->position.hash_key;
    game_move_number = c.move_number;
    const variation_record line = Line(tree, c.wtm, c.moves);
    display_mask = kDisplayDefault;
    EXPECT_STREQ(VariationToText(tree, c.wtm, line), c.with_numbers) << c.fen;
    display_mask = kDisplayDefault & ~kDisplayMoveNumbers;
    EXPECT_STREQ(VariationToText(tree, c.wtm, line), c.without) << c.fen;
    // The numbers are still switched off in the mask here; the last argument of 1 asks for them
    // regardless.
    EXPECT_STREQ(LineMovesText(tree, c.wtm, line, 1), c.with_numbers) << c.fen;
    // An equal key shows that building the line and writing it out both undid every move they
    // made.
    EXPECT_EQ(tree->position.hash_key, key) << "the position is left as it was: " << c.fen;
  }
  display_mask = saved_mask;
  game_move_number = saved_number;
}

// ---- The command's exits -------------------------------------------------------------------

int OpenDescriptors() {
  // The count includes the "." and ".." entries and the descriptor opendir itself uses. That
  // surplus is the same on each call, so only a comparison of two counts means anything. It
  // returns -1 when the directory cannot be opened.
  int count = 0;
  DIR* directory = opendir("/proc/self/fd");
  if (!directory) return -1;
  while (readdir(directory)) count++;
  closedir(directory);
  return count;
}

// A file that cannot be opened gives the same empty string as an empty file.
std::string FileText(const std::string& path) {
  std::string text;
  if (FILE* file = fopen(path.c_str(), "rb")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    fclose(file);
  }
  return text;
}

// A failed ASSERT_NE leaves only this helper, not the calling test; the macro also requires the
// function to return void.
void WriteFile(const std::string& path, const std::string& text) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr) << path;
  fwrite(text.data(), 1, text.size(), file);
  fclose(file);
}

// Every way the command ends leaves its files closed and the settings it changed as the command
// found them (pondering excepted: it stays off once the command has begun); the output never
// replaces the input, not even through a link.
TEST(Annotation, EveryExitClosesTheFilesAndRestoresTheSettings) {
  testing_support::PrepareEngine();
  // mkdtemp replaces the X characters in place, so this must be a writable array and not a pointer
  // to a literal.
  char directory[] = "/tmp/tolvin-annotate-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  const std::string dir = directory;
  const std::string game = "[White \"Ann\"]\n[Black \"Bob\"]\n\n1. e4 e5 2. Nf3 *\n";
  WriteFile(dir + "/game.pgn", game);
  WriteFile(dir + "/tags.pgn", "[Event \"only tags\"]\n[White \"Ann\"]\n");
  // A directory already holds the name of the HTML output, so that file cannot be opened for
  // writing. The LaTeX name is a link back to the input, so opening it for writing would empty the
  // game.
  ASSERT_EQ(mkdir((dir + "/game.pgn.html").c_str(), 0700), 0);
  ASSERT_EQ(symlink((dir + "/game.pgn").c_str(), (dir + "/game.pgn.tex").c_str()), 0);

  const struct {
    std::string line;
    int began;             // the command got past its files
    const char* output;    // a file it wrote, or NULL
    const char* ends_with; // how that file ends
  } cases[] = {
      {"annotate " + dir + "/game.pgn w 1-999", 0, nullptr, nullptr},
      {"annotate " + dir + "/missing.pgn w 1-999 0.5 10", 0, nullptr, nullptr},
      {"annotate " + dir + "/game.pgn w 1-b 0.5 10", 0, nullptr, nullptr},
      {"annotateh " + dir + "/game.pgn w 1-999 0.5 10", 0, nullptr, nullptr},
      {"annotatet " + dir + "/game.pgn w 1-999 0.5 10", 0, nullptr, nullptr},
      {"annotate " + dir + "/game.pgn x 1-999 0.5 10", 1, "/game.pgn.can", "{search time limit is 10.00}\n\n"},
      {"annotate " + dir + "/game.pgn Carol 1-999 0.5 10", 1, "/game.pgn.can", "{search time limit is 10.00}\n\n"},
      {"annotate " + dir + "/game.pgn Bob 1-999 0.5 10", 1, "/game.pgn.can", "\n       * \n"},
      {"annotate " + dir + "/tags.pgn wb 1-999 0.5 10", 1, "/tags.pgn.can", nullptr},
  };
  const int32_t saved_mask = display_mask;
  const int saved_batch = batch_mode;
  batch_mode = 1;
  display_mask = 0;
  for (const auto& c : cases) {
    // The settings are given again before each case, with values such as 4321 that are easy to
    // recognise, so a change left by one command cannot hide in the next case.
    search_depth_limit = 2;
    fixed_move_time = 4321;
    swindle_on = 1;
    ponder_enabled = 1;
    analysis_mode = 1;  // typed in analyze mode: the command's own searches, then analysis again
    const int descriptors = OpenDescriptors();
    snprintf(command_line, sizeof command_line, "%s", c.line.c_str());
    // Option returns 1 for failed commands too, so the result alone does not tell whether
    // annotation began.
    EXPECT_EQ(Option(nullptr), 1) << c.line;
    EXPECT_EQ(OpenDescriptors(), descriptors) << c.line;
    EXPECT_EQ(search_depth_limit, 2) << c.line;
    EXPECT_EQ(fixed_move_time.load(), 4321) << c.line;
    EXPECT_EQ(swindle_on, 1) << c.line;
    EXPECT_EQ(annotating, 0) << c.line;
    EXPECT_EQ(analysis_mode, 1) << c.line;
    EXPECT_EQ(searching_own_move, 0) << c.line;
    EXPECT_EQ(search_only_move, 0) << c.line;
    EXPECT_EQ(ponder_enabled, c.began ? 0 : 1) << c.line;
    if (c.output) {
      const std::string text = FileText(dir + c.output);
      if (c.ends_with) {
        EXPECT_NE(text.find("[Annotator \"Tolvin v"), std::string::npos) << c.line;
        // Without this check a text shorter than the ending would make the unsigned subtraction
        // below wrap, and substr would throw.
        ASSERT_GE(text.size(), strlen(c.ends_with)) << c.line;
        EXPECT_EQ(text.substr(text.size() - strlen(c.ends_with)), c.ends_with) << c.line;
      } else {
        EXPECT_EQ(text, "") << c.line << ": a file that ends among its tags has no game";
      }
    }
  }
  display_mask = saved_mask;
  batch_mode = saved_batch;
  analysis_mode = 0;
  EXPECT_EQ(FileText(dir + "/game.pgn"), game) << "the input is left whole";
  // unlink removes the .tex link itself, not the file it points to. The directory can only be
  // removed once everything in it is gone.
  for (const char* name : {"/game.pgn.can", "/tags.pgn.can", "/game.pgn.tex", "/game.pgn", "/tags.pgn"})
    unlink((dir + name).c_str());
  rmdir((dir + "/game.pgn.html").c_str());
  rmdir(directory);
}

// Counts the calls made through book_move_hook; the test sets it to zero before the command runs.
int book_probes = 0;
int CountingBook(search_block*, int, int) {
  book_probes++;
  return 0;
}

// An annotation search never takes a book move (it would stand for no depth and no score); a
// search for the engine's own move still asks the book.
TEST(Annotation, SearchesNeverAskTheBook) {
  testing_support::PrepareEngine();
  char directory[] = "/tmp/tolvin-annotate-XXXXXX";
  ASSERT_TRUE(mkdtemp(directory));
  const std::string pgn = std::string(directory) + "/game.pgn";
  // Four moves are played in the main line, and 2. d4 is a side line in brackets.
  WriteFile(pgn, "1. e4 e5 2. Nf3 (2. d4) Nc6 *\n");
  auto saved_hook = book_move_hook;
  const int32_t saved_mask = display_mask, saved_depth = search_depth_limit;
  const int saved_batch = batch_mode;
  book_move_hook = CountingBook;
  batch_mode = 1;
  display_mask = 0;
  search_depth_limit = 2;
  book_probes = 0;
  snprintf(command_line, sizeof command_line, "annotate %s wb 1-999 -1 10 2", pgn.c_str());
  EXPECT_EQ(Option(nullptr), 1);
  // This must be checked before the direct search below, which adds to the same counter.
  EXPECT_EQ(book_probes, 0);
  const std::string text = FileText(pgn + ".can");
  EXPECT_NE(text.find("({suggested 2:"), std::string::npos) << text;
  // A negative margin comments on every move: each of the four moves has its lines.
  size_t comments = 0;
  // Stepping one past each match keeps find from returning the same comment again.
  for (size_t at = 0; (at = text.find("                ({2:", at)) != std::string::npos; at++) comments++;
  EXPECT_GE(comments, 4u) << text;
  // This is the counter-check: with searching_own_move set, one probe arrives, which shows the
  // hook is connected and the zero above means something.
  searching_own_move = 1;
  IterativeDeepening(side_to_move, 1, 0);
  searching_own_move = 0;
  EXPECT_EQ(book_probes, 1);
  book_move_hook = saved_hook;
  display_mask = saved_mask;
  search_depth_limit = saved_depth;
  batch_mode = saved_batch;
  unlink(pgn.c_str());
  unlink((pgn + ".can").c_str());
  rmdir(directory);
}

}  // namespace
