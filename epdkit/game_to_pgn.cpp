// The PGN text of the engine's game: the game-history file replayed on the kit board.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "epdkit/kit_host.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/pgn_game.h"
#include "epdkit/san.h"

namespace {

constexpr long kSlotBytes = 10;  // "%9s\n" per half-move
constexpr int kSlotTextSize = 16;

// The move text of a slot of the history file: 1, or 0 when the slot holds no word.
int ReadSlot(long slot, char* text) {
  text[0] = 0;
  return fseek(move_record_file, slot * kSlotBytes, SEEK_SET) == 0 &&
         fscanf(move_record_file, "%15s", text) == 1 && text[0];
}

// 1 when the engine's game starts from the standard initial position: no start text was set,
// or the one set names that position in its first four fields.
int GameStartsFromInitialPosition() {
  if (!start_position_text[0]) return 1;
  static const char* const kInitial[4] = {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "w",
                                          "KQkq", "-"};
  const char* p = start_position_text;
  for (const char* field : kInitial) {
    while (*p == ' ') p++;
    const size_t length = strlen(field);
    if (strncmp(p, field, length) || (p[length] && p[length] != ' ')) return 0;
    p += length;
  }
  return 1;
}

}  // namespace

char* EGGameToPGN() {
  EPDResetToInitial();
  if (!move_record_file) return nullptr;
  rewind(move_record_file);
  if (!GameStartsFromInitialPosition()) return nullptr;

  EPDGame* game = EPDNewGame();
  if (glue_game) {
    for (int tag = 0; tag < kTagCount; tag++) EPDSetGameTag(game, tag, EPDGameTag(glue_game, tag));
    EPDSetGameResult(game, EPDGameResult(glue_game));
  }
  // Only the slots of the game as it stands: later slots may hold taken-back moves.
  const long half_moves = 2L * game_move_number - side_to_move - 1;
  bool replayed = true;
  for (long slot = 0; slot < half_moves && replayed; slot++) {
    char text[kSlotTextSize];
    if (!ReadSlot(slot, text)) {
      replayed = false;
      break;
    }
    EPDGenerate();
    const EPDMove* move = EPDSANDecode(text, 0);
    if (!move) {
      replayed = false;
      break;
    }
    const EPDMove played = *move;
    EPDRecordPlayedMove(game, &played);
    EPDExecuteUpdate(&played);
    EPDClearHistory();
  }
  char* text = replayed ? EPDGameText(game) : nullptr;
  EPDDestroyGame(game);
  return text;
}
