// Book learning: the game's learn value, from its result or from the engine's first searches
// after the book, spread over the book moves the engine played this game and written into their
// entries of book.bin; and the learn command.
#include <cmath>
#include <cstring>

#include "engine/engine.h"
#include "game/game.h"

int learning_on = 1;
int32_t game_learn_value = 0;
int book_moves_recorded = 0;
long book_move_offsets[kBookMovesKept + 1];
uint64_t book_move_keys[kBookMovesKept + 1];
int book_move_choices[kBookMovesKept + 1];

namespace {

// Scores and depths of the engine's searches 1 to 10 after the last book move.
int learn_scores[11];
int learn_depths[11];

// How much a result counts, by the rating difference / 200 held within -5..5 (index + 5): a good
// result against a stronger opponent counts most, a bad one against a weaker opponent.
const float kLearnWeights[2][11] = {
    {0.25f, 0.2f, 0.15f, 0.1f, 0.05f, 0.025f, 0.012f, 0.006f, 0.003f, 0.001f, 0.0f},
    {0.00625f, 0.0125f, 0.025f, 0.05f, 0.075f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f, 0.35f},
};

int Clamp(int64_t value, int low, int high) {
  return static_cast<int>(value < low ? low : value > high ? high : value);
}

void ReportWriteFailure() { PrintLog(kDisplayAlways, "ERROR!  write failed, disk probably full.\n"); }

}  // namespace

int LearnValue(int score, int depth, int rating_difference, int score_is_negative) {
  const int f = Clamp(int64_t(depth) - 10, 0, 19);
  const int d = Clamp(rating_difference / 200, -5, 5);
  const float weight = kLearnWeights[score_is_negative ? 1 : 0][d + 5];
  const int s = Clamp(score, -600, 600);
  return static_cast<int>(std::lround(f * weight * s));
}

void LearnBook(int score, int depth) {
  if (!book_file || !learning_on || game_learn_value) return;
  const int n = moves_out_of_book;
  if (n >= 1 && n <= 10) {
    learn_scores[n] = score;
    learn_depths[n] = depth;
    return;
  }
  if (n != 11) return;
  PrintLog(kDisplayGeneral, "LearnBook() executed\n");
  int best = 1, worst = 1;
  for (int i = 2; i <= 10; i++) {
    if (learn_scores[i] > learn_scores[best]) best = i;
    if (learn_scores[i] < learn_scores[worst]) worst = i;
  }
  int best_after_worst = learn_scores[worst], worst_after_best = learn_scores[best];
  for (int i = worst; i <= 10; i++) best_after_worst = std::max(best_after_worst, learn_scores[i]);
  for (int i = best; i <= 10; i++) worst_after_best = std::min(worst_after_best, learn_scores[i]);
  PrintLog(kDisplayGeneral, "Learning analysis ...\n");
  PrintLog(kDisplayGeneral, "worst=%d  best=%d  baw=%d  wab=%d\n", learn_scores[worst], learn_scores[best],
           best_after_worst, worst_after_best);
  for (int i = 1; i <= 10; i++) PrintLog(kDisplayGeneral, "%d(%d) ", learn_scores[i], learn_depths[i]);
  PrintLog(kDisplayGeneral, "\n");
  // The best score when it came at or after the worst, else the worst.
  const int chosen = learn_scores[best] == best_after_worst ? learn_scores[best] : learn_scores[worst];
  int chosen_depth = depth;
  for (int i = 1; i <= 10; i++)
    if (learn_scores[i] == chosen) chosen_depth = std::max(chosen_depth, learn_depths[i]);
  const int difference = Clamp(int64_t(own_rating) - opponent_rating, INT32_MIN, INT32_MAX);
  game_learn_value = LearnValue(chosen, chosen_depth, difference, chosen < 0);
}

