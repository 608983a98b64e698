// Rows whose handlers come with later work. Each stub does what its row's policy asks and
// nothing else: Option itself answers 2 (refused) or 3 (stops) for rows so marked while a search
// runs, so a stub of such a row, like a stub of a row that runs during a search, only returns 1.
// Replace a stub by moving its row's handler into the file of its topic.
#include <cstdio>

#include "game/commands.h"

int BookwCommand(search_block*) { return 1; }
int BookCommand(search_block*) { return 1; }
int CreateCommand(search_block*) { return 1; }
int LearnCommand(search_block*) { return 1; }
int ShowCommand(search_block*) { return 1; }
