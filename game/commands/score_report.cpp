// The score command: the evaluation of the game position term by term, for both colours, every
// figure from White's point of view.
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

namespace {

// A term's middlegame and endgame change for each side ([Black, White]) and its tapered value.
struct term_scores {
  int mg[2] = {0, 0};
  int eg[2] = {0, 0};
  int Comp(int side, int phase) const { return (mg[side] * phase + eg[side] * (62 - phase)) / 62; }
};

// Runs a term for Black and then White and takes the change of the two accumulators after each.
template <typename Term>
term_scores MeasureTerm(int32_t* mg, int32_t* eg, Term term) {
  term_scores scores;
  for (int side = kBlack; side <= kWhite; side++) {
    const int mg_before = *mg, eg_before = *eg;
    term(side);
    scores.mg[side] = *mg - mg_before;
    scores.eg[side] = *eg - eg_before;
  }
  return scores;
}

void PrintTermLine(const char* label, const term_scores& s, int phase) {
  const int white = s.Comp(kWhite, phase), black = s.Comp(kBlack, phase);
  PrintLog(kDisplayGeneral, label, ScoreToText(white + black, 1));
  PrintLog(kDisplayGeneral, " %s", ScoreToText(white, 1));
  PrintLog(kDisplayGeneral, " %s", ScoreToText(s.mg[kWhite], 1));
  PrintLog(kDisplayGeneral, " %s  |", ScoreToText(s.eg[kWhite], 1));
  PrintLog(kDisplayGeneral, " %s", ScoreToText(black, 1));
  PrintLog(kDisplayGeneral, " %s", ScoreToText(s.mg[kBlack], 1));
  PrintLog(kDisplayGeneral, " %s  |\n", ScoreToText(s.eg[kBlack], 1));
}

}  // namespace

// The report is of block 0, the game position.
int ScoreCommand(search_block*) {
  if (SearchRunning()) return 2;
  search_block* tree = search_blocks[0];
  const position_record& p = tree->position;
  PrintLog(kDisplayGeneral, "note: scores are for the white side\n");
  PrintLog(kDisplayGeneral, "                       ");
  PrintLog(kDisplayGeneral, " +-----------white----------+");
  PrintLog(kDisplayGeneral, "-----------black----------+\n");
  tree->score_mg = tree->score_eg = 0;
  EvaluateMaterial(tree, side_to_move);
  PrintLog(kDisplayGeneral, "material.......%s", ScoreToText(tree->score_mg, 1));
  PrintLog(kDisplayGeneral, "  |    comp     mg      eg   |");
  PrintLog(kDisplayGeneral, "    comp     mg      eg   |\n");

  // The whole evaluation, as the search would see the position at its root.
  search_side = side_to_move ^ 1;
  tree->ply_states[1] = tree->ply_states[0];
  PrepareHashForSearch(tree);
  int total = EvaluatePosition(tree, 1, side_to_move, -99999, 99999);
  if (!side_to_move) total = -total;

  const int pieces = p.piece_counts[kWhite][0] + p.piece_counts[kBlack][0];
  const int phase = pieces < 62 ? pieces : 62;
  tree->score_mg = tree->score_eg = 0;
  tree->king_tropism[kBlack] = tree->king_tropism[kWhite] = 0;
  // The pawn structure is scored afresh into this block's pawn entry, under its own key.
  pawn_tt_entry& entry = tree->pawn_entry_cache;
  memset(&entry, 0, sizeof(entry));
  entry.key = p.pawn_hash_key;

  int32_t* mg = &tree->score_mg;
  int32_t* eg = &tree->score_eg;
  PrintTermLine("pawns..........%s  |",
                MeasureTerm(&entry.score_mg, &entry.score_eg,
                            [&](int side) { EvaluatePawnStructure(tree, side); }),
                phase);
  PrintTermLine("passed pawns...%s  |",
                MeasureTerm(mg, eg, [&](int side) { EvaluatePassedPawns(tree, side); }), phase);
  PrintTermLine("knights........%s  |",
                MeasureTerm(mg, eg, [&](int side) { EvaluateKnights(tree, side); }), phase);
  PrintTermLine("bishops........%s  |",
                MeasureTerm(mg, eg, [&](int side) { EvaluateBishops(tree, side); }), phase);
  PrintTermLine("rooks..........%s  |",
                MeasureTerm(mg, eg, [&](int side) { EvaluateRooks(tree, side); }), phase);
  PrintTermLine("queens.........%s  |",
                MeasureTerm(mg, eg, [&](int side) { EvaluateQueens(tree, side); }), phase);
  PrintTermLine("kings..........%s  |",
                MeasureTerm(mg, eg, [&](int side) { EvaluateKings(tree, 1, side); }), phase);
  PrintTermLine("development....%s  |", MeasureTerm(mg, eg, [&](int side) {
                  if (tree->ply_states[1].castle_rights[side] > 0) EvaluateDevelopment(tree, 1, side);
                }),
                phase);

  int races = 0;
  if ((!p.piece_counts[kWhite][0] && entry.passed_files[kBlack]) ||
      (!p.piece_counts[kBlack][0] && entry.passed_files[kWhite])) {
    const int before = tree->score_eg;
    EvaluatePawnRaces(tree, side_to_move);
    races = tree->score_eg - before;
  }
  PrintLog(kDisplayGeneral, "pawn races.....%s", ScoreToText(races, 1));
  PrintLog(kDisplayGeneral, "  +--------------------------+--------------------------+\n");
  PrintLog(kDisplayGeneral, "total..........%s\n", ScoreToText(total, 1));
  return 1;
}
