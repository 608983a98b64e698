// Opening book move selection: the book moves of the root position with their counts, results,
// annotations, learned values and evaluations, screened, weighted, and either drawn at random,
// taken by annotation or searched; and the expected reply to a book move.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "game/game.h"

float book_weight_freq = 1.0f;
float book_weight_eval = 0.1f;
float book_weight_learn = 1.0f;
int book_width = 5;
int book_random = 1;
int book_trigger = 20;
uint32_t book_accept_mask = 0xfffffffc;
uint32_t book_reject_mask = 3;
int show_book_stats = 0;

long book_lookup_offset = 0;
uint64_t book_lookup_key = 0;
int book_lookup_choices = 0;

namespace {

// One book move of the root position; every step moves whole records.
struct book_candidate {
  packed_move move;
  uint64_t book_key;
  int move_flags;
  int played;
  int learn;         // learn_value x 100, rounded
  int score;         // positional part of the evaluation, centipawns from the mover's side
  int play_percent;  // from the selection book
  float sortv;
};

book_candidate candidates[kBookCandidateLimit];
int candidate_count = 0;
book_entry selection_entries[kBookCandidateLimit];

constexpr uint32_t kMarkBits = kBookBlunder | kBookMistake;
constexpr uint32_t kPraiseBits = kBookGood | kBookBrilliant;

// A learned value of a file as the candidate's whole number (a value that is no number counts 0).
int LearnHundredths(float value) {
  if (!std::isfinite(value)) return 0;
  const double clamped = std::fmax(-1e6, std::fmin(1e6, static_cast<double>(value)));
  return static_cast<int>(std::lround(clamped * 100));
}

// A weight as a whole number, held far inside 64 bits (a weight that is no number counts 0).
int64_t RoundedWeight(double value) {
  if (!std::isfinite(value)) return 0;
  return std::llround(std::fmax(-1e15, std::fmin(1e15, value)));
}

int MoverWon(int flags, int wtm) { return (flags & (wtm ? kBookWhiteWon : kBookBlackWon)) != 0; }

// The index of the entry with key among n, or -1.
int FindKey(const book_entry* entries, int n, uint64_t key) {
  for (int i = 0; i < n; i++)
    if (entries[i].book_key == key) return i;
  return -1;
}

// The mark of the first annotation bit set, from "??" to "!!"; "" for none.
const char* ChoiceMark(int flags) {
  if (flags & kBookBlunder) return "??";
  if (flags & kBookMistake) return "?";
  if (flags & kBookEqual) return "=";
  if (flags & kBookGood) return "!";
  if (flags & kBookBrilliant) return "!!";
  return "";
}

int SharePercent(int played, int64_t total) {
  return static_cast<int>(int64_t(played) * 100 / (total > 1 ? total : 1));
}

void PrintTable(search_block* tree, int wtm, int count, int64_t total, bool with_learn) {
  if (with_learn) {
    PrintLog(kDisplayGeneral, "  after screening, the following moves can be played\n");
    PrintLog(kDisplayGeneral, "  move     played    %%  score    learn    sortv   P%%  P\n");
  } else {
    PrintLog(kDisplayGeneral, "  move     played    %%  score     sortv  P%%  P\n");
  }
  for (int i = 0; i < count; i++) {
    const book_candidate& c = candidates[i];
    const bool yes = !(c.move_flags & book_reject_mask) &&
                     ((c.move_flags & book_accept_mask) || c.play_percent || (c.move_flags & kPraiseBits) ||
                      MoverWon(c.move_flags, wtm));
    char learn[32] = "";
    if (with_learn) snprintf(learn, sizeof learn, "%9.2f", c.learn / 100.0);
    PrintLog(kDisplayGeneral, "%6s%-2s   %6d  %3d%s%s %9.1f %3d%s\n", MoveToText(tree, c.move, 1, wtm),
             ChoiceMark(c.move_flags), c.played, SharePercent(c.played, total), ScoreToText(c.score, wtm), learn,
             c.sortv, c.play_percent, yes ? "  Y" : "  N");
  }
}

// Keeps the candidates for which keep(c) holds, in order; returns how many.
template <typename Test>
int KeepCandidates(int count, Test keep) {
  int kept = 0;
  for (int i = 0; i < count; i++)
    if (keep(candidates[i])) candidates[kept++] = candidates[i];
  return kept;
}

void SetBookLine(search_block* tree, packed_move move) {
  variation_record& line = tree->variations[1];
  line.path[1] = move;
  line.pathl = 1;
  line.path_depth = 0;
  line.path_end_kind = 0;
}

const book_candidate* CandidateOfMove(int count, packed_move move) {
  for (int i = 0; i < count; i++)
    if (candidates[i].move == move) return &candidates[i];
  return nullptr;
}

// Searches the root list as it stands (the book moves, or the non-book moves) with the normal
// search; the search's line becomes the book line. Returns the search's value.
int SearchRootListOnly(search_block* tree, int wtm) {
  previous_variation.path_depth = 0;
  book_search_active = 1;
  const int value = IterativeDeepening(wtm, 1, 1);
  book_search_active = 0;
  tree->variations[1] = tree->variations[0];
  return value;
}

// The weighted random draw among the first keep candidates, in 64 bits.
int DrawCandidate(int keep) {
  uint32_t r = Random32();
  const uint32_t k = static_cast<uint32_t>(ClockCentiseconds() / 100) % 13;
  for (uint32_t i = 0; i < k; i++) r = Random32();
  const bool by_share = candidates[0].play_percent != 0;
  double weights[kBookCandidateLimit];
  int64_t total = 0;
  for (int i = 0; i < keep; i++) {
    const double v = candidates[i].sortv;
    weights[i] = by_share ? v : v * v;
    total = RoundedWeight(static_cast<double>(total) + weights[i]);
  }
  if (total < 1) total = 1;
  int64_t left = std::llabs(static_cast<int64_t>(static_cast<int32_t>(r))) % total;
  for (int i = 0; i < keep; i++) {
    left = RoundedWeight(static_cast<double>(left) - weights[i]);
    if (left < 0) return i;
  }
  return keep - 1;
}

}  // namespace

