// EPD Kit PGN game records: the seven-tag roster, the result, the moves played with the
// position before each, the game list, and the PGN text of a game.
#pragma once

#include <cstdint>

#include "epdkit/kit_board.h"

constexpr int kTagCount = 7;  // Event, Site, Date, Round, White, Black, Result
constexpr int16_t kResultWhiteWins = 0, kResultBlackWins = 1, kResultDraw = 2,
                  kResultUnknown = 3;
// The seven tag names, then the four result texts "1-0", "0-1", "1/2-1/2", "*".
extern const char* const tag_names[kTagCount + 4];

struct EPDPlayedMove {
  EPDMove kit_move;                   // flags included
  EPDEnvironment environment_before;  // the position before the move
  uint8_t packed_board[32];           // kit board before the move, two squares per byte
  uint8_t spare[2];
  EPDPlayedMove* prev;
  EPDPlayedMove* next;
};

struct EPDGame {
  char* tag_values[kTagCount];  // heap texts, "" when created
  int16_t result_code;          // kResult..., kResultUnknown when created
  EPDPlayedMove* move_head;
  EPDPlayedMove* move_tail;
  EPDGame* next_game;
  EPDGame* prev_game;
};

extern EPDGame* game_list_head;
extern EPDGame* game_list_tail;
// The glue's game (tags set by the tag commands); null until the glue creates it.
extern EPDGame* glue_game;

// A game with seven empty tags, result "*" and no moves, not linked.
EPDGame* EPDCreateGame();
// Links a game at the head of the game list, and unlinks it.
void EPDLinkGame(EPDGame* game);
void EPDUnlinkGame(EPDGame* game);
// EPDCreateGame linked into the game list.
EPDGame* EPDNewGame();
// Unlinks the game and frees its tags, its moves and the record; nothing for null.
void EPDDestroyGame(EPDGame* game);
// Destroys every game of the list (glue_game becomes null).
void EPDDestroyAllGames();

// 0-6 for a tag name (exact, case-sensitive), else -1.
int EPDTagIndex(const char* text);
// The name of a tag, and the text of a result code; an index outside the tables is a switch
// fault.
const char* EPDTagName(int index);
const char* EPDResultText(int result_code);
const char* EPDGameTag(const EPDGame* game, int index);
// Frees the old text and stores a heap copy of text (null reads as "").
void EPDSetGameTag(EPDGame* game, int index, const char* text);
int16_t EPDGameResult(const EPDGame* game);
// Sets the result code; a code outside 0-3 leaves it unchanged.
void EPDSetGameResult(EPDGame* game, int result_code);

// A played move of move with the kit position as it stands (the position before the move).
EPDPlayedMove* EPDNewPlayedMove(const EPDMove* move);
void EPDAppendPlayedMove(EPDGame* game, EPDPlayedMove* played);
// Records move at the game's tail; callers record a move before they play it.
void EPDRecordPlayedMove(EPDGame* game, const EPDMove* move);

// New heap texts: the whole game (tag pairs, an empty line, the movetext, an empty line), the
// seven tag-pair lines (values escaped: \" and \\), and the movetext wrapped before column 80
// and ending in the result and a newline.
char* EPDGameText(const EPDGame* game);
char* EPDTagPairsText(const EPDGame* game);
char* EPDMovetextText(const EPDGame* game);

// The PGN text of the engine's game, replayed on the kit board from the valid slots of the
// game-history file; null when there is no history file, the game did not start from the
// initial position, or a slot holds no legal move (a "pass" among them). Leaves the kit at the
// position after the last move replayed, with empty stacks.
char* EGGameToPGN();
