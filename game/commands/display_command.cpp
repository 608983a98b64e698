// The display command: alone it prints the game position as a board diagram; with an option word
// it sets or clears one message kind of PrintLog, and "*" lists the kinds that are printed.
#include <cstdio>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

struct display_option {
  int32_t bit;
  const char* set_word;
  const char* clear_word;
  const char* set_message;
  const char* clear_message;
  const char* listed;  // the line of "display *"
};

// In the order the option words are tried: "move" reaches "movenum" before "moves".
const display_option kDisplayOptions[] = {
    {kDisplayTime, "time", "notime", "display time for moves played in game.\n",
     "don't display time for moves played in game.\n", "display time for moves\n"},
    {kDisplayChanges, "changes", "nochanges", "display PV each time it changes.\n",
     "don't display PV each time it changes.\n", "display variation when it changes.\n"},
    {kDisplayVariation, "variation", "novariation", "display PV at end of each iteration.\n",
     "don't display PV at end of each iteration.\n", "display variation at end of iteration.\n"},
    {kDisplayStats, "stats", "nostats", "display statistics at end of each search.\n",
     "don't display statistics at end of each search.\n", "display basic search stats.\n"},
    {kDisplayExtStats, "extstats", "noextstats", "display extended statistics at end of each search.\n",
     "don't display extended statistics at end of each search.\n",
     "display extended search stats.\n"},
    {kDisplayMoveNumbers, "movenum", "nomovenum", "display move numbers in variations.\n",
     "don't display move numbers in variations.\n", "display move numbers in variations.\n"},
    {kDisplayMoves, "moves", "nomoves", "display ply-1 moves as they are searched.\n",
     "don't display ply-1 moves as they are searched.\n",
     "display ply-1 moves as they are searched.\n"},
    {kDisplayGeneral, "general", "nogeneral", "display informational messages.\n",
     "don't display informational messages.\n", "display general messages.\n"},
    {kDisplayNodes, "nodes", "nonodes", "display ply-1 node counts after each iteration.\n",
     "don't display ply-1 node counts after each iteration.\n",
     "display ply-1 node counts every iteration.\n"},
    {kDisplayPly1, "ply1", "noply1", "display ply-1 moves/evaluations.\n",
     "don't display ply-1 moves/evaluations.\n", "display ply-1 moves and evaluations.\n"},
};

// "display *": the kinds that are set, lowest bit first.
void ListDisplayOptions() {
  for (int32_t bit = 1; bit <= 0x200; bit <<= 1) {
    if (!(display_mask & bit)) continue;
    for (const display_option& option : kDisplayOptions)
      if (option.bit == bit) printf("%s", option.listed);
  }
  fflush(stdout);
}

}  // namespace

int DisplayCommand(search_block*) {
  if (word_count < 2) {
    // The game position as the loop saw it: block 0 may be deep inside a search.
    PrintBoard(stdout, display_position);
    fflush(stdout);
    return 1;
  }
  const char* word = words[1];
  if (word[0] == '*' && word[1] == 0) {
    ListDisplayOptions();
    return 1;
  }
  for (const display_option& option : kDisplayOptions) {
    if (KeywordMatches(option.set_word, word)) {
      display_mask = display_mask | option.bit;
      PrintLog(kDisplayGeneral, "%s", option.set_message);
      return 1;
    }
    if (KeywordMatches(option.clear_word, word)) {
      display_mask = display_mask & (kDisplayAll ^ option.bit);
      PrintLog(kDisplayGeneral, "%s", option.clear_message);
      return 1;
    }
  }
  return 1;
}
