// Search output: variation lines, fail-high and fail-low lines, the statistics block, the
// chess-server and xboard lines, and the score and count formatters.
#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstring>

#include "engine/search_internal.h"

// Turns search results into text for the console and log, for chess-server commands and for the
// xboard thinking line. PrintVariation plays a line out on the block's own board to name its
// moves, and PrintFailHighLowLine does the same job for a single root move. Both take output_lock,
// fill the shared post_text and hand it to PostAnalysis, which picks the output by kind and level.
// noise_passed links them: PrintVariation sets it once the block has searched enough nodes, and
// fail-high and fail-low lines stay silent until then.
char post_text[kPostTextSize];

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr int kLastExtensionPly = 63;  // the last ply a hash move is kept for
constexpr int kLastLinePly = 64;
const char kContinuationIndent[] = "                                    ";  // 36 blanks

// A text built piece by piece; whatever does not fit is dropped, nothing is written past it.
struct line_builder {
  char text[2048] = "";
  size_t length = 0;
  // The format is argument 2 because the implicit this pointer counts as argument 1.
  void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

void line_builder::Add(const char* format, ...) {
  if (length + 1 >= sizeof text) return;
  va_list args;
  va_start(args, format);
  const int n = vsnprintf(text + length, sizeof text - length, format, args);
  va_end(args);
  // vsnprintf returns the length the piece would have needed, so the sum is capped to keep length
  // on the terminating null. With length 2040 and a piece of 20 characters, 7 are stored and
  // length becomes 2047, after which further calls return at once.
  if (n > 0) length = std::min(length + static_cast<size_t>(n), sizeof text - 1);
}

// Copies a line into post_text; a line too long is cut at its last blank that fits, so that no
// move is cut in half.
void SetPostText(const char* text) {
  size_t n = strlen(text);
  if (n >= sizeof post_text) {
    // text[n] is now the first character that does not fit. If it is a blank, the part before it
    // ends on a whole move and is kept in full; otherwise the loop backs up to the previous blank.
    n = sizeof post_text - 1;
    while (n > 0 && text[n] != ' ') n--;
    // The only blank found was the leading one, or there was none, so the text is cut hard rather
    // than left empty.
    if (n == 0) n = sizeof post_text - 1;
  }
  memcpy(post_text, text, n);
  post_text[n] = 0;
}

// " %d." with the move number and " ..." for Black, when move numbers are shown.
void AddLineStart(line_builder& text, int wtm) {
  if (!(display_mask & kDisplayMoveNumbers)) return;
  text.Add(" %d.", game_move_number.load());
  if (wtm == kBlack) text.Add(" ...");
}

// The score comes from the side wtm and is written from White's view: 150 with Black to move gives
// -1.50. The compact form drops the padding and puts a plus sign on positive pawn scores.
// Magnitudes below kMateThreshold are centipawns, those above kMateValue are infinite bounds, and
// the range between counts down to a mate.
const char* FormatScore(char* text, size_t size, int score, int wtm, bool compact) {
  // Widened before negation, so that even the smallest int has a magnitude.
  const int64_t magnitude = score < 0 ? -int64_t{score} : score;
  const int64_t white_score = wtm ? int64_t{score} : -int64_t{score};
  if (magnitude < kMateThreshold) {
    snprintf(text, size, compact ? "%+.2f" : "%7.2f", white_score / 100.0);
  } else if (magnitude > kMateValue) {
    snprintf(text, size, "%s", white_score < 0 ? (compact ? "-infnty" : " -infnty")
                                               : (compact ? "+infnty" : " +infnty"));
  } else if (score == kMateValue - 2 || score == 1 - kMateValue) {
    // Mate with the next move, or mated at the root.
    const bool white_wins = (score > 0) == (wtm != 0);
    snprintf(text, size, "%s", white_wins ? (compact ? "Mate" : "   Mate") : (compact ? "-Mate" : "  -Mate"));
  } else {
    const bool white_mates = (score > 0) == (wtm != 0);
    // The distance from kMateValue is in plies, and halving it gives moves, rounded down: 6 plies
    // give Mat03, 5 plies give Mat02.
    const int moves = static_cast<int>((kMateValue - magnitude) / 2);
    if (white_mates) snprintf(text, size, compact ? "Mat%.2d" : "  Mat%.2d", moves);
    else snprintf(text, size, compact ? "-Mat%.2d" : " -Mat%.2d", moves);
  }
  return text;
}

}  // namespace

const char* ScoreToText(int score, int wtm) {
  // The returned text lives until the same thread calls this function again, so two scores cannot
  // go into one print call. The other formatters have buffers of their own and can be combined
  // with it.
  thread_local char text[32];
  return FormatScore(text, sizeof text, score, wtm, false);
}

