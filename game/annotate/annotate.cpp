// Annotation of games: the games of a PGN file are replayed on block 0; each move of the chosen
// side within the move range is searched among all legal moves (the best one or the best few),
// the move played is searched when no pass found it, and when it falls short of the best by more
// than the margin, the engine's lines are written beside it. Moves suggested in the file's own
// comments and variations are searched and written too.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"
#include "game/positions/pgn_reader.h"
#include "platform/platform.h"

namespace {

constexpr int kLongestTime = 700000000;  // centiseconds; three times it still fits 32 bits
constexpr int kLargestMargin = 1000000;  // centipawns

// The command's settings, its files and the engine settings it changes.
struct annotation {
  int kind;               // kAnnotatePgn, kAnnotateHtml, kAnnotateLatex
  const char* line_end;   // "", "<br>", "\\\\"
  FILE* input;
  FILE* output;
  char output_name[kWordSize + 8];
  char side_word[kWordSize];
  int player;             // the side word is a player name (longer than two characters)
  int first, last;        // move range
  int margin;             // centipawns
  int32_t time;           // centiseconds per search; passes after the first take three times it
  int nmoves, count;      // count = |nmoves| best moves, a negative nmoves without the early stop
  // Settings before the command, restored at its end.
  int saved_swindle;
  int32_t saved_depth;
  int32_t saved_fixed_time;
  int saved_analysis_mode;
  // Per game: the annotated side (1 White, 0 Black, 2 both), and whether a White annotation
  // closed the line of the move numbers early, so that Black's move needs a line of its own.
  int annotated_side;
  int line_broken;
  // Depth of the latest first all-moves pass; 0 before the first.
  int first_pass_depth;
  // A line typed during a search asked to stop it: the annotation ends and the line runs.
  int stopped;
};

// The results of the all-moves passes of one analysed move.
int pass_values[kRootListSize];
variation_record pass_lines[kRootListSize];

void Usage() {
  printf("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
  fflush(stdout);
}

void Text(const annotation& a, const char* text) { WriteAnnotationText(a.output, text, a.kind); }

// Text inside a comment: in PGN a closing brace would end the comment, so none is written.
void CommentText(const annotation& a, const char* text) {
  if (a.kind != kAnnotatePgn) {
    Text(a, text);
    return;
  }
  for (const char* c = text; *c; c++)
    if (*c != '}') fputc(*c, a.output);
}

// The tag values of a game that does not give them.
void ResetGameTags() {
  SetPgnTag(kTagEvent, "?");
  SetPgnTag(kTagSite, "?");
  SetPgnTag(kTagDate, "????.??.??");
  SetPgnTag(kTagRound, "?");
  SetPgnTag(kTagWhite, "?");
  SetPgnTag(kTagBlack, "?");
  SetPgnTag(kTagResult, "*");
  white_elo_text[0] = black_elo_text[0] = 0;
}

// Which moves are annotated, without the braces of a comment; empty for a colour text naming
// neither side.
void ScopeText(const annotation& a, int braces) {
  const char* text = nullptr;
  if (a.player) {
    fprintf(a.output, "%sannotating for player ", braces ? "{" : "");
    CommentText(a, a.side_word);
    fprintf(a.output, "%s%s\n", braces ? "}" : "", a.line_end);
    return;
  }
  if (!strcmp(a.side_word, "wb") || !strcmp(a.side_word, "bw")) text = "annotating both black and white moves.";
  else if (strchr(a.side_word, 'b')) text = "annotating only black moves.";
  else if (strchr(a.side_word, 'w')) text = "annotating only white moves.";
  if (text) fprintf(a.output, braces ? "{%s}%s\n" : "%s%s\n", text, a.line_end);
}

void WriteHeader(const annotation& a, search_block* tree, int side) {
  FILE* out = a.output;
  const int fen_game = start_position_text[0] != 0;
  if (a.kind == kAnnotateLatex) {
    fprintf(out, "\\textbf{\\sc ");
    Text(a, pgn_tags[kTagWhite]);
    fprintf(out, " ");
    Text(a, white_elo_text);
    fprintf(out, " -- ");
    Text(a, pgn_tags[kTagBlack]);
    fprintf(out, " ");
    Text(a, black_elo_text);
    fprintf(out, "}%s\n{\\em ", a.line_end);
    Text(a, pgn_tags[kTagSite]);
    fprintf(out, ", ");
    Text(a, pgn_tags[kTagDate]);
    fprintf(out, "}%s\n{\\small ", a.line_end);
    Text(a, pgn_tags[kTagEvent]);
    fprintf(out, ", Round: ");
    Text(a, pgn_tags[kTagRound]);
    fprintf(out, "}%s\n\\begin{mainline}{", a.line_end);
    Text(a, pgn_tags[kTagResult]);
    fprintf(out, "}{Tolvin v%s}\n", kVersionText);
    // A game from a set-up position shows where it starts.
    if (fen_game) WriteLatexDiagram(tree, side, out);
    return;
  }
  auto tag = [&](const char* name, const char* value) {
    fprintf(out, "[%s \"", name);
    Text(a, value);
    fprintf(out, "\"]%s\n", a.line_end);
  };
  tag("Event", pgn_tags[kTagEvent]);
  tag("Site", pgn_tags[kTagSite]);
  tag("Date", pgn_tags[kTagDate]);
  tag("Round", pgn_tags[kTagRound]);
  tag("White", pgn_tags[kTagWhite]);
  tag("WhiteElo", white_elo_text);
  tag("Black", pgn_tags[kTagBlack]);
  tag("BlackElo", black_elo_text);
  tag("Result", pgn_tags[kTagResult]);
  fprintf(out, "[Annotator \"Tolvin v%s\"]%s\n", kVersionText, a.line_end);
  // The start position of a set-up game, so that the moves read back from where they began.
  if (fen_game) {
    tag("FEN", start_position_text);
    tag("SetUp", "1");
  }
  ScopeText(a, 1);
  fprintf(out, "{using a scoring margin of %s pawns.}%s\n", ScoreToCompactText(a.margin, kWhite), a.line_end);
  fprintf(out, "{search time limit is %s}%s\n%s\n", ShortTimeToText(static_cast<uint32_t>(a.time)),
          a.line_end, a.line_end);
  if (fen_game && a.kind == kAnnotateHtml) WriteHtmlDiagram(tree, side, out);
}

// The result that ends the movetext: the Result tag, which in PGN must be one of the four
// results (anything else would become movetext).
void WriteResultLine(const annotation& a) {
  const char* result = pgn_tags[kTagResult];
  fprintf(a.output, "\n       ");
  if (a.kind == kAnnotatePgn) {
    const int valid = !strcmp(result, "1-0") || !strcmp(result, "0-1") || !strcmp(result, "1/2-1/2");
    fprintf(a.output, "%s", valid ? result : "*");
  } else {
    Text(a, result);
  }
  fprintf(a.output, " %s\n", a.line_end);
}

void WriteGameEnd(const annotation& a, search_block* tree) {
  FILE* out = a.output;
  WriteResultLine(a);
  if (a.kind == kAnnotateHtml) fprintf(out, "%s\n", a.line_end);
  if (a.kind != kAnnotateLatex) return;
  WriteLatexDiagram(tree, side_to_move, out);
  fprintf(out, "\\end{mainline}\n");
  fprintf(out, "\\begin{flushright}{\\small ");
  ScopeText(a, 0);
  fprintf(out, "using a scoring margin of %s pawns.%s\n", ScoreToCompactText(a.margin, kWhite), a.line_end);
  fprintf(out, "search time limit is %s%s\n", ShortTimeToText(static_cast<uint32_t>(a.time)), a.line_end);
  fprintf(out, " } \\end{flushright}\n");
}

// One search of the annotation from block 0's position: the engine's own search (commands typed
// meanwhile are refused), from cleared tables, within the limits set by the caller.
int AnnotationSearch(annotation& a, search_block* tree, int side, int root_list_prepared) {
  tree->ply_states[1] = tree->ply_states[0];
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  ClearHashTables();
  RefreshDisplayPosition();
  rerun_after_search = 0;
  searching_own_move = 1;
  const int value = IterativeDeepening(side, 4, root_list_prepared);
  searching_own_move = 0;
  search_only_move = 0;
  if (rerun_after_search) a.stopped = 1;
  return value;
}

void SetLimits(int32_t depth, int32_t time) {
  search_depth_limit = depth;
  fixed_move_time = time;
}

void RestoreLimits(const annotation& a) { SetLimits(a.saved_depth, a.time); }

// The depth a line reached as the limit of a later search; without one the command's limit.
int32_t DepthOf(const annotation& a, const variation_record& line) {
  return line.path_depth > 0 ? line.path_depth : a.saved_depth;
}

int32_t Triple(int32_t time) { return 3 * time; }

// Takes the best move of a pass out of the root list, the rest keeping their order.
void RemoveRootMove(packed_move move) {
  int index = 0;
  for (int i = 0; i < root_list_size; i++) {
    if (root_list[i].move == move) {
      index = i;
      break;
    }
  }
  for (int i = index; i + 1 < root_list_size; i++) root_list[i] = root_list[i + 1];
  if (root_list_size > 0) root_list_size--;
}

int LineBeginsWith(const variation_record& line, packed_move move) {
  return line.pathl >= 1 && line.path[1] == move;
}

// One line of a comment: its depth and score, the moves, and the evaluation symbol.
void WriteCommentLine(const annotation& a, search_block* tree, int side, int value,
                      const variation_record& line) {
  FILE* out = a.output;
  const char* symbol = ScoreToSymbol(value, side, a.kind == kAnnotateHtml, a.kind == kAnnotateLatex);
  if (a.kind == kAnnotateLatex)
    fprintf(out, "   \\begin{variation}\\{%d:%s\\}", line.path_depth, ScoreToCompactText(value, side));
  else
    fprintf(out, "                ({%d:%s}", line.path_depth, ScoreToCompactText(value, side));
  fprintf(out, " %s", VariationToText(tree, side, line));
  if (a.kind == kAnnotateLatex) fprintf(out, " %s\n   \\end{variation}\n", symbol);
  else fprintf(out, " %s)%s\n", symbol, a.line_end);
}

// The game move is the side's first on its line: the line of the move number is closed with the
// line end, and Black's move that follows goes on a line of its own.
void BreakWhiteLine(annotation& a, int side) {
  if (side != kWhite || a.line_broken) return;
  fprintf(a.output, "%s\n", a.line_end);
  a.line_broken = 1;
}

// Analyses the game move of side: the all-moves passes, the move played on its own when no pass
// found it, and the comment when the move falls short.
void AnalyseMove(annotation& a, search_block* tree, packed_move move, int side) {
  tree->ply_states[1] = tree->ply_states[0];
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  BuildRootMoveList(side);
  RestoreLimits(a);
  int passes = 0;
  int played_found = 0;
  int played_value = 0;
  variation_record played{};
  for (int p = 0; p < a.count && root_list_size > 0; p++) {
    PrintLog(kDisplayAlways, "\n              Searching all legal moves.");
    PrintLog(kDisplayAlways, "----------------------------------\n");
    if (p > 0) SetLimits(DepthOf(a, pass_lines[0]), Triple(a.time));
    const int value = AnnotationSearch(a, tree, side, 1);
    if (a.stopped) return;
    pass_values[p] = value;
    pass_lines[p] = tree->variations[0];
    passes = p + 1;
    if (p == 0) a.first_pass_depth = pass_lines[0].path_depth;
    const packed_move best = pass_lines[p].pathl >= 1 ? pass_lines[p].path[1] : 0;
    if (best == move) {
      played_found = 1;
      played_value = value;
      played = pass_lines[p];
    }
    RemoveRootMove(best);
    if (a.margin >= 0 && a.nmoves > 0 && played_found && played_value + a.margin > value) break;
  }
  if (!played_found) {
    PrintLog(kDisplayAlways, "\n              Searching only the move played in game.");
    PrintLog(kDisplayAlways, "--------------------\n");
    search_only_move = move;
    root_list[0] = root_move_entry(0, move, 0);
    root_list_size = 1;
    const int32_t depth = passes ? DepthOf(a, pass_lines[0]) : a.saved_depth;
    SetLimits(depth, passes && depth != a.saved_depth ? Triple(a.time) : a.time);
    played_value = AnnotationSearch(a, tree, side, 1);
    if (a.stopped) return;
    played = tree->variations[0];
  }
  RestoreLimits(a);

  // Without a pass (nmoves 0) there is nothing to compare with: the move's own line is written.
  if (played.path_depth <= 1 || played.pathl == 0) return;
  if (passes) {
    if (a.margin + played_value >= pass_values[0]) return;
    if (LineBeginsWith(pass_lines[0], move) && a.margin >= 0 && a.nmoves == 1) return;
  }
  BreakWhiteLine(a, side);
  if (a.kind == kAnnotateHtml) WriteHtmlDiagram(tree, side, a.output);
  if (a.kind == kAnnotateLatex) WriteLatexDiagram(tree, side, a.output);
  WriteCommentLine(a, tree, side, played_value, played);
  for (int p = 0; p < passes; p++) {
    if (LineBeginsWith(pass_lines[p], move) || pass_lines[p].pathl == 0) continue;
    WriteCommentLine(a, tree, side, pass_values[p], pass_lines[p]);
  }
  if (a.kind == kAnnotateHtml) fprintf(a.output, "<br>\n");
}

// Searches a move suggested in the file's comments and variations and writes its line.
void AnalyseSuggestion(annotation& a, search_block* tree, packed_move move, int side) {
  PrintLog(kDisplayAlways, "\n              Searching only the move suggested.");
  PrintLog(kDisplayAlways, "--------------------\n");
  search_only_move = move;
  SetLimits(a.first_pass_depth ? a.first_pass_depth : a.saved_depth, Triple(a.time));
  const int value = AnnotationSearch(a, tree, side, 0);
  RestoreLimits(a);
  if (a.stopped) return;
  const variation_record& line = tree->variations[0];
  if (line.path_depth <= 1 || line.pathl == 0) return;
  BreakWhiteLine(a, side);
  fprintf(a.output, "                ({suggested %d:%s}", line.path_depth, ScoreToCompactText(value, side));
  fprintf(a.output, "%s", LineMovesText(tree, side, line, 0));
  fprintf(a.output, " %s)%s\n", ScoreToSymbol(value, side, a.kind == kAnnotateHtml, a.kind == kAnnotateLatex),
          a.line_end);
}

// The annotated side of the game: 1 White, 0 Black, 2 both; -1 (and the message) when the side
// word names no side of this game.
int AnnotatedSide(const annotation& a) {
  if (a.player) {
    if (strstr(pgn_tags[kTagWhite], a.side_word)) return kWhite;
    if (strstr(pgn_tags[kTagBlack], a.side_word)) return kBlack;
    PrintLog(kDisplayAlways, "Player name doesn't match any PGN name tag, retry\n");
    return -1;
  }
  if (!strcmp(a.side_word, "w")) return kWhite;
  if (!strcmp(a.side_word, "b")) return kBlack;
  if (!strcmp(a.side_word, "wb") || !strcmp(a.side_word, "bw")) return 2;
  PrintLog(kDisplayAlways, "invalid color choice, retry\n");
  return -1;
}

// Writes a game move in the column of move numbers.
void WriteGameMove(annotation& a, int side, const char* text) {
  FILE* out = a.output;
  if (!a.line_broken) {
    if (side == kWhite) fprintf(out, "%3d.%8s", game_move_number.load(), text);
    else fprintf(out, "%8s\n", text);
    return;
  }
  fprintf(out, "%3d.%s%8s\n", game_move_number.load(), side == kWhite ? "" : "     ...", text);
  a.line_broken = 0;
}

// Ends of AnnotateMoves besides the reader's items: a game ended by its result token, and the
// annotation stopped by a typed line.
enum { kGameResult = 100, kAnnotationStopped };

// A game result as the reader hands it out: without its leading digits ("1-0" as "-0", "0-1" as
// "-1", "1/2-1/2" as "/2-1/2"). The "*" result never reaches the movetext tokens.
int IsResultToken(const char* token) {
  return !strcmp(token, "-0") || !strcmp(token, "-1") || !strcmp(token, "/2-1/2");
}

// Reads the rest of a game after its move token (the token is in command_line): its moves one by
// one, each analysed when it is in range, until the game's end. Returns the reader's item that
// ended the game (kPgnNextGame or kPgnEnd), kGameResult after a result token, or
// kAnnotationStopped.
int AnnotateMoves(annotation& a, search_block* tree, int item) {
  while (item == kPgnToken) {
    fflush(a.output);
    char token[kLineSize];
    snprintf(token, sizeof token, "%s", command_line);
    // The result ends the game; what follows it is the next game, with or without tags.
    if (IsResultToken(token)) return kGameResult;
    const int side = side_to_move;
    const packed_move move = PgnTokenToMove(tree, token, 0, side);
    if (move == 0 && !PgnTokenLooksLikeMove(token)) {
      // A result, an "e.p." and the like: passed over.
      item = ReadPgnToken(a.input, kPgnMoves, 1);
      continue;
    }
    if (move <= 0) {
      // Not a legal move of the game: the rest of the game is passed over.
      PrintLog(kDisplayAlways, "ERROR!  move %d: %s is illegal (line %d)\n", game_move_number.load(), token,
               ReadPgnToken(a.input, kPgnLineNumber));
      do item = ReadPgnToken(a.input, kPgnMoves, 1);
      while (item == kPgnToken && !IsResultToken(command_line));
      return item == kPgnToken ? kGameResult : item;
    }
    char text[kMoveTextSize];
    snprintf(text, sizeof text, "%s", MoveToText(tree, move, 0, side));
    WriteMoveRecord(MoveRecordSlot(game_move_number, side), text);
    PrintLog(kDisplayAlways, "%s(%d): %s\n", side == kWhite ? "White" : "Black", game_move_number.load(), text);
    WriteGameMove(a, side, text);
    if (game_move_number >= a.first && game_move_number <= a.last &&
        (a.annotated_side == 2 || a.annotated_side == side)) {
      AnalyseMove(a, tree, move, side);
      if (a.stopped) return kAnnotationStopped;
    }

    // The moves that the file's comments and variations suggest in place of this one.
    for (;;) {
      item = ReadPgnToken(a.input, kPgnGroups, 1);
      if (item == kPgnToken && (!strcmp(command_line, "e.p.") || !strcmp(command_line, "ep"))) continue;
      if (item != kPgnGroupWord) break;
      snprintf(token, sizeof token, "%s", command_line);
      const packed_move suggested = PgnTokenToMove(tree, token, 0, side);
      if (suggested <= 0) continue;
      AnalyseSuggestion(a, tree, suggested, side);
      if (a.stopped) return kAnnotationStopped;
    }
    if (a.line_broken && a.kind != kAnnotateLatex) fprintf(a.output, "%s\n", a.line_end);

    MakeGameMove(tree, move, side);
    tree->ply_states[1] = tree->ply_states[0];
    side_to_move ^= 1;
    if (side_to_move == kWhite) game_move_number++;
  }
  return item;
}

// Every game of the file, each with its header, its moves and its end.
void AnnotateGames(annotation& a, search_block* tree) {
  ReadPgnToken(nullptr, kPgnMoves);
  ResetGameTags();
  // A file whose first game has no tags starts from the standard position too.
  start_position_text[0] = 0;
  int item = ReadPgnToken(a.input, kPgnMoves, 1);
  while (item != kPgnEnd) {
    ponder_move = 0;
    previous_variation.pathl = 0;
    previous_variation.path_depth = 0;
    tree->variations[0].pathl = 0;
    tree->variations[0].path_depth = 0;
    while (item == kPgnTag) item = ReadPgnToken(a.input, kPgnMoves, 1);
    if (item == kPgnEnd) return;
    SetupStartPosition(tree);
    tree->ply_states[1] = tree->ply_states[0];
    game_move_number = 1;
    WriteHeader(a, tree, side_to_move);
    a.annotated_side = AnnotatedSide(a);
    if (a.annotated_side < 0) {
      if (a.kind == kAnnotateLatex) fprintf(a.output, "\\end{mainline}\n");
      return;
    }
    // A game that begins with Black to move writes its first move with the move number.
    a.line_broken = side_to_move == kBlack;
    item = AnnotateMoves(a, tree, item);
    WriteGameEnd(a, tree);
    if (a.stopped) return;
    if (item == kGameResult) item = ReadPgnToken(a.input, kPgnMoves, 1);
    if (item == kPgnNextGame) {
      // The next game's first tag line is read next: its tags replace these whole.
      ResetGameTags();
      item = ReadPgnToken(a.input, kPgnMoves, 1);
    } else if (item == kPgnToken) {
      // A game without tags follows the result: it starts from the standard position.
      ResetGameTags();
      start_position_text[0] = 0;
    }
  }
}

// Ends the command on every path once both files are open: the document's end, both files
// closed (a failed write reported), and the settings the command changed restored.
void FinishAnnotation(annotation& a) {
  if (a.kind == kAnnotateHtml) WriteHtmlTail(a.output);
  if (a.kind == kAnnotateLatex) WriteLatexTail(a.output);
  const int written = !ferror(a.output);
  if (fclose(a.output) != 0 || !written) PrintLog(kDisplayAlways, "ERROR.  unable to write %s.\n", a.output_name);
  fclose(a.input);
  search_only_move = 0;
  searching_own_move = 0;
  search_depth_limit = a.saved_depth;
  fixed_move_time = a.saved_fixed_time;
  annotating = 0;
  analysis_mode = a.saved_analysis_mode;
  swindle_on = a.saved_swindle;
}

// A number word in the given unit, rounded and held within 0..limit (or -limit..limit).
int32_t ScaledWord(const char* text, double unit, int32_t limit, int allow_negative) {
  double value = atof(text) * unit;
  if (!(value == value)) value = 0;
  const double low = allow_negative ? -static_cast<double>(limit) : 0.0;
  if (value < low) value = low;
  if (value > limit) value = limit;
  return static_cast<int32_t>(lround(value));
}

}  // namespace

int AnnotateCommand(search_block*) {
  // Split again so that a file name keeps its "/"; the words are copied, since lines typed during
  // the searches reuse the command line and its words.
  word_count = SplitIntoWords(command_line, words, " \t;");
  if (word_count < 6) {
    Usage();
    return 1;
  }
  annotation a{};
  if (!strcmp(words[0], "annotateh")) a.kind = kAnnotateHtml;
  else if (!strcmp(words[0], "annotatet")) a.kind = kAnnotateLatex;
  else a.kind = kAnnotatePgn;
  static const char* const kLineEnds[] = {"", "<br>", "\\\\"};
  static const char* const kExtensions[] = {".can", ".html", ".tex"};
  a.line_end = kLineEnds[a.kind];
  char input_name[kWordSize];
  snprintf(input_name, sizeof input_name, "%s", words[1]);
  snprintf(a.output_name, sizeof a.output_name, "%s%s", input_name, kExtensions[a.kind]);
  snprintf(a.side_word, sizeof a.side_word, "%s", words[2]);
  a.player = strlen(a.side_word) > 2;
  // The move range: "first" or "first-last". A "b" in it has no meaning here and is refused.
  const char* range = words[3];
  if (strchr(range, 'b')) {
    Usage();
    return 1;
  }
  a.first = 1;
  a.last = 999;
  if (strchr(range, '-')) sscanf(range, "%d-%d", &a.first, &a.last);
  else sscanf(range, "%d", &a.first);
  a.margin = ScaledWord(words[4], pawn_value, kLargestMargin, 1);
  a.time = ScaledWord(words[5], 100, kLongestTime, 0);
  a.nmoves = word_count > 6 ? WordNumber(words[6], -kRootListSize, kRootListSize) : 1;
  a.count = a.nmoves < 0 ? -a.nmoves : a.nmoves;

  a.input = OpenCommandFile(input_name);
  if (!a.input) {
    PrintLog(kDisplayAlways, "unable to open %s for input\n", input_name);
    return 1;
  }
  // The output never replaces its own input, under any name.
  a.output = StreamIsFile(a.input, a.output_name) ? nullptr : fopen(a.output_name, "w");
  if (!a.output) {
    PrintLog(kDisplayAlways, "unable to open %s for output\n", a.output_name);
    fclose(a.input);
    return 1;
  }
  if (a.kind == kAnnotateHtml) WriteHtmlHead(a.output_name, a.output);
  if (a.kind == kAnnotateLatex) WriteLatexPreamble(a.output);

  annotating = 1;
  a.saved_swindle = swindle_on;
  swindle_on = 0;
  ponder_enabled = 0;
  a.saved_depth = search_depth_limit;
  a.saved_fixed_time = fixed_move_time.load();
  // Typed from analyze mode, the searches are still the annotation's own: bound by its time and
  // deaf to typed moves, which would stop an analysis search.
  a.saved_analysis_mode = analysis_mode;
  analysis_mode = 0;
  AnnotateGames(a, search_blocks[0]);
  FinishAnnotation(a);

  if (a.stopped) {
    // The line that stopped the search runs now that the annotation has ended.
    rerun_after_search = 0;
    interrupt_kind = 0;
    command_from_user = 1;
    Option(search_blocks[0]);
  }
  return 1;
}
