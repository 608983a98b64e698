// EPD Kit PGN game records: the game list, tags, played moves and the PGN text of a game.
#include "epdkit/pgn_game.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "epdkit/kit_list.h"
#include "epdkit/kit_memory.h"
#include "epdkit/san.h"

// Keeps PGN games in a doubly linked list and turns a game into PGN text. A game owns its tag
// strings and its played moves, and EPDDestroyGame frees them with it. Each played move stores the
// kit position as it stands at that moment, so a move has to be recorded before it is played. The
// Result tag and result_code are separate values: the tag pairs print the first, the movetext ends
// with the second, and setting one does not change the other.
const char* const tag_names[kTagCount + 4] = {"Event", "Site",  "Date",    "Round",
                                              "White", "Black", "Result",  "1-0",
                                              "0-1",   "1/2-1/2", "*"};

EPDGame* game_list_head = nullptr;
EPDGame* game_list_tail = nullptr;
EPDGame* glue_game = nullptr;

namespace {

void CheckTagIndex(int index, const char* operation) {
  if (index < 0 || index >= kTagCount) EPDSwitchFault(operation);
}

// Appends a tag value with the PGN string escapes for a double quote and a backslash.
void AppendEscaped(std::string& text, const char* value) {
  for (const char* c = value ? value : ""; *c; c++) {
    if (*c == '"' || *c == '\\') text += '\\';
    text += *c;
  }
}

// Appends a movetext token: a newline first when the line would reach column 80, else a blank
// between tokens.
void AppendToken(std::string& text, int& column, const char* token) {
  const int length = static_cast<int>(strlen(token));
  // The 1 stands for the blank before the token. At column 74 a token of 4 characters still fits
  // and ends the line at 79, while one of 5 would reach 80 and moves to a new line.
  if (column + length + 1 >= 80) {
    text += '\n';
    column = 0;
  }
  if (column > 0) {
    text += ' ';
    column++;
  }
  text += token;
  column += length;
}

}  // namespace

EPDGame* EPDCreateGame() {
  EPDGame* game = static_cast<EPDGame*>(EPDMemoryGrab(sizeof(EPDGame)));
  memset(static_cast<void*>(game), 0, sizeof(EPDGame));
  // Every tag gets its own heap string, so replacing or freeing a tag needs no special case for a
  // new game.
  for (char*& tag : game->tag_values) tag = EPDStringGrab("");
  game->result_code = kResultUnknown;
  return game;
}

void EPDLinkGame(EPDGame* game) {
  game->prev_game = nullptr;
  game->next_game = game_list_head;
  // In an empty list the new game is the tail as well as the head.
  if (game_list_head) game_list_head->prev_game = game;
  else game_list_tail = game;
  game_list_head = game;
}

void EPDUnlinkGame(EPDGame* game) {
  // Head and tail move only when they are this game. A game that was never linked has null links
  // and is neither, so unlinking it leaves the list as it was, and EPDDestroyGame can take it too.
  if (game->prev_game) game->prev_game->next_game = game->next_game;
  else if (game_list_head == game) game_list_head = game->next_game;
  if (game->next_game) game->next_game->prev_game = game->prev_game;
  else if (game_list_tail == game) game_list_tail = game->prev_game;
  game->prev_game = game->next_game = nullptr;
}

EPDGame* EPDNewGame() {
  EPDGame* game = EPDCreateGame();
  EPDLinkGame(game);
  return game;
}

void EPDDestroyGame(EPDGame* game) {
  if (!game) return;
  EPDUnlinkGame(game);
  for (char* tag : game->tag_values) EPDMemoryRelease(tag);
  for (EPDPlayedMove* played = game->move_tail; played;) {
    // Read before the release, since the link lies inside the freed block.
    EPDPlayedMove* prev = played->prev;
    EPDMemoryRelease(played);
    played = prev;
  }
  // glue_game is not reset here; a caller that destroys that game must clear the pointer itself.
  EPDMemoryRelease(game);
}

void EPDDestroyAllGames() {
  while (game_list_head) EPDDestroyGame(game_list_head);
  // Cleared because it may point to one of the games just freed.
  glue_game = nullptr;
}

int EPDTagIndex(const char* text) {
  if (!text) return -1;
  for (int i = 0; i < kTagCount; i++)
    if (!strcmp(tag_names[i], text)) return i;
  return -1;
}

