// The PGN tag values of the game, the game as PGN ("savegame"), the tag pairs ("tags") and the
// tag values set by hand ("pgn").
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/engine.h"
#include "game/commands.h"

char pgn_tags[kPgnTags][kPgnTagSize] = {"?",       "?",              "????.??.??", "?",
                                        "unknown", "Tolvin 23.0 KV", "*"};
char white_elo_text[kPgnTagSize];
char black_elo_text[kPgnTagSize];

void SetPgnTag(int tag, const char* value) {
  if (tag < 0 || tag >= kPgnTags) return;
  snprintf(pgn_tags[tag], kPgnTagSize, "%s", value);
}

void WritePgnTagValue(FILE* out, const char* value) {
  for (const char* c = value; *c; c++) {
    if (*c == '"' || *c == '\\') fputc('\\', out);
    fputc(*c, out);
  }
}

namespace {

void WriteTagPair(FILE* out, const char* name, const char* value) {
  fprintf(out, "[%s \"", name);
  WritePgnTagValue(out, value);
  fprintf(out, "\"]\n");
}

// The nine tag pairs, the Date being the local date at the time of writing.
void WriteTagPairs(FILE* out) {
  const time_t now = time(nullptr);
  const struct tm* local = localtime(&now);
  char date[32] = "????.??.??";
  if (local)
    snprintf(date, sizeof(date), "%4d.%02d.%02d", local->tm_year + 1900, local->tm_mon + 1,
             local->tm_mday);
  WriteTagPair(out, "Event", pgn_tags[kTagEvent]);
  WriteTagPair(out, "Site", pgn_tags[kTagSite]);
  WriteTagPair(out, "Date", date);
  WriteTagPair(out, "Round", pgn_tags[kTagRound]);
  WriteTagPair(out, "White", pgn_tags[kTagWhite]);
  WriteTagPair(out, "WhiteElo", white_elo_text);
  WriteTagPair(out, "Black", pgn_tags[kTagBlack]);
  WriteTagPair(out, "BlackElo", black_elo_text);
  WriteTagPair(out, "Result", pgn_tags[kTagResult]);
}

// Whether the game began with White to move: yes before any move, else unless White's first
// slot of the game record holds "pass".
int GameBeganWithWhite() {
  if (game_move_number < 2 && side_to_move == kWhite) return 1;
  char text[kMoveTextSize];
  if (!ReadMoveRecord(0, text)) return 1;
  return strcmp(text, "pass") != 0;
}

void WriteGame(FILE* out) {
  WriteTagPairs(out);
  const int white_first = GameBeganWithWhite();
  if (start_position_text[0]) {
    fprintf(out, "[FEN \"%s\"]\n[SetUp \"1\"]\n", start_position_text);
  } else if (!white_first) {
    fprintf(out,
            "[FEN \"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1\"]\n"
            "[SetUp \"1\"]\n");
  }
  fprintf(out, "\n");
  // Moves in lines of at least 60 characters, each ending with a blank.
  std::string line = white_first ? "" : "1... ";
  const long last = 2L * game_move_number - side_to_move - 2;
  for (long slot = white_first ? 0 : 1; slot <= last; slot++) {
    char text[kMoveTextSize];
    if (!ReadMoveRecord(slot, text)) break;
    if (slot % 2 == 0) line += std::to_string(slot / 2 + 1) + ". ";
    line += text;
    line += ' ';
    if (line.size() >= 60) {
      fprintf(out, "%s\n", line.c_str());
      line.clear();
    }
  }
  fprintf(out, "%s", line.c_str());
  fprintf(out, "%s\n", pgn_tags[kTagResult]);
}

}  // namespace

FILE* OpenSaveFile() {
  if (word_count < 2) return stdout;
  FILE* out = fopen(words[1], "w");
  if (!out) {
    printf("unable to open %s for write.\n", words[1]);
    fflush(stdout);
  }
  return out;
}

void FinishSave(FILE* out, const char* done_message) {
  int written = 1;
  if (out != stdout) {
    written = !ferror(out);
    written = fclose(out) == 0 && written;
  }
  if (written) printf("%s", done_message);
  else printf("ERROR.  unable to write %s.\n", words[1]);
  fflush(stdout);
}

// savegame [file]: the game as PGN on the console or into a file.
int SavegameCommand(search_block*) {
  // Split again without "/", so that a file name keeps its directories.
  word_count = SplitIntoWords(command_line, words, " \t=");
  // A game with moves is saved only with them.
  const int played = game_move_number > 1 || side_to_move == kBlack;
  if (played && !GameRecordAvailable()) return 1;
  FILE* out = OpenSaveFile();
  if (!out) return 1;
  WriteGame(out);
  FinishSave(out, "PGN save complete.\n");
  return 1;
}

int TagsCommand(search_block*) {
  WriteTagPairs(stdout);
  fflush(stdout);
  return 1;
}

// pgn <tag> <value>: Event, Site, White and Black take the rest of the line (each word followed
// by a blank), Round and the Elo tags the first word; other names change nothing.
int PgnCommand(search_block*) {
  if (word_count < 3) {
    printf("usage:  pgn <tag> <value>\n");
    fflush(stdout);
    return 1;
  }
  static const struct {
    const char* name;
    char* value;
    int whole_rest;
  } kTags[] = {
      {"Event", pgn_tags[kTagEvent], 1}, {"Site", pgn_tags[kTagSite], 1},
      {"White", pgn_tags[kTagWhite], 1}, {"Black", pgn_tags[kTagBlack], 1},
      {"Round", pgn_tags[kTagRound], 0}, {"WhiteElo", white_elo_text, 0},
      {"BlackElo", black_elo_text, 0},
  };
  for (const auto& tag : kTags) {
    if (strcmp(words[1], tag.name)) continue;
    std::string value = words[2];
    if (tag.whole_rest) {
      value += ' ';
      for (int i = 3; i < word_count; i++) value += std::string(words[i]) + ' ';
    }
    snprintf(tag.value, kPgnTagSize, "%s", value.c_str());
    break;
  }
  return 1;
}
