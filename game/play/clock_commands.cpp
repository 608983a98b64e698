// Clock, time-control and search-limit commands, and the two clock text formatters. Times are
// centiseconds unless a command takes its argument in another unit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

// Set by the flag command. OtimeCommand reads it to decide whether an opponent's clock at or below
// zero is announced as a loss on time.
int forfeit_on_time = 0;
// Search speed in nodes per second. Zero keeps LevelCommand from resizing the hash tables; any
// other value turns that on.
int64_t adaptive_nps = 0;
uint64_t adaptive_hash_min = 0, adaptive_hash_max = 0;
uint64_t adaptive_pawn_hash_min = 0, adaptive_pawn_hash_max = 0;

namespace {

// One more multiplication by 1024 takes 2^50 to 2^60, which still fits in int64_t. SizeWord
// depends on this.
constexpr int64_t kSizeLimit = int64_t(1) << 50;  // no size or speed argument grows beyond this

// Saturates instead of wrapping. Callers form their products in 64 bits first: 400000 minutes
// times 6000 is 2400000000, which is stored as 2147483647.
int32_t ToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t IntWord(const char* text) { return WordNumber(text, INT32_MIN, INT32_MAX); }

void Usage(const char* text) {
  printf("%s", text);
  fflush(stdout);
}

// Expects a capital ASCII letter and derives the small one from it. The letter counts wherever it
// stands in the word, not just at the end.
int HasLetter(const char* text, char upper) {
  return strchr(text, upper) || strchr(text, upper - 'A' + 'a');
}

// A size in bytes: the number, times 1024 with a "K" and times 1048576 with an "M" (both
// multiply when both occur).
int64_t SizeWord(const char* text) {
  // strtoll stops at the first character that is no digit, so "64M" yields 64 here and a word
  // without a number yields 0. The clamp comes before the multiplications so that they cannot
  // overflow.
  int64_t size = std::clamp<int64_t>(strtoll(text, nullptr, 10), -kSizeLimit, kSizeLimit);
  if (HasLetter(text, 'K')) size *= 1024;
  // The value is cut to 2^40 before the factor 2^20, so the product stays within 2^60; the return
  // then cuts it to 2^50. "64M" becomes 67108864, and "1KM" becomes 1024 * 1048576 = 1073741824.
  if (HasLetter(text, 'M'))
    size = std::clamp<int64_t>(size, -(kSizeLimit >> 10), kSizeLimit >> 10) * 1048576;
  return std::clamp<int64_t>(size, -kSizeLimit, kSizeLimit);
}

// The log alone hears about a clock set by the interface.
void LogClock(const char* whose, int32_t centiseconds) {
  // Silent while the time target for a move is under one second (100 centiseconds), and when no
  // log is open.
  if (log_stream && move_time_target >= 100) {
    fprintf(log_stream, "time remaining: %s (%s).\n", TimeToText(ShownTime(centiseconds)), whose);
    fflush(log_stream);
  }
}

// Runs a command line of another row through the interpreter.
void RunLine(const char* format, long long value) {
  // The format must hold exactly one %lld. command_line is overwritten, so the line that led here
  // is gone afterwards.
  snprintf(command_line, sizeof(command_line), format, value);
  Option(search_blocks[0]);
}

// "level" with adaptive sizing: the hash tables sized for the time per move of this control.
void SizeTablesForControl() {
  // Must run after the new control is stored, because the target for a move is worked out from the
  // clocks and the control.
  AllocateMoveTime(1);
  // Centiseconds become whole seconds to match adaptive_nps. A target below 100 becomes 0, which
  // makes optimal 0 and lets the minimum decide the size.
  move_time_target = move_time_target / 100;
  // Nodes expected in one move, divided by 16 and times 32. With 10 seconds and 1000000 nodes per
  // second: 10000000 / 16 * 32 = 20000000 bytes.
  const uint64_t optimal = static_cast<uint64_t>(std::clamp<int64_t>(
      int64_t{move_time_target} * adaptive_nps / 16 * 32, 0, kSizeLimit));
  printf("optimal=%llu\n", static_cast<unsigned long long>(optimal));
  fflush(stdout);
  // The maximum is applied last, so it wins if the two bounds contradict each other.
  uint64_t size = std::max(optimal, adaptive_hash_min);
  size = std::min(size, adaptive_hash_max);
  RunLine("hash=%lld", static_cast<long long>(size));
  double pawn_size = static_cast<double>(adaptive_pawn_hash_min);
  // The pawn table takes the same relative place between its bounds as the hash table between its
  // own: 128M within 64M to 192M is halfway, so bounds of 8M and 24M give 16M. Equal hash bounds
  // would divide by zero, and the pawn minimum is used instead.
  if (adaptive_hash_max != adaptive_hash_min) {
    pawn_size = rint(static_cast<double>(adaptive_pawn_hash_min) +
                     static_cast<double>(size - adaptive_hash_min) /
                         static_cast<double>(adaptive_hash_max - adaptive_hash_min) *
                         static_cast<double>(adaptive_pawn_hash_max - adaptive_pawn_hash_min));
  }
  pawn_size = std::max(pawn_size, static_cast<double>(adaptive_pawn_hash_min));
  // Keeps the double within what the cast to long long can hold.
  pawn_size = std::min(pawn_size, static_cast<double>(kSizeLimit));
  RunLine("hashp=%lld", static_cast<long long>(pawn_size));
}

// The xboard and chess-server form of "time": the engine's clock.
int InterfaceTime() {
  // Without an argument the command is accepted silently; no usage text goes to the interface.
  if (word_count < 2) return 1;
  // The argument is already in centiseconds and is stored unscaled: 30000 is five minutes.
  clock_left[search_side] = IntWord(words[1]);
  LogClock("Tolvin", clock_left[search_side]);
  return 1;
}

// The console form of "time": moves and minutes of the controls, and the increment.
int ConsoleTime() {
  // Kind 0 counts moves in both controls, 1 is sudden death from the start, and 2 is a move count
  // followed by sudden death. "time 40 120 sd 30" gives kind 2: 40 moves in 120 minutes, then the
  // game in 30. Plain "time" sets 60 moves in 30 minutes.
  int kind = 0;
  int32_t moves = 60, minutes = 30, increment = 0;
  const int sudden_death = word_count >= 2 && !strcmp(words[1], "sd");
  if (sudden_death) {
    kind = 1;
    moves = 1000;
  }
  if (word_count >= 3) {
    moves = sudden_death ? 1000 : IntWord(words[1]);
    minutes = IntWord(words[2]);
  }
  // The second control repeats the first unless the fourth and fifth words replace it. A fourth
  // word alone is ignored, and the increment is read only as the sixth.
  int32_t moves2 = moves, minutes2 = minutes;
  if (word_count >= 5) {
    if (!strcmp(words[3], "sd")) {
      kind = 2;
      moves2 = 1000;
    } else {
      moves2 = IntWord(words[3]);
    }
    minutes2 = IntWord(words[4]);
    if (word_count >= 6) increment = IntWord(words[5]);
  }
  if (kind == 1) {
    PrintLog(kDisplayGeneral, " game/%d minutes primary time control\n", minutes);
  } else {
    PrintLog(kDisplayGeneral, "%d moves/%d minutes primary time control\n", moves, minutes);
    if (kind == 0) PrintLog(kDisplayGeneral, "%d moves/%d minutes secondary time control\n", moves2, minutes2);
    else PrintLog(kDisplayGeneral, "game/%d minutes secondary time control\n", minutes2);
  }
  if (increment) PrintLog(kDisplayGeneral, "increment %d seconds.\n", increment);
  time_control_kind = kind;
  control_moves = moves;
  second_control_moves = moves2;
  // Minutes to centiseconds: 30 * 6000 = 180000. Both clocks start with the full first control.
  control_time = ToInt32(int64_t{minutes} * 6000);
  second_control_time = ToInt32(int64_t{minutes2} * 6000);
  clock_increment = ToInt32(int64_t{increment} * 100);
  moves_to_control[kBlack] = moves_to_control[kWhite] = moves;
  clock_left[kBlack] = clock_left[kWhite] = control_time;
  // A sixth of the control is set as surplus: 180000 gives 30000, five minutes. LevelCommand
  // leaves the surplus as it was.
  time_surplus = control_time / 6;
  return 1;
}

}  // namespace