const char* ScoreToCompactText(int score, int wtm) {
  thread_local char text[32];
  return FormatScore(text, sizeof text, score, wtm, true);
}

// Thousands are truncated and millions rounded to one decimal: 1999 gives 1K, 1550000 about 1.6M.
// The result is overwritten by the thread's next call.
const char* CountToText(uint64_t count) {
  thread_local char text[32];
  if (count < 1000) snprintf(text, sizeof text, "%" PRIu64, count);
  else if (count < 1000000) snprintf(text, sizeof text, "%" PRIu64 "K", count / 1000);
  else snprintf(text, sizeof text, "%.1fM", count / 1000000.0);
  return text;
}

// The tree must stand at the root position, with wtm to move. Moves are made on it from ply 1 and
// taken back before the return, so the block cannot be searched meanwhile. The caller's line may
// come back longer, because moves found in the hash table are appended to it.
void PrintVariation(search_block* tree, int kind, int wtm, int time, int value,
                    variation_record* line, int force) {
  const uint64_t nodes = tree->node_count.load(kRelaxed);
  if (search_detail::PastNoise(tree)) noise_passed.store(1, kRelaxed);
  int heavy = 0;
  // Counts heavy moves not yet handed to a thread: flags 64 pass the test, while 64 + 256 = 320 do
  // not.
  for (int i = 0; i < root_list_size; i++)
    heavy += (root_list[i].flags & (kRootHeavy | kRootTaken)) == kRootHeavy;
  const int level = kind == 5 ? kDisplayVariation : kDisplayChanges;

  // The moves are written one by one from the position each is played in.
  line_builder text;
  AddLineStart(text, wtm);
  int number = game_move_number;
  int side = wtm;
  // Plies above 64 are scratch plies for move text and hold no moves of a line.
  int last = std::min<int>(line->pathl, kLastLinePly);
  auto add_move = [&](int ply, packed_move move) {
    // The first move is skipped here because AddLineStart has already numbered it. A line starting
    // with Black at move 12 reads 12. ... Nf6 13. e4.
    if ((display_mask & kDisplayMoveNumbers) && side == kWhite && ply > 1) text.Add(" %d.", number);
    // The text has to be made before MakeMove, since it depends on the position the move is played
    // from.
    text.Add(" %s", MoveToText(tree, move, ply, side));
    MakeMove(tree, ply, move, side);
    if (side == kBlack) number++;
    side ^= 1;
  };
  for (int ply = 1; ply <= last; ply++) add_move(ply, line->path[ply]);

  if (line->path_end_kind == 1) {
    // Follow the table's moves past the end of the line while they are playable and new.
    int reference = 0;
    for (int ply = last + 1; ply <= kLastExtensionPly; ply++) {
      // The probe is made only for the move it leaves in ply_hash_moves; its result and bounds are
      // ignored.
      ProbeHashTable(tree, ply, 0, side, &reference, reference);
      const packed_move move = tree->ply_hash_moves[ply];
      // A table move is tested against the board before it is made, since an entry can stem from a
      // different position and making such a move would corrupt the block.
      if (!move || !IsPseudoLegal(tree, ply, side, move)) break;
      // Stops at a move already in the line, so that a repetition in the table cannot run on to
      // the last ply: after knights go out and back, the fifth move equals the first.
      if (std::find(line->path + 1, line->path + ply, move) != line->path + ply) break;
      line->path[ply] = move;
      line->pathl = static_cast<uint8_t>(ply);
      add_move(ply, move);
      // last must count every move made, since the loop at the end takes back exactly that many.
      last = ply;
    }
    text.Add(" <HT>");
  } else if (line->path_end_kind == 2) {
    text.Add(" <EGTB>");
  }

  AcquireSpinLock(output_lock);
  SetPostText(text.text);
  // Added after post_text was filled, so the count appears in the printed line but not in the
  // posted one.
  if (heavy > 1 && thread_limit.load(kRelaxed) > 1) text.Add(" (s=%d)", heavy);
  // A caller forces the line out when a quick search found something worth showing (a mate, a
  // solved test position, a tablebase line) before the noise level was reached.
  if (force || noise_passed.load(kRelaxed)) {
    PrintLog(level, "               ");
    PrintLog(level, kind == 5 ? "%2i-> %s%s   " : "%2i   %s%s   ", iteration_depth,
             TimeToText(ShownTime(time)), ScoreToText(value, wtm));
    // Wrap at the first blank at or after the width; continuation lines keep the moves aligned.
    const size_t width = static_cast<size_t>(std::max(line_length.load(), 47) - 46);
    const char* rest = text.text;
    while (strlen(rest) > width) {
      const char* cut = strchr(rest + width, ' ');
      if (!cut) break;
      PrintLog(level, "%.*s\n", static_cast<int>(cut - rest), rest);
      PrintLog(level, "%s", kContinuationIndent);
      rest = cut;
    }
    PrintLog(level, "%s\n", rest);
    PostAnalysis(kind, wtm, iteration_depth, search_clock.load(kRelaxed) - search_start_time,
                 value, nodes, tree->egtb_hits, post_text);
  }
  ReleaseSpinLock(output_lock);

  // Taken back in reverse order; odd plies belong to wtm and even ones to the other side.
  for (int ply = last; ply >= 1; ply--)
    UnmakeMove(tree, ply, line->path[ply], wtm ^ ((ply - 1) & 1));
}