uint32_t AnnotationFlags(const char* text) {
  uint32_t flags = 0;
  for (const char* c = text; *c; c++) {
    if (*c == '?') {
      if (c[1] == '?') {
        flags |= kBookBlunder;
        c++;
      } else {
        flags |= kBookMistake;
      }
    } else if (*c == '=') {
      flags |= kBookEqual;
    } else if (*c == '!') {
      if (c[1] == '!') {
        flags |= kBookBrilliant;
        c++;
      } else {
        flags |= kBookGood;
      }
    }
  }
  return flags;
}

packed_move BookPonderMove(search_block* tree, int wtm) {
  if (!book_file) return 0;
  int count = 0;
  if (!ReadBookCluster(book_file, BookBucket(tree->position.hash_key), &count) || count == 0) return 0;
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, 2, wtm, list);
  end = GenerateQuietMoves(tree, 2, wtm, end);
  const uint64_t before = tree->position.hash_key;
  packed_move reply = 0;
  int64_t best = -1;
  for (const packed_move* m = list; m < end; m++) {
    MakeMove(tree, 2, *m, wtm);
    // A book file is outside input: a key that fits a move leaving the king in check is passed.
    if (!InCheck(tree, wtm)) {
      const int found = FindKey(book_buffer, count, BookKey(before, tree->position.hash_key, wtm));
      if (found >= 0 && int64_t(book_buffer[found].book_status & kBookCountMask) > best) {
        best = book_buffer[found].book_status & kBookCountMask;
        reply = *m;
      }
    }
    UnmakeMove(tree, 2, *m, wtm);
  }
  return reply;
}