// Returns a static buffer that the next call overwrites, so a text must be used before another is
// made. 3725 seconds reads "  1:02:05".
const char* ClockToText(int32_t centiseconds) {
  static char text[32];
  const uint32_t seconds = ShownTime(centiseconds) / 100;
  snprintf(text, sizeof text, "%3u:%02u:%02u", seconds / 3600, (seconds / 60) % 60, seconds % 60);
  return text;
}

// Each colon multiplies what came before by 60: "1:30:00" goes 1, then 90, then 5400. The caller
// decides the unit of the last field; OperatorCommand takes it as seconds, SettcCommand as
// minutes.
int32_t ClockTextToSeconds(const char* text) {
  constexpr int64_t kFieldLimit = int64_t(1) << 40;
  int64_t total = 0, field = 0;
  for (const char* c = text; *c; c++) {
    if (*c >= '0' && *c <= '9') {
      // Capped at 2^40, so the next step by 10 or 60 cannot overflow 64 bits however many digits
      // are typed.
      field = std::min(field * 10 + (*c - '0'), kFieldLimit);
    } else if (*c == ':') {
      total = std::min(total * 60 + field, kFieldLimit);
      field = 0;
    } else {
      PrintLog(kDisplayAlways, "illegal character in time, please re-enter\n");
    }
  }
  return ToInt32(total * 60 + field);
}

