// The end of a game: the engine's decision to resign or to offer a draw after each of its
// searches, and the test whether the side to move has a legal move left.
#include <cstdlib>

#include "engine/engine.h"
#include "game/game.h"

int resign_threshold = 9;
int resign_count = 5;
int draw_count = 5;
int draw_offers_on = 1;
int draw_accepts_on = 0;
int resign_counter = 0;
int draw_counter = 0;
int draw_offered = 0;

namespace {

enum { kNoDecision, kResign, kOfferDraw };

// Both sides without pawns and with two minor pieces each, at the draw score: a draw to offer,
// unless the side ahead in material has a bishop (bishop and knight can still win).
int MinorPieceDraw(const search_block* tree, int value) {
  const position_record& p = tree->position;
  if (p.piece_counts[kWhite][kPawn] || p.piece_counts[kBlack][kPawn]) return 0;
  if (value != side_draw_score[side_to_move]) return 0;
  if (p.piece_counts[kWhite][0] != 6 || p.piece_counts[kBlack][0] != 6) return 0;
  if (!p.piece_counts[kWhite][kBishop] && p.material_evaluation > 0) return 0;
  if (!p.piece_counts[kBlack][kBishop] && p.material_evaluation < 0) return 0;
  return 1;
}

}  // namespace

void ConsiderResignOrDraw(search_block* tree, int value) {
  int decision = MinorPieceDraw(tree, value) ? kOfferDraw : kNoDecision;
  // Counting only while the opponent has time to play on (or the increment gives it).
  const int time_to_play = clock_increment > 200 || clock_left[search_side ^ 1] >= 3000;
  if (time_to_play) {
    if (resign_threshold) {
      if (value < -32753) resign_counter++;
      else if (value <= -kMateThreshold) resign_counter = 0;
      else if (value < -100 * resign_threshold) resign_counter++;
      else resign_counter = 0;
      // Only a losing search can complete the count (a count below 1 must not resign a won game).
      if (resign_counter > 0 && resign_counter >= resign_count) decision = kResign;
    }
    const int draw = side_draw_score[side_to_move];
    if (abs(abs(value) - abs(draw)) < 2 && moves_out_of_book > 3) {
      if (++draw_counter >= draw_count) {
        draw_counter = 0;
        decision = kOfferDraw;
      }
    } else {
      draw_counter = 0;
    }
  }

  if (decision == kResign) {
    draw_offered = 0;
    game_learn_value = root_side == kWhite ? -300 : 300;
    UpdateBookLearning();
    if (gui_mode) PrintLog(kDisplayAlways, "resign\n");
    SoundAlarm();
    SpeakText("Resign");
    if (root_side == kWhite) {
      PrintLog(kDisplayAlways, "0-1 {White resigns}\n");
      SetPgnTag(kTagResult, "0-1");
    } else {
      PrintLog(kDisplayAlways, "1-0 {Black resigns}\n");
      SetPgnTag(kTagResult, "1-0");
    }
  } else if (decision == kOfferDraw && draw_offers_on) {
    draw_offered = 1;
    if (gui_mode) {
      PrintLog(kDisplayAlways, "offer draw\n");
    } else if (server_mode) {
      PrintLog(kDisplayAlways, "\n*draw\n");
    } else {
      PrintLog(kDisplayGeneral, "\nI offer a draw.\n\n");
      SoundAlarm();
      SpeakText("Drawoffer");
    }
  } else {
    draw_offered = 0;
  }
}

int GameOverState(int side) {
  search_block* tree = search_blocks[0];
  tree->ply_states[1] = tree->ply_states[0];
  packed_move moves[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, 1, side, moves);
  end = GenerateQuietMoves(tree, 1, side, end);
  for (const packed_move* m = moves; m < end; m++) {
    MakeMove(tree, 1, *m, side);
    const int legal = !InCheck(tree, side);
    UnmakeMove(tree, 1, *m, side);
    if (legal) return 0;
  }
  return InCheck(tree, side) ? 2 : 1;
}
