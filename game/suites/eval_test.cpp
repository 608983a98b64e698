// The evaluation symmetry test: each position of a file is evaluated as it stands, mirrored left
// to right, with the colours exchanged and both; a position whose four values differ is shown.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

char eval_word_storage[kMaxWords][kWordSize];
char* eval_words[kMaxWords];

int EvaluateGamePosition(search_block* tree) {
  PrepareHashForSearch(tree);
  tree->pawn_entry_cache.key = 0;
  return EvaluatePosition(tree, 0, side_to_move, -99999, 99999);
}

}  // namespace

int RunEvalSymmetryTest(const char* name) {
  FILE* file = OpenSuiteFile(name);
  if (!file) return 0;
  search_block* tree = search_blocks[0];
  for (int i = 0; i < kMaxWords; i++) eval_words[i] = eval_word_storage[i];
  char line[kLineSize];
  int tested = 0;
  while (ReadSuiteLine(file, line, sizeof line)) {
    const int count = SplitIntoWords(line, eval_words, " \t;");
    if (count == 0) continue;
    if (!strcmp(eval_words[0], "end")) break;
    // The FEN words stand before "id"; the word after it names the position.
    int fen_words = count;
    for (int i = 2; i < count; i++) {
      if (!strcmp(eval_words[i], "id")) {
        fen_words = i;
        break;
      }
    }
    const char* id = fen_words + 1 < count ? eval_words[fen_words + 1] : nullptr;
    SetPositionFromFen(tree, fen_words, eval_words, 0);
    // Castling is no part of the test: flop could not keep it.
    for (int ply = 0; ply < 2; ply++)
      tree->ply_states[ply].castle_rights[kBlack] = tree->ply_states[ply].castle_rights[kWhite] = 0;
    RebuildPositionState(tree);
    search_side = side_to_move;
    tested = 1;

    const int s1 = EvaluateGamePosition(tree);
    FlopCommand(tree);
    const int s2 = EvaluateGamePosition(tree);
    FlipCommand(tree);
    const int s3 = EvaluateGamePosition(tree);
    FlopCommand(tree);
    const int s4 = EvaluateGamePosition(tree);
    // Back to the position as the line gave it.
    FlipCommand(tree);
    if (s1 == s2 && s1 == s3 && s1 == s4) continue;
    printf("FEN = %s\n", line);
    PrintBoard(stdout, tree->position);
    fflush(stdout);
    if (id) PrintLog(kDisplayAlways, "id=%s  ", id);
    PrintLog(kDisplayAlways, "wtm=%d  score=%d  %d (flop)  %d (flip)  %d (flop)\n", side_to_move, s1, s2, s3,
             s4);
  }
  CloseSuiteFile(file, name);
  // The game goes on from the last position tested, as from a set-up position.
  if (tested) {
    BeginGameRecordAtPosition();
    StoreStartPositionText();
  }
  return 1;
}

// evtest <file>
int EvtestCommand(search_block*) {
  char name[kWordSize];
  if (!SuiteFileName("usage:  evtest <filename>\n", name)) return 1;
  if (RunEvalSymmetryTest(name)) ForgetSearchLine();
  return 1;
}