// Takes exactly five arguments: the speed, the smallest and largest hash size, and the same pair
// for the pawn hash. Nothing is resized here; the values take effect at the next level command.
int AdaptiveCommand(search_block*) {
  if (word_count != 6) {
    Usage("usage:  adaptive NPS min max\n");
    return 1;
  }
  const char* nps = words[1];
  // The number is rounded before its letter multiplies it, so "2.4M" is 2000000. Speeds use
  // factors of 1000, whereas SizeWord uses 1024.
  double speed = std::clamp(rint(atof(nps)), -1e15, 1e15);
  if (HasLetter(nps, 'K')) speed *= 1000;
  if (HasLetter(nps, 'M')) speed *= 1000000;
  // With both letters the product can reach 1e24, so it is cut again before the cast to an
  // integer.
  adaptive_nps = static_cast<int64_t>(std::clamp(speed, -1e15, 1e15));
  adaptive_hash_min = static_cast<uint64_t>(SizeWord(words[2]));
  adaptive_hash_max = static_cast<uint64_t>(SizeWord(words[3]));
  adaptive_pawn_hash_min = static_cast<uint64_t>(SizeWord(words[4]));
  adaptive_pawn_hash_max = static_cast<uint64_t>(SizeWord(words[5]));
  PrintLog(kDisplayGeneral, "adaptive estimated NPS =  %s\n",
           SizeToText(static_cast<uint64_t>(adaptive_nps), 0));
  PrintLog(kDisplayGeneral, "adaptive minimum hsize =  %s\n", SizeToText(adaptive_hash_min, 1));
  PrintLog(kDisplayGeneral, "adaptive maximum hsize =  %s\n", SizeToText(adaptive_hash_max, 1));
  PrintLog(kDisplayGeneral, "adaptive minimum psize =  %s\n", SizeToText(adaptive_pawn_hash_min, 1));
  PrintLog(kDisplayGeneral, "adaptive maximum psize =  %s\n", SizeToText(adaptive_pawn_hash_max, 1));
  return 1;
}

int ClockCommand(search_block*) {
  for (int side : {kWhite, kBlack}) {
    printf("time remaining (%s): %s", side == kWhite ? "white" : "black",
           ClockToText(clock_left[side]));
    // A move count means nothing in sudden death, so it is left out there.
    if (time_control_kind != 1) printf("  (%d more moves)", moves_to_control[side].load());
    printf("\n");
  }
  if (time_control_kind == 1) printf("Sudden-death time control in effect\n");
  fflush(stdout);
  return 1;
}

// depth and sd: the last iteration of a search.
static int SetDepthLimit(const char* usage) {
  if (word_count < 2) {
    Usage(usage);
    return 1;
  }
  search_depth_limit = IntWord(words[1]);
  PrintLog(kDisplayGeneral, "search depth set to %d.\n", search_depth_limit.load());
  return 1;
}

int DepthCommand(search_block*) { return SetDepthLimit("usage:  depth <n>\n"); }

int SdCommand(search_block*) { return SetDepthLimit("usage:  sd <depth>\n"); }

int SnCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  sn <nodes>\n");
    return 1;
  }
  search_node_limit = IntWord(words[1]);
  PrintLog(kDisplayGeneral, "search nodes set to %d.\n", search_node_limit.load());
  // A node limit also switches pondering off, and a later sn command does not switch it back on.
  ponder_enabled = 0;
  return 1;
}

int StCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  st <time>\n");
    return 1;
  }
  // Fractions of a second count: "2.5" gives 250. The clamp keeps the value castable to int64_t
  // before ToInt32 narrows it.
  const double centiseconds = std::clamp(rint(atof(words[1]) * 100), -1e12, 1e12);
  fixed_move_time = ToInt32(static_cast<int64_t>(centiseconds));
  PrintLog(kDisplayGeneral, "search time set to %.2f.\n", fixed_move_time / 100.0);
  return 1;
}

int FlagCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  flag on|off\n");
    return 1;
  }
  if (!strcmp(words[1], "on")) forfeit_on_time = 1;
  else if (!strcmp(words[1], "off")) forfeit_on_time = 0;
  // An unknown word changes nothing, and the setting in force is still reported.
  PrintLog(kDisplayGeneral, forfeit_on_time ? "end game on time forfeits\n" : "ignore time forfeits\n");
  return 1;
}

int LevelCommand(search_block*) {
  if (word_count < 4) {
    Usage("usage:  level <nmoves> <stime> <inc>\n");
    return 1;
  }
  const int32_t moves = IntWord(words[1]);
  // The second argument is minutes, or minutes and seconds around a colon: "5:30" is 5 * 60 + 30 =
  // 330 seconds, stored as 33000. This relies on IntWord stopping at the colon.
  int64_t seconds = int64_t{IntWord(words[2])} * 60;
  if (const char* colon = strchr(words[2], ':')) seconds += IntWord(colon + 1);
  control_moves = moves;
  control_time = ToInt32(seconds * 100);
  clock_left[kBlack] = clock_left[kWhite] = control_time;
  clock_increment = ToInt32(int64_t{IntWord(words[3])} * 100);
  const int shown_seconds = control_time / 100;
  // A move count makes both controls alike; zero moves selects sudden death.
  if (moves != 0) {
    time_control_kind = 0;
    second_control_moves = moves;
    second_control_time = control_time;
    moves_to_control[kBlack] = moves_to_control[kWhite] = moves;
    PrintLog(kDisplayGeneral, "%d moves/%d seconds primary time control\n", moves, shown_seconds);
    PrintLog(kDisplayGeneral, "%d moves/%d seconds secondary time control\n", moves, shown_seconds);
  } else {
    // Sudden death: a control of 1000 moves is never reached in practice.
    time_control_kind = 1;
    control_moves = second_control_moves = 1000;
    moves_to_control[kBlack] = moves_to_control[kWhite] = 1000;
    second_control_time = control_time;
    PrintLog(kDisplayGeneral, " game/%d seconds primary time control\n", shown_seconds);
  }
  if (clock_increment) PrintLog(kDisplayGeneral, "increment %d seconds.\n", clock_increment / 100);
  // Comes last because the sizing reads the clocks and the control stored above.
  if (adaptive_nps) SizeTablesForControl();
  return 1;
}

// The interface form only corrects a clock and is accepted during a search. The console form
// resets the whole control, so while a search runs it is not carried out and 2 is returned.
int TimeCommand(search_block*) {
  if (gui_mode || server_mode) return InterfaceTime();
  if (SearchRunning()) return 2;
  return ConsoleTime();
}

// otime, and the "otim" of xboard: the opponent's clock.
int OtimeCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  otime <time(unit=.01 secs))>\n");
    return 1;
  }
  const int opponent = search_side ^ 1;
  clock_left[opponent] = IntWord(words[1]);
  LogClock("opponent", clock_left[opponent]);
  // Only a GUI gets the claim, and only with the flag option on. The winner named is root_side.
  if (forfeit_on_time && gui_mode && clock_left[opponent] <= 0) {
    if (root_side == kWhite) PrintLog(kDisplayAlways, "1-0 {Black ran out of time}\n");
    else PrintLog(kDisplayAlways, "0-1 {White ran out of time}\n");
  }
  return 1;
}

// Arguments are seconds, White first whichever side the engine plays; the log lines sort them by
// search_side.
int TimeleftCommand(search_block*) {
  if (word_count < 3) {
    Usage("usage:  timeleft <wtime> <btime>\n");
    return 1;
  }
  clock_left[kWhite] = ToInt32(int64_t{IntWord(words[1])} * 100);
  clock_left[kBlack] = ToInt32(int64_t{IntWord(words[2])} * 100);
  if (log_stream) {
    fprintf(log_stream, "time remaining: %s (Tolvin).\n",
            TimeToText(ShownTime(clock_left[search_side])));
    fprintf(log_stream, "time remaining: %s (opponent).\n",
            TimeToText(ShownTime(clock_left[search_side ^ 1])));
    fflush(log_stream);
  }
  return 1;
}

