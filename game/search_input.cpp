// Input while a search runs: the search polls on thread 0 and calls CheckInputDuringSearch
// when input waits.
#include "engine/engine.h"
#include "game/game.h"

void CheckInputDuringSearch(int) {
  // The short search for a move to ponder reads nothing: it stops, and the main loop reads.
  if (searching_for_ponder_move) {
    search_abort = 1;
    return;
  }
  // SEAM(input during search): read the waiting lines with ReadInputLine in polling mode and
  // answer ".", "mn", "?", commands through Option and the predicted move while pondering,
  // setting search_abort and interrupt_kind as the line asks.
}
