// The info command: the version, the table sizes, the time control and the book weights.
#include "engine/engine.h"
#include "game/commands.h"

// Reports settings held in globals, some of them set by commands such as hash, hashp and cache,
// and changes none. Each line goes out as kDisplayGeneral, the kind "display nogeneral" clears.
int InfoCommand(search_block*) {
  PrintLog(kDisplayGeneral, "Tolvin version %s\n", kVersionText);
  // The record sizes 48 and 32 are literals, while HashCommand and HashpCommand use sizeof, so a
  // changed record layout must be carried over here.
  PrintLog(kDisplayGeneral, "hash table memory =      %s bytes.\n", SizeToText(tt_buckets * 48, 1));
  PrintLog(kDisplayGeneral, "pawn hash table memory = %s bytes.\n", SizeToText(pawn_entries * 32, 1));
  // This is the configured size: before egtb or cache allocates a block it already shows 1048576.
  PrintLog(kDisplayGeneral, "EGTB cache memory =      %s bytes.\n",
           SizeToText(static_cast<uint64_t>(egtb_cache_size), 1));
  // Times are kept in centiseconds.
  switch (time_control_kind) {
    case 0:
      // For example, 9050 gives 9050 / 6000 = 1 minute and 90 % 60 = 30 seconds.
      PrintLog(kDisplayGeneral, "%d moves/%d minutes %d seconds primary time control\n",
               control_moves.load(), control_time / 6000, control_time / 100 % 60);
      PrintLog(kDisplayGeneral, "%d moves/%d minutes %d seconds secondary time control\n",
               second_control_moves.load(), second_control_time / 6000,
               second_control_time / 100 % 60);
      break;
    case 1:
      // Only whole minutes are shown here, so 9050 prints 1.
      PrintLog(kDisplayGeneral, " game/%d minutes primary time control\n", control_time / 6000);
      break;
    case 2:
      PrintLog(kDisplayGeneral, "%d moves/%d minutes primary time control\n", control_moves.load(),
               control_time / 6000);
      PrintLog(kDisplayGeneral, "game/%d minutes secondary time control\n", second_control_time / 6000);
      break;
  }
  // Division drops the fraction: 250 prints 2.
  if (clock_increment) PrintLog(kDisplayGeneral, "increment %d seconds.\n", clock_increment / 100);
  PrintLog(kDisplayGeneral, "frequency (freq)..............%4.2f\n", book_weight_freq);
  PrintLog(kDisplayGeneral, "static evaluation (eval)......%4.2f\n", book_weight_eval);
  PrintLog(kDisplayGeneral, "learning (learn)..............%4.2f\n", book_weight_learn);
  return 1;
}
