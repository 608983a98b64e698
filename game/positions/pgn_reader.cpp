// The PGN reader: lines are read whole from a block buffer, cut into words, and the words handed
// out one at a time. Tag lines fill the PGN tag values; braces and parentheses open groups
// (comments, variations) that are skipped or looked into for a move-like word.
#include "game/positions/pgn_reader.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "game/game.h"

int pgn_line_number = 0;
int pgn_movetext_pending = 0;
int pgn_play_value = 0;

namespace {

// Longest line kept whole; the rest of a longer one is read as the next line. Far above any real
// PGN line (one-line movetext of a long game is some ten thousand characters).
constexpr size_t kPgnLineLimit = size_t(1) << 24;
constexpr int kGroupTokenSize = 64;
constexpr int kGroupLineSpan = 100;

// The file's bytes not yet cut into lines.
struct pgn_source {
  FILE* file = nullptr;
  char block[1 << 16];
  size_t start = 0, end = 0;
  bool at_end = false;
};
pgn_source source;

// The current line and how far its words have been taken.
std::string pgn_line_buffer;
size_t line_cursor = 0;
// The line in pgn_line_buffer is a tag line left unread (kPgnNextGame): the next call takes it.
bool line_held = false;

// Where the reader stands in the file's games.
enum { kBeforeGame, kInTags, kInMovetext };
int game_part = kBeforeGame;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// Castling written with zeros, "0-0" or "0-0-0" with check or annotation marks: it must not lose
// its digits to the move-number rule.
bool IsZeroCastling(const char* text, size_t length) {
  size_t n = 0;
  if (length >= 5 && !strncmp(text, "0-0-0", 5)) n = 5;
  else if (length >= 3 && !strncmp(text, "0-0", 3)) n = 3;
  else return false;
  for (; n < length; n++)
    if (!strchr("+#!?", text[n])) return false;
  return true;
}

void CopyToCommandLine(const char* text, size_t length) {
  if (length > kLineSize - 1) length = kLineSize - 1;
  memcpy(command_line, text, length);
  command_line[length] = 0;
}

// Reads the next line into pgn_line_buffer: the line feed cut off, a byte-order mark at its start
// and a carriage return at its end dropped, other carriage returns and NUL bytes made blanks.
// false at the end of the file.
bool ReadPgnLine(FILE* file) {
  pgn_line_buffer.clear();
  line_cursor = 0;
  if (file == stdin) {
    char line[kLineSize];
    if (ReadInputLine(1, line) < 0) return false;
    pgn_line_buffer = line;
  } else {
    if (source.file != file) {
      source.file = file;
      source.start = source.end = 0;
      source.at_end = false;
    }
    for (;;) {
      if (source.start == source.end) {
        if (source.at_end) {
          if (pgn_line_buffer.empty()) return false;
          break;
        }
        source.start = 0;
        source.end = fread(source.block, 1, sizeof source.block, file);
        if (source.end == 0) {
          source.at_end = true;
          continue;
        }
      }
      const char* from = source.block + source.start;
      size_t available = source.end - source.start;
      const char* feed = static_cast<const char*>(memchr(from, '\n', available));
      size_t take = feed ? static_cast<size_t>(feed - from) : available;
      const size_t room = kPgnLineLimit - pgn_line_buffer.size();
      if (take >= room) {
        pgn_line_buffer.append(from, room);
        source.start += room;
        break;
      }
      pgn_line_buffer.append(from, take);
      source.start += take;
      if (feed) {
        source.start++;
        break;
      }
    }
  }
  std::string& line = pgn_line_buffer;
  if (line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  for (char& c : line)
    if (c == '\r' || c == 0) c = ' ';
  return true;
}

// The next word of the current line from the cursor on: [*start, *start + *length). Outside a
// group a word also ends before a brace or parenthesis, so "e4{" gives e4 and then the group, and
// a ";" ends the line's movetext (a comment to the end of the line).
bool NextWord(size_t* start, size_t* length, bool in_group) {
  const std::string& line = pgn_line_buffer;
  size_t i = line_cursor;
  while (i < line.size() && IsBlank(line[i])) i++;
  if (i >= line.size() || (!in_group && line[i] == ';')) {
    line_cursor = line.size();
    return false;
  }
  size_t j = i + 1;
  if (!in_group && line[i] != '{' && line[i] != '(') {
    while (j < line.size() && !IsBlank(line[j]) && line[j] != '{' && line[j] != '(' && line[j] != ';') j++;
  } else {
    while (j < line.size() && !IsBlank(line[j])) j++;
  }
  *start = i;
  *length = j - i;
  line_cursor = j;
  return true;
}

// The value of a tag line: the text between its first double quote and the next one that is not
// escaped ("\"" and "\\" stand for a quote and a backslash), at most 127 characters. false when
// the line has no such pair of quotes.
bool TagValue(const std::string& line, char* value) {
  size_t i = line.find('"');
  if (i == std::string::npos) return false;
  int n = 0;
  for (i++; i < line.size(); i++) {
    char c = line[i];
    if (c == '"') {
      value[n] = 0;
      return true;
    }
    if (c == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) c = line[++i];
    if (n < kPgnTagSize - 1) value[n++] = c;
  }
  return false;
}

// Takes a tag line in: its value goes to the tag of that exact name. Returns 1, or 0 for a FEN
// tag, which sets up its position and is not handed out.
int TakeTagLine() {
  const std::string& line = pgn_line_buffer;
  CopyToCommandLine(line.data(), line.size());
  size_t i = line.find('[') + 1;
  while (i < line.size() && IsBlank(line[i])) i++;
  size_t j = i;
  while (j < line.size() && !IsBlank(line[j]) && line[j] != '"' && line[j] != ']') j++;
  const std::string name = line.substr(i, j - i);
  char value[kPgnTagSize];
  if (!TagValue(line, value)) return 1;
  static const struct {
    const char* name;
    int tag;  // an index of pgn_tags, or -1 WhiteElo, -2 BlackElo
  } kTags[] = {{"Event", kTagEvent}, {"Site", kTagSite},   {"Date", kTagDate},
               {"Round", kTagRound}, {"White", kTagWhite}, {"Black", kTagBlack},
               {"Result", kTagResult}, {"WhiteElo", -1},   {"BlackElo", -2}};
  for (const auto& tag : kTags) {
    if (name != tag.name) continue;
    if (tag.tag >= 0) SetPgnTag(tag.tag, value);
    else snprintf(tag.tag == -1 ? white_elo_text : black_elo_text, kPgnTagSize, "%s", value);
    return 1;
  }
  if (name == "FEN") {
    SetGamePositionFromText(value);
    return 0;
  }
  return 1;
}

// After a token: a comment right behind it that holds the word "play" gives pgn_play_value.
void ReadPlayValue() {
  const std::string& line = pgn_line_buffer;
  size_t i = line_cursor;
  while (i < line.size() && IsBlank(line[i])) i++;
  if (i >= line.size() || line[i] != '{') return;
  const size_t close = line.find('}', i);
  if (close == std::string::npos) return;
  const size_t play = line.find("play", i);
  if (play == std::string::npos || play > close) return;
  size_t k = play + 4;
  while (k < close && IsBlank(line[k])) k++;
  pgn_play_value = WordNumber(line.c_str() + k, INT32_MIN, INT32_MAX);
}

// A group: a comment or variation that begins with the word at start. Its brackets are counted
// (inside a comment only braces count) until every depth is back at 0; its first move-like word
// goes to token. Returns kPgnEnd at the end of the file inside the group, else 0.
int SkipGroup(FILE* file, size_t start, size_t length, char* token) {
  const int start_line = pgn_line_number;
  int variation = 0, comment = 0, bracket = 0;
  token[0] = 0;
  for (;;) {
    char* word = &pgn_line_buffer[start];
    size_t end = length;
    for (size_t k = 0; k < length; k++) {
      const char c = word[k];
      if (c != '{' && c != '}' && c != '(' && c != ')' && c != '[' && c != ']') continue;
      word[k] = ' ';
      if (c == '{') comment++;
      else if (c == '}') comment -= comment > 0;
      else if (comment == 0) {
        if (c == '(') variation++;
        else if (c == ')') variation -= variation > 0;
        else if (c == '[') bracket++;
        else bracket -= bracket > 0;
      }
      if (!variation && !comment && !bracket) {
        // The group closes inside the word: its rest is read on as movetext.
        end = k + 1;
        break;
      }
    }
    if (!token[0]) {
      size_t k = 0;
      while (k < end && IsBlank(word[k])) k++;
      size_t e = k;
      while (e < end && !IsBlank(word[e])) e++;
      size_t n = e - k;
      if (n > kGroupTokenSize) n = kGroupTokenSize;
      const char* text = word + k;
      if (n && !IsZeroCastling(text, n)) {
        while (n && IsNumberChar(*text)) text++, n--;
      }
      if (n && (IsLetter(text[0]) || IsZeroCastling(text, n))) {
        memcpy(token, text, n);
        token[n] = 0;
      }
    }
    if (!variation && !comment && !bracket) {
      line_cursor = start + end;
      return 0;
    }
    while (!NextWord(&start, &length, true)) {
      if (!ReadPgnLine(file)) return kPgnEnd;
      pgn_line_number++;
      if (pgn_line_number - start_line >= kGroupLineSpan) {
        PrintLog(4095, "ERROR.  comment spans over 100 lines, starting at line %d\n", start_line);
        // The line just read is read on as movetext.
        pgn_movetext_pending = 1;
        game_part = kInMovetext;
        return 0;
      }
    }
  }
}

}  // namespace

int ReadPgnToken(FILE* file, int mode, int stop_at_next_game) {
  if (!file) {
    pgn_line_number = 0;
    pgn_movetext_pending = 0;
    pgn_play_value = 0;
    source.file = nullptr;
    source.start = source.end = 0;
    source.at_end = false;
    pgn_line_buffer.clear();
    line_cursor = 0;
    line_held = false;
    game_part = kBeforeGame;
    return kPgnToken;
  }
  if (mode == kPgnLineNumber) return pgn_line_number;
  pgn_play_value = 0;
  if (mode == kPgnDropLine) {
    pgn_movetext_pending = 0;
    mode = kPgnMoves;
  }
  for (;;) {
    if (!pgn_movetext_pending) {
      if (line_held) {
        line_held = false;
      } else {
        if (!ReadPgnLine(file)) return kPgnEnd;
        pgn_line_number++;
      }
      size_t first = 0;
      while (first < pgn_line_buffer.size() && IsBlank(pgn_line_buffer[first])) first++;
      if (first == pgn_line_buffer.size() || pgn_line_buffer[0] == '%') continue;
      if (pgn_line_buffer[first] == '[') {
        if (game_part == kInMovetext) {
          if (stop_at_next_game) {
            line_held = true;
            game_part = kBeforeGame;
            return kPgnNextGame;
          }
        }
        // A game's first tag line: the start text of an earlier game is gone.
        if (game_part != kInTags) start_position_text[0] = 0;
        game_part = kInTags;
        if (TakeTagLine()) return kPgnTag;
        continue;
      }
      game_part = kInMovetext;
      pgn_movetext_pending = 1;
      line_cursor = first;
    }
    size_t start, length;
    if (!NextWord(&start, &length, false)) {
      pgn_movetext_pending = 0;
      continue;
    }
    const char* word = pgn_line_buffer.data() + start;
    if (word[0] == '{' || word[0] == '(') {
      char token[kGroupTokenSize + 1];
      if (SkipGroup(file, start, length, token) == kPgnEnd) return kPgnEnd;
      if (mode == kPgnGroups && token[0]) {
        CopyToCommandLine(token, strlen(token));
        return kPgnGroupWord;
      }
      continue;
    }
    if (!IsZeroCastling(word, length)) {
      while (length && IsNumberChar(*word)) word++, length--;
    }
    if (length && (IsLetter(word[0]) || memchr(word, '-', length))) {
      CopyToCommandLine(word, length);
      ReadPlayValue();
      return kPgnToken;
    }
  }
}

packed_move PgnTokenToMove(search_block* tree, char* text, int ply, int side) {
  size_t length = strlen(text);
  if (!IsZeroCastling(text, length)) {
    while (*text && strchr("0123456789./-", *text)) text++, length--;
  }
  if (!IsLetter(text[0]) && !IsZeroCastling(text, length)) return 0;
  if (!strcmp(text, "exit")) return -1;
  // An "e.p." glued to the capture.
  if (length > 4 && !strcmp(text + length - 4, "e.p.")) text[length - 4] = 0;
  return TextToMove(tree, text, ply, side, 1);
}

int PgnTokenLooksLikeMove(const char* text) {
  while (*text && strchr("0123456789./-", *text)) text++;
  if (!IsLetter(text[0])) return 0;
  return strcmp(text, "e.p.") && strcmp(text, "ep");
}
