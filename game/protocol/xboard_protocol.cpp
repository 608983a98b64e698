// The words of the xboard/winboard protocol proper: entering xboard mode, the feature lines,
// ping, hint, the book reply, the rejected-feature report, variants, and chess-server mode.
#include <cstdio>

#include "engine/engine.h"
#include "game/commands.h"
#include "platform/platform.h"

int gui_mode = 0;
int features_announced = 0;
int pending_pong = 0;
int pong_pending = 0;
char book_reply_text[16] = "";

// What xboard mode keeps of the display mask: move numbers, ply-1 node counts and the high bits.
constexpr int32_t kXboardDisplayMask = 0xf40;

int ShownCpuCount() {
  const int threads = thread_limit.load();
  return threads > 1 ? threads : 1;
}

// xboard, winboard: protocol lines from now on, no prompts, no colours, and the interface may
// send the interrupt signal without ending the program.
int XboardCommand(search_block*) {
  if (gui_mode) return 1;
  IgnoreInterruptSignal();
  gui_mode = 1;
  display_mask = display_mask & kXboardDisplayMask;
  ansi_on = 0;
  const int cpus = ShownCpuCount();
  const char* plural = cpus > 1 ? "s" : "";
  printf("\n");
  printf("tellicsnoalias set 1 Tolvin v%s (%d cpu%s)\n", kVersionText, cpus, plural);
  printf("tellicsnoalias kibitz Hello from Tolvin v%s! (%d cpu%s)\n", kVersionText, cpus, plural);
  fflush(stdout);
  return 1;
}

int ProtoverCommand(search_block*) {
  const int version = WordNumber(words[1], INT32_MIN, INT32_MAX);
  if (version < 1 || version > 3) {
    PrintLog(kDisplayAlways, "ERROR, bogus xboard protocol version received.\n");
    return 1;
  }
  if (version == 1) return 1;
  PrintLog(kDisplayAlways, "feature ping=1 setboard=1 san=1 time=1 draw=1\n");
  PrintLog(kDisplayAlways, "feature sigint=0 sigterm=0 reuse=1 analyze=1\n");
  PrintLog(kDisplayAlways, "feature myname=\"Tolvin-%s\" name=1\n", kVersionText);
  PrintLog(kDisplayAlways, "feature playother=1 colors=0\n");
  PrintLog(kDisplayAlways, "feature variants=\"normal,nocastle\"\n");
  PrintLog(kDisplayAlways, "feature done=1\n");
  features_announced = 1;
  return 1;
}

// A ping while pondering is answered at once: the ponder search may go on long after the line
// was read. Otherwise the answer waits until the engine's move (if it thinks) has been sent.
int PingCommand(search_block*) {
  if (searching_ponder) {
    PrintLog(kDisplayAlways, "pong %s\n", words[1]);
    return 1;
  }
  pending_pong = WordNumber(words[1], INT32_MIN, INT32_MAX);
  pong_pending = 1;
  return 1;
}

void AnswerPendingPong() {
  if (!pong_pending) return;
  PrintLog(kDisplayAlways, "pong %d\n", pending_pong);
  pong_pending = 0;
  pending_pong = 0;
}

int HintCommand(search_block*) {
  if (!hint_text[0]) return 1;
  printf("Hint: %s\n", hint_text);
  fflush(stdout);
  return 1;
}

// Prints the book reply text in every mode; a command only in xboard mode, so at the console
// the word is then tried as a move.
int BkCommand(search_block*) {
  printf("\t%s\n\n", book_reply_text);
  fflush(stdout);
  return gui_mode;
}

// beep, bogus, random: accepted and ignored in xboard mode, no command elsewhere.
int XboardOnlyCommand(search_block*) { return gui_mode; }

int RejectedCommand(search_block*) {
  PrintLog(kDisplayAlways, "ERROR.  feature %s rejected by xboard\n", words[1]);
  return 1;
}

// variant: shown, and the engine moves now.
int VariantCommand(search_block*) {
  printf("command=[%s]\n", command_line);
  fflush(stdout);
  return -1;
}

// ics: chess-server mode; ply-1 moves are no longer shown as they are searched.
int IcsCommand(search_block*) {
  server_mode = 1;
  display_mask = display_mask & (kDisplayAll ^ kDisplayMoves);
  return 1;
}