// Sets the running clocks and the moves left, but not the lengths of the controls. The times count
// in minutes: "1:30" parses to 90, and 90 * 6000 = 540000 centiseconds is an hour and a half.
int SettcCommand(search_block*) {
  if (word_count < 5) {
    Usage("usage:  settc <wmoves> <wtime> <bmoves> <btime>\n");
    return 1;
  }
  moves_to_control[kWhite] = IntWord(words[1]);
  clock_left[kWhite] = ToInt32(int64_t{ClockTextToSeconds(words[2])} * 6000);
  moves_to_control[kBlack] = IntWord(words[3]);
  clock_left[kBlack] = ToInt32(int64_t{ClockTextToSeconds(words[4])} * 6000);
  PrintLog(kDisplayGeneral, "time remaining: %s (white).\n", TimeToText(ShownTime(clock_left[kWhite])));
  PrintLog(kDisplayGeneral, "time remaining: %s (black).\n", TimeToText(ShownTime(clock_left[kBlack])));
  if (time_control_kind == 1) {
    PrintLog(kDisplayGeneral, "Sudden-death time control in effect\n");
  } else {
    PrintLog(kDisplayGeneral, "%d moves to next time control (white)\n", moves_to_control[kWhite].load());
    PrintLog(kDisplayGeneral, "%d moves to next time control (black)\n", moves_to_control[kBlack].load());
  }
  return 1;
}

int OperatorCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  operator <seconds>\n");
    return 1;
  }
  const int32_t seconds = ClockTextToSeconds(words[1]);
  // Here the parsed text counts in seconds: "1:30" is 90, stored as 9000 centiseconds.
  operator_reserve = ToInt32(int64_t{seconds} * 100);
  PrintLog(kDisplayGeneral, "reserving %d seconds per move for operator overhead.\n", operator_reserve / 100);
  return 1;
}

int SurplusCommand(search_block*) {
  // The argument is in minutes. Without one, the command just shows the current surplus.
  if (word_count == 2) time_surplus = ToInt32(int64_t{IntWord(words[1])} * 6000);
  PrintLog(kDisplayGeneral, "time surplus set to %s.\n", TimeToText(ShownTime(time_surplus)));
  return 1;
}

int UsageCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  usage <percentage>\n");
    return 1;
  }
  usage_percent = std::clamp(IntWord(words[1]), -50, 50);
  PrintLog(kDisplayGeneral, "time usage up front set to %d percent increase/(-)decrease.\n", usage_percent.load());
  return 1;
}

int TimebookCommand(search_block*) {
  if (word_count < 3) {
    Usage("usage:  timebook <percentage> <move span>\n");
    return 1;
  }
  timebook_factor = IntWord(words[1]);
  timebook_span = IntWord(words[2]);
  // Each value is checked separately after it is stored: "timebook 600 10" reports the factor and
  // resets it to 0 but keeps the span of 10.
  if (timebook_factor < 0 || timebook_factor > 500) {
    PrintLog(kDisplayAlways, "ERROR, factor must be >= 0 and <= 500\n");
    timebook_factor = 0;
  }
  if (timebook_span < 0 || timebook_span > 30) {
    PrintLog(kDisplayAlways, "ERROR, span must be >= 0 and <= 30\n");
    timebook_span = 0;
  }
  return 1;
}

// The next search considers this move alone (for either side).
int SearchCommand(search_block*) {
  if (word_count < 2) {
    Usage("usage:  search <move>\n");
    return 1;
  }
  search_block* tree = search_blocks[0];
  char text[kWordSize];
  snprintf(text, sizeof(text), "%s", words[1]);
  // The side to move is tried first, so a text that fits both sides is taken as its move. If both
  // tries fail the result is 0, which also replaces a move set earlier.
  search_only_move = TextToMove(tree, text, 0, side_to_move, 0);
  if (!search_only_move) {
    // The word is copied afresh, so the second try starts from what was typed whatever the first
    // did to the buffer.
    snprintf(text, sizeof(text), "%s", words[1]);
    search_only_move = TextToMove(tree, text, 0, side_to_move ^ 1, 0);
  }
  if (!search_only_move) Usage("illegal move.\n");
  return 1;
}

// Manual clock test: charges the times typed to both sides until a negative time is typed or the
// input ends.
int TtCommand(search_block*) {
  for (;;) {
    AllocateMoveTime(1);
    printf("time used? ");
    fflush(stdout);
    if (ReadInputLine(1, command_line) < 0) break;
    command_line[127] = 0;
    int32_t used = IntWord(command_line);
    // Zero, or an empty answer read as zero, charges the target just worked out, as if the engine
    // had used exactly its allotted time.
    if (used == 0) used = move_time_target;
    if (used < 0) break;
    ChargeClock(used, kBlack);
    ChargeClock(used, kWhite);
    // Shows both clocks through the interpreter. This overwrites command_line, so the time typed
    // has to be read before it.
    snprintf(command_line, sizeof(command_line), "clock");
    Option(search_blocks[0]);
    // Both sides have been charged, so a full move has passed; the next allocation is made for the
    // following move.
    game_move_number++;
  }
  return 1;
}