void RecordBookMove() {
  if (!book_move_played || book_moves_recorded >= kBookMovesKept) return;
  book_move_offsets[book_moves_recorded] = book_lookup_offset;
  book_move_keys[book_moves_recorded] = book_lookup_key;
  book_move_choices[book_moves_recorded] = book_lookup_choices;
  book_moves_recorded++;
}

void UpdateBookLearning() {
  // A book opened for reading only learns nothing (start-up said so).
  if (!book_file || !learning_on || !book_file_writable) return;
  learning_on = 0;
  PrintLog(kDisplayGeneral, "Updating book database\n");
  // The game's value is shared out over its book moves: each move with a real choice adds one
  // share, a forced move keeps the share before it, and the last choice gets the whole value.
  const int recorded = book_moves_recorded < kBookMovesKept ? book_moves_recorded : kBookMovesKept;
  const float v = game_learn_value / 100.0f;
  int choices = 0;
  for (int i = 0; i < recorded; i++) choices += book_move_choices[i] > 1;
  if (choices < 1) choices = 1;
  int chosen_so_far = 0;
  for (int i = 0; i < recorded; i++) {
    chosen_so_far += book_move_choices[i] > 1;
    const long offset = book_move_offsets[i];
    if (offset == 0) break;
    if (offset < 0) continue;
    int count = 0;
    if (!ReadBookClusterAt(book_file, offset, &count)) break;
    int found = -1;
    for (int k = 0; k < count && found < 0; k++)
      if (book_buffer[k].book_key == book_move_keys[i]) found = k;
    // A key no longer in its cluster (the book was rebuilt meanwhile) ends the update.
    if (found < 0) break;
    book_entry entry = book_buffer[found];
    const float share = chosen_so_far * v / choices;
    const float old = std::isfinite(entry.learn_value) ? entry.learn_value : 0.0f;
    entry.learn_value = std::fabs(old) < 0.0001f ? share : (old + share) * 0.5f;
    // Only this entry is written, in place; a failed write leaves the file as it was.
    if (fseek(book_file, offset + 4 + long(found) * kBookEntryBytes, SEEK_SET) != 0 ||
        !WriteBookRecords(book_file, 1, &entry) || fflush(book_file) != 0) {
      clearerr(book_file);
      ReportWriteFailure();
      break;
    }
  }
}

void ClearBookLearning() {
  if (!book_file) return;
  if (!book_file_writable) {
    PrintLog(kDisplayAlways, "ERROR.  book.bin is open for reading only, learned values not cleared.\n");
    return;
  }
  static unsigned char index[kBookIndexBytes];
  if (fseek(book_file, 0, SEEK_SET) != 0 || fread(index, 1, sizeof index, book_file) != sizeof index) {
    clearerr(book_file);
    return;
  }
  for (int bucket = 0; bucket < kBookBuckets; bucket++) {
    const uint32_t slot = ReadBookWord(index + 4 * bucket);
    if (slot < 1 || slot == 0xFFFFFFFFu) continue;
    int count = 0;
    if (!ReadBookClusterAt(book_file, static_cast<long>(slot), &count) || count == 0) continue;
    for (int i = 0; i < count; i++) book_buffer[i].learn_value = 0.0f;
    if (fseek(book_file, static_cast<long>(slot) + 4, SEEK_SET) != 0 ||
        !WriteBookRecords(book_file, count, book_buffer)) {
      clearerr(book_file);
      ReportWriteFailure();
      return;
    }
  }
  if (fflush(book_file) != 0) {
    clearerr(book_file);
    ReportWriteFailure();
  }
}

int LearnCommand(search_block*) {
  if (word_count != 2) return 1;
  if (KeywordMatches("clear", words[1])) {
    ClearBookLearning();
    return 1;
  }
  learning_on = WordNumber(words[1], INT32_MIN, INT32_MAX);
  PrintLog(kDisplayGeneral, learning_on ? "book learning enabled\n" : "book learning disabled\n");
  return 1;
}