void PrintCurrentMoveStatus(const search_block* tree, int32_t elapsed) {
  printf(searching_ponder ? "               %2i   %s%7s?  " : "               %2i   %s%7s*  ",
         iteration_depth, TimeToText(ShownTime(elapsed)), tree->root_count_text);
  if ((display_mask & (kDisplayMoves | kDisplayMoveNumbers)) == (kDisplayMoves | kDisplayMoveNumbers)) {
    printf("%d. ", game_move_number.load());
    if (search_side == kBlack) printf("... ");
  }
  // The carriage return lets the next output overwrite this line, and the trailing blanks wipe the
  // rest of a longer earlier one. Without a newline, the flush is needed to make it visible.
  printf("%s(%snps)             \r", tree->root_move_text,
         CountToText(static_cast<uint32_t>(nps_estimate)));
  fflush(stdout);
}

// For kind 1, value is a signed number of moves to mate; for the other kinds it is a score for
// wtm.
void PostAnalysis(int kind, int wtm, int depth, int time, int value, uint64_t nodes,
                  int egtb_hits, const char* text) {
  // Time is in centiseconds: 50000 nodes in 250 give 20000 per second. At time 0 the node count
  // itself stands in.
  const uint64_t nps = time > 0 ? 100 * nodes / static_cast<uint64_t>(time) : nodes;
  if (searching_for_ponder_move) return;
  if (!text) text = "";

  char prefix[64];
  char title[kChannelTitleSize];
  LoadSettingText(channel_title, title, sizeof title);
  const char* whisper_or_kibitz = (kibitz_level & 16) ? "whisper" : "kibitz";
  if (title[0]) {
    // The title is cut to 31 characters so that the whole prefix fits its 64 bytes.
    if (kibitz_channel)
      snprintf(prefix, sizeof prefix, "tell %d (%.31s) ", kibitz_channel.load(), title);
    else
      snprintf(prefix, sizeof prefix, "%s", whisper_or_kibitz);
  } else if (kibitz_channel) {
    snprintf(prefix, sizeof prefix, "tell %d", kibitz_channel.load());
  } else {
    snprintf(prefix, sizeof prefix, "%s", whisper_or_kibitz);
  }

  // The low four bits are the verbosity and bit 16 selects whispering: 19 whispers at level 3.
  // Each kind needs a level of at least its own number.
  const int level = kibitz_level % 16;
  const char* star = server_mode ? "*" : "";
  const uint32_t shown_time = ShownTime(time);
  switch (kind) {
    case 1:
      if (level >= 1 && value > 0) printf("%s%s mate in %d moves.\n\n", star, prefix, value);
      if (level >= 1 && value < 0) printf("%s%s mated in %d moves.\n\n", star, prefix, -value);
      break;
    case 2:
      if (level >= 2) {
        printf("%s%s ply=%d; eval=%s; nps=%s; time=%s; egtb=%d\n", star, prefix, depth,
               ScoreToCompactText(value, wtm), CountToText(nps), ShortTimeToText(shown_time),
               egtb_hits);
        if (level >= 3) printf("%s%s %s\n", star, prefix, text);
      }
      break;
    case 3:
      if (level >= 3 && nodes > 5000) printf("%s%s %s\n", star, prefix, text);
      break;
    case 4:
      if (level >= 4) printf("%s%s %s\n", star, prefix, text);
      break;
    case 5:
      if (level >= 5 && nodes > 5000) {
        printf("%s%s d%d-> %s/s %s %s %s ", star, prefix, depth, CountToText(nps),
               ShortTimeToText(shown_time), ScoreToCompactText(value, wtm), text);
        if (egtb_hits != 0) printf("egtb=%d", egtb_hits);
        printf("\n");
      }
      break;
    case 6:
      if (level >= 6 && nodes > 5000)
        printf(wtm ? "%s%s d%d+ %s/s %s >(%s) %s <re-searching>\n"
                   : "%s%s d%d+ %s/s %s <(%s) %s <re-searching>\n",
               star, prefix, depth, CountToText(nps), ShortTimeToText(shown_time),
               ScoreToCompactText(value, wtm), text);
      break;
  }

  // The xboard thinking line, from White's point of view.
  if (post_on && kind > 1) {
    const char* shown = text;
    if (strstr(text, "book")) shown = text + std::min<size_t>(strlen(text), 10);
    printf("\t%2d  %5d %7d %6" PRIu64 " %s\n", depth, wtm ? value : -value, time, nodes, shown);
  }
  fflush(stdout);
}