const char* EPDTagName(int index) {
  CheckTagIndex(index, "EPDTagName");
  return tag_names[index];
}

const char* EPDResultText(int result_code) {
  if (result_code < kResultWhiteWins || result_code > kResultUnknown)
    EPDSwitchFault("EPDResultText");
  // The result texts follow the seven tag names in one table: code 2 gives index 9, "1/2-1/2".
  return tag_names[kTagCount + result_code];
}

const char* EPDGameTag(const EPDGame* game, int index) {
  CheckTagIndex(index, "EPDGameTag");
  return game->tag_values[index];
}

void EPDSetGameTag(EPDGame* game, int index, const char* text) {
  CheckTagIndex(index, "EPDSetGameTag");
  // Copied before the old text is released, so text may be the tag's own current value.
  char* copy = EPDStringGrab(text);
  EPDMemoryRelease(game->tag_values[index]);
  game->tag_values[index] = copy;
}

int16_t EPDGameResult(const EPDGame* game) { return game->result_code; }

void EPDSetGameResult(EPDGame* game, int result_code) {
  if (result_code >= kResultWhiteWins && result_code <= kResultUnknown)
    game->result_code = static_cast<int16_t>(result_code);
}

EPDPlayedMove* EPDNewPlayedMove(const EPDMove* move) {
  EPDPlayedMove* played = static_cast<EPDPlayedMove*>(EPDMemoryGrab(sizeof(EPDPlayedMove)));
  memset(static_cast<void*>(played), 0, sizeof(EPDPlayedMove));
  played->kit_move = *move;
  played->environment_before = kit_environment;
  EPDPackBoard(kit_board, played->packed_board);
  return played;
}

void EPDAppendPlayedMove(EPDGame* game, EPDPlayedMove* played) {
  KitListAppend(game->move_head, game->move_tail, played);
}

void EPDRecordPlayedMove(EPDGame* game, const EPDMove* move) {
  EPDAppendPlayedMove(game, EPDNewPlayedMove(move));
}

char* EPDTagPairsText(const EPDGame* game) {
  std::string text;
  for (int i = 0; i < kTagCount; i++) {
    text += '[';
    text += tag_names[i];
    text += " \"";
    AppendEscaped(text, game->tag_values[i]);
    text += "\"]\n";
  }
  return EPDStringGrab(text.c_str());
}

char* EPDMovetextText(const EPDGame* game) {
  std::string text;
  int column = 0;
  int colour = kKitWhite;
  int32_t number = 1;
  if (game->move_head) {
    // Only the first move's environment sets the colour and the number; from there both are
    // counted on in the loop.
    colour = game->move_head->environment_before.active_colour == kKitBlack ? kKitBlack : kKitWhite;
    number = game->move_head->environment_before.fullmove_number;
  }
  for (const EPDPlayedMove* played = game->move_head; played; played = played->next) {
    const bool first = played == game->move_head;
    // White's moves carry a number, and so does a first move by Black. A game that starts with
    // Black at move 12 opens with "12. ... Nf6", and White's next move gets 13.
    if (colour == kKitWhite || first) {
      char token[16];
      snprintf(token, sizeof token, "%" PRId32 ".", number);
      AppendToken(text, column, token);
      number++;
    }
    if (first && colour == kKitBlack) AppendToken(text, column, "...");
    char san[kSANSize];
    EPDSANEncode(&played->kit_move, san);
    AppendToken(text, column, san);
    colour = other_colour[colour];
  }
  // A code outside the table is written as "*", because EPDResultText would raise a switch fault
  // for it. A game without moves yields just its result.
  const int code = game->result_code >= kResultWhiteWins && game->result_code <= kResultUnknown
                       ? game->result_code
                       : kResultUnknown;
  AppendToken(text, column, EPDResultText(code));
  text += '\n';
  return EPDStringGrab(text.c_str());
}

char* EPDGameText(const EPDGame* game) {
  char* text = EPDTagPairsText(game);
  // The tag pairs already end in a newline, so one more makes the empty line. The same holds after
  // the movetext.
  text = EPDStringAppend(text, "\n");
  char* movetext = EPDMovetextText(game);
  text = EPDStringAppend(text, movetext);
  EPDMemoryRelease(movetext);
  return EPDStringAppend(text, "\n");
}