int SelectBookMove(search_block* tree, int wtm, int root_list_prepared) {
  // Without book.bin no move comes from the book; the search's root list and node count are
  // then left as they stand.
  if (moves_out_of_book >= 7 || !book_file) return 0;
  if (!root_list_prepared) {
    const uint64_t nodes = tree->node_count.load(std::memory_order_relaxed);
    BuildRootMoveList(wtm);
    tree->node_count.store(nodes, std::memory_order_relaxed);
  }
  const uint64_t before = tree->position.hash_key;
  const int bucket = BookBucket(before);
  const int roots = root_list_size < kBookCandidateLimit ? root_list_size : kBookCandidateLimit;

  // A root move that repeats a position of the game, or reaches the fifty-move limit, keeps the
  // whole book out; the position after the move has the other side to move.
  auto make_root_move = [&](int i) {
    MakeMove(tree, 1, root_list[i].move, wtm);
    return !IsDrawByRuleOrRepetition(tree, 2, wtm ^ 1);
  };

  // The selection book's entries for the root moves.
  int selection_count = 0;
  if (selection_book) {
    int count = 0;
    if (ReadBookCluster(selection_book, bucket, &count) && count > 0) {
      for (int i = 0; i < roots; i++) {
        if (!make_root_move(i)) {
          UnmakeMove(tree, 1, root_list[i].move, wtm);
          return 0;
        }
        const int found = FindKey(book_buffer, count, BookKey(before, tree->position.hash_key, wtm));
        if (found >= 0) selection_entries[selection_count++] = book_buffer[found];
        UnmakeMove(tree, 1, root_list[i].move, wtm);
      }
    }
  }

  int count = 0;
  const long offset = ReadBookCluster(book_file, bucket, &count);
  book_lookup_offset = offset ? offset : -1;
  if (count == 0 && selection_count == 0) return 0;
  // Moves of the selection book alone join with no count of their own.
  int entries = count;
  for (int i = 0; i < selection_count; i++) {
    if (FindKey(book_buffer, count, selection_entries[i].book_key) >= 0) continue;
    book_buffer[entries] = selection_entries[i];
    book_buffer[entries].book_status &= 0xFF000000u;
    entries++;
  }

  // The candidates, in root-list order.
  candidate_count = 0;
  int64_t total = 0;
  for (int i = 0; i < roots; i++) {
    const packed_move move = root_list[i].move;
    if (!make_root_move(i)) {
      UnmakeMove(tree, 1, move, wtm);
      return 0;
    }
    const uint64_t key = BookKey(before, tree->position.hash_key, wtm);
    const int found = FindKey(book_buffer, entries, key);
    if (found >= 0) {
      book_candidate& c = candidates[candidate_count++];
      const book_entry& e = book_buffer[found];
      c.move = move;
      c.book_key = key;
      c.move_flags = static_cast<int>(e.book_status >> 24);
      c.learn = LearnHundredths(e.learn_value);
      c.played = static_cast<int>(e.book_status & kBookCountMask) + (searching_for_ponder_move ? 1 : 0);
      tree->ply_moves[1] = move;
      const int material = tree->position.material_evaluation;
      c.score = EvaluatePosition(tree, 2, wtm, -99999, 99999) - (wtm ? material : -material);
      total += c.played;
      c.play_percent = 0;
      c.sortv = 0;
      const int chosen = FindKey(selection_entries, selection_count, key);
      if (chosen >= 0) {
        c.move_flags |= static_cast<int>(selection_entries[chosen].book_status >> 24);
        c.play_percent = static_cast<int>(selection_entries[chosen].book_status & kBookCountMask);
      }
    }
    UnmakeMove(tree, 1, move, wtm);
  }
  if (candidate_count == 0) return 0;
  book_lookup_choices = candidate_count;
  int n = candidate_count;

  // Screening.
  int max_played = -999999;
  for (int i = 0; i < n; i++)
    if (!(candidates[i].move_flags & kBookMistake) && candidates[i].played > max_played)
      max_played = candidates[i].played;
  for (int i = 0; i < n; i++) {
    book_candidate& c = candidates[i];
    const bool praised = (c.move_flags & kPraiseBits) != 0;
    if (c.learn <= -80 && !c.play_percent && !praised) c.move_flags |= kBookMistake;
    if (!MoverWon(c.move_flags, wtm) && !c.play_percent && !praised) c.move_flags |= kBookMistake;
    if (c.played < max_played / 10 && !c.play_percent && book_random && !praised) c.move_flags |= kBookMistake;
    if (c.learn >= 100 && !(c.move_flags & kMarkBits)) c.move_flags |= kBookGood;
    if (c.play_percent) c.move_flags |= kBookGood;
  }

  // Weights.
  int least_learn = 999999, most_learn = -999999, least_score = 999999, most_score = -999999;
  bool any_praised = false;
  for (int i = 0; i < n; i++) {
    const book_candidate& c = candidates[i];
    any_praised = any_praised || (c.move_flags & kPraiseBits);
    if (c.move_flags & kBookMistake) continue;
    least_learn = std::min(least_learn, c.learn);
    most_learn = std::max(most_learn, c.learn);
    least_score = std::min(least_score, c.score);
    most_score = std::max(most_score, c.score);
  }
  const float z = static_cast<float>(max_played + 1);
  for (int i = 0; i < n; i++) {
    book_candidate& c = candidates[i];
    c.sortv = book_weight_freq * c.played / z * 1000 + 1;
    if (least_learn < most_learn)
      c.sortv += book_weight_learn * (c.learn - least_learn) / (most_learn - least_learn) * 1000;
    if (least_score < most_score)
      c.sortv += book_weight_eval * (c.score - least_score) / std::max(50, most_score - least_score) * 1000;
    if (any_praised) {
      if (c.move_flags & kPraiseBits) c.sortv += 8000;
      if (!(c.move_flags & kMarkBits)) c.sortv += 4000;
    }
  }

  // Play percentage first, then weight; equal candidates keep their order.
  for (bool swapped = true; swapped;) {
    swapped = false;
    for (int i = 0; i + 1 < n; i++) {
      const book_candidate& a = candidates[i];
      const book_candidate& b = candidates[i + 1];
      if (b.play_percent > a.play_percent || (b.play_percent == a.play_percent && b.sortv > a.sortv)) {
        std::swap(candidates[i], candidates[i + 1]);
        swapped = true;
      }
    }
  }
  if (show_book_stats) PrintTable(tree, wtm, n, total, true);

  // The first filter: moves with a play percentage, else the moves not marked bad.
  bool any_percent = false;
  for (int i = 0; i < n; i++) any_percent = any_percent || candidates[i].play_percent;
  n = KeepCandidates(n, [&](const book_candidate& c) {
    return any_percent ? c.play_percent != 0 : !(c.move_flags & kMarkBits);
  });
  for (int i = 0; i < n; i++) candidates[i].sortv = std::round(candidates[i].sortv);

  if (!searching_for_ponder_move) {
    post_text[0] = 0;
    if (n) {
      std::string text = "book moves (";
      for (int i = 0; i < n; i++) {
        char item[48];
        snprintf(item, sizeof item, "%s%s %d%%", i ? ", " : "", MoveToText(tree, candidates[i].move, 1, wtm),
                 SharePercent(candidates[i].played, total));
        text += item;
      }
      text += ")\n";
      snprintf(post_text, kPostTextSize, "%s", text.c_str());
    }
  }

  // Tiers: the first that keeps a candidate decides.
  bool annotated = false;
  if (!searching_for_ponder_move) {
    const uint32_t tiers[] = {kBookBrilliant, kBookGood, kBookEqual};
    int kept = 0;
    for (int t = 0; t < 3 && !kept; t++) {
      if (!(book_accept_mask & tiers[t])) continue;
      kept = KeepCandidates(n, [&](const book_candidate& c) { return (c.move_flags & tiers[t]) != 0; });
      annotated = kept && t < 2;
    }
    if (!kept) kept = KeepCandidates(n, [&](const book_candidate& c) { return (c.move_flags & book_accept_mask) != 0; });
    if (kept) n = kept;
    for (int i = 0; i < n; i++) candidates[i].sortv = std::round(candidates[i].sortv);
  }
  if (n == 0) return 0;

  std::string list = "               book moves {";
  for (int i = 0; i < n; i++) {
    if (i) list += ", ";
    list += MoveToText(tree, candidates[i].move, 1, wtm);
  }
  PrintLog(kDisplayGeneral, "%s}\n", list.c_str());

  // The moves taken further: the book width, or every move marked "!" when more carry it. A
  // width below 1 still keeps the first move.
  int keep = std::max(1, std::min(n, book_width));
  int good = 0;
  for (int i = 0; i < n; i++) good += (candidates[i].move_flags & kBookGood) != 0;
  if (good > keep) keep = good;
  if (show_book_stats) {
    std::string considered = "               moves considered {";
    for (int i = 0; i < keep; i++) {
      if (i) considered += ", ";
      considered += MoveToText(tree, candidates[i].move, 1, wtm);
    }
    PrintLog(kDisplayGeneral, "%s}\n", considered.c_str());
  }

  // The selection book's percentages become shares of the whole.
  float t = 0;
  int c = 0;
  for (int i = 0; i < keep; i++) {
    if (candidates[i].play_percent == 0) t += candidates[i].sortv;
    else c += candidates[i].play_percent;
  }
  if (std::fabs(t) < 0.0001f) t = 1000;
  if (c > 99) c = 99;
  for (int i = 0; i < keep; i++)
    if (candidates[i].play_percent)
      candidates[i].sortv = t / (1 - c / 100.0f) * candidates[i].play_percent / 100;
  if (show_book_stats) PrintTable(tree, wtm, keep, total, false);

  // The decision.
  const int last_played = candidates[keep - 1].played;
  enum { kDraw, kSearchBook, kSearchOthers } how = kDraw;
  if (searching_for_ponder_move) how = tournament_mode == 1 ? kSearchOthers : kDraw;
  else if (book_random == 0) how = kSearchBook;
  else if (tournament_mode == 1 && last_played < book_trigger) how = kSearchBook;

  if (how == kSearchBook) {
    if (annotated) {
      SetBookLine(tree, candidates[0].move);
      book_lookup_key = candidates[0].book_key;
      return 1;
    }
    // The caller's root list comes back when no book move is good enough.
    static root_move_entry saved[kRootListSize];
    const int saved_size = root_list_size;
    for (int i = 0; i < saved_size; i++) saved[i] = root_list[i];
    for (int i = 0; i < keep; i++) root_list[i] = root_move_entry(0, candidates[i].move, 0);
    root_list_size = keep;
    const int value = SearchRootListOnly(tree, wtm);
    search_abort = 0;
    if (value < -50) {
      previous_variation.path_depth = 0;
      for (int i = 0; i < saved_size; i++) root_list[i] = saved[i];
      root_list_size = saved_size;
      return 0;
    }
    if (const book_candidate* chosen = CandidateOfMove(keep, tree->variations[1].path[1]))
      book_lookup_key = chosen->book_key;
    return 1;
  }

  if (how == kSearchOthers) {
    BuildRootMoveList(wtm);
    int others = 0;
    for (int i = 0; i < root_list_size; i++)
      if (!CandidateOfMove(keep, root_list[i].move)) root_list[others++] = root_list[i];
    root_list_size = others;
    PrintLog(kDisplayGeneral, "               moves considered {only non-book moves}\n");
    if (others > 1) SearchRootListOnly(tree, wtm);
    else SetBookLine(tree, candidates[0].move);
    return 1;
  }

  const book_candidate chosen = candidates[DrawCandidate(keep)];
  SetBookLine(tree, chosen.move);
  char move_text[16], reply_text[24] = "";
  snprintf(move_text, sizeof move_text, "%s", MoveToText(tree, chosen.move, 1, wtm));
  if (tournament_mode != 1) {
    MakeMove(tree, 1, chosen.move, wtm);
    if (const packed_move reply = BookPonderMove(tree, wtm ^ 1)) {
      tree->variations[1].path[2] = reply;
      tree->variations[1].pathl = 2;
      snprintf(reply_text, sizeof reply_text, " %s", MoveToText(tree, reply, 2, wtm ^ 1));
    }
    UnmakeMove(tree, 1, chosen.move, wtm);
  }
  book_lookup_key = chosen.book_key;
  PrintLog(kDisplayGeneral, "               book   0.0s    %3d%%    %s%s%s\n", SharePercent(chosen.played, total),
           move_text, ChoiceMark(chosen.move_flags & book_accept_mask & 0x1F), reply_text);
  return 1;
}