void PrintFailHighLowLine(search_block* tree, int wtm, int fail_high, int step, packed_move move,
                          int value) {
  if (!noise_passed.load(kRelaxed)) return;
  const int32_t elapsed = ClockCentiseconds() - search_start_time;
  const int level = fail_high ? kDisplayChanges : kDisplayVariation;
  // The sign is White's view too: a fail low for Black shows a plus. The step then picks 1, 3 or
  // M, with values outside 1 to 3 clamped.
  const bool plus = fail_high ? wtm != 0 : wtm == 0;
  const char mark[3] = {plus ? '+' : '-', "13M"[std::clamp(step, 1, 3) - 1], 0};
  char move_text[16];
  snprintf(move_text, sizeof move_text, "%s", MoveToText(tree, move, 1, wtm));

  AcquireSpinLock(output_lock);
  PrintLog(level, "               %2i   %s     %2s   ", iteration_depth,
           TimeToText(ShownTime(elapsed)), mark);
  if (display_mask & kDisplayMoveNumbers) {
    PrintLog(level, "%d. ", game_move_number.load());
    if (wtm == kBlack) PrintLog(level, "... ");
  }
  PrintLog(level, fail_high ? "%s!                    \n" : "%s?                    \n", move_text);
  // Only fail highs are posted; a fail low ends with the log line.
  if (fail_high) {
    line_builder text;
    AddLineStart(text, wtm);
    text.Add(" %s!", move_text);
    SetPostText(text.text);
    PostAnalysis(6, wtm, iteration_depth, elapsed, value, tree->node_count.load(kRelaxed),
                 tree->egtb_hits, post_text);
  }
  ReleaseSpinLock(output_lock);
}

void PrintSearchStatistics(search_block* tree) {
  const int32_t elapsed = search_clock.load(kRelaxed) - search_start_time;
  // Guards the division below against a pawn value of 0.
  const int32_t pawn = pawn_value != 0 ? pawn_value : 1;
  PrintLog(kDisplayStats, "              time=%s  mat=%d", ShortTimeToText(ShownTime(elapsed)),
           tree->position.material_evaluation / pawn);
  PrintLog(kDisplayStats, "  n=%" PRIu64, tree->node_count.load(kRelaxed));
  // The search has already counted both one higher, so that a search without cutoffs shows 100%.
  const int64_t cutoffs = tree->fail_highs;
  const int64_t first = tree->first_move_fail_highs;
  // Computed in 64 bits so that the multiplication by 100 cannot overflow: 181 of 201 gives 90.
  PrintLog(kDisplayStats, "  fh=%u%%", static_cast<unsigned>(100 * first / std::max<int64_t>(cutoffs, 1)));
  PrintLog(kDisplayStats, "  nps=%s\n", CountToText(static_cast<uint32_t>(nps_estimate)));

  PrintLog(kDisplayExtStats, "              ext-> check=%s ", CountToText(static_cast<uint32_t>(tree->check_extensions)));
  PrintLog(kDisplayExtStats, "qcheck=%s ", CountToText(static_cast<uint32_t>(tree->qsearch_checks)));
  // The two reduction counts need separate calls because CountToText reuses its buffer.
  PrintLog(kDisplayExtStats, "reduce=%s", CountToText(static_cast<uint32_t>(tree->reduction_candidates)));
  PrintLog(kDisplayExtStats, "/%s\n", CountToText(static_cast<uint32_t>(tree->reductions)));
  PrintLog(kDisplayExtStats, "              predicted=%d  evals=%s  50move=%d", predicted_count.load(),
           CountToText(static_cast<uint32_t>(tree->evaluations)), tree->ply_states[0].fifty_move_count);
  PrintLog(kDisplayExtStats, "  EGTBprobes=%s", CountToText(static_cast<uint32_t>(tree->egtb_probes)));
  PrintLog(kDisplayExtStats, "  hits=%s\n", CountToText(static_cast<uint32_t>(tree->egtb_hits)));
  // 1024 is the number of block slots without block 0.
  PrintLog(kDisplayExtStats, "              SMP->  splits=%d  aborts=%d  data=%d/%d  ", split_count.load(kRelaxed),
           split_aborts.load(kRelaxed), blocks_in_use_max.load(kRelaxed), 1024);
  PrintLog(kDisplayExtStats, "elap=%s\n", ShortTimeToText(ShownTime(search_elapsed)));
}
