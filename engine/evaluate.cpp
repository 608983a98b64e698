// EvaluatePosition and the terms it computes itself: material and imbalance, winning chances,
// development, queens, king safety, tapering, the draw and scaling rules and skill noise.
#include <cstring>

#include "engine/evaluate_internal.h"

// Row: major pieces White minus Black + 4; column: minor pieces White minus Black + 4.
int32_t imbalance_table[9][9] = {
    {-126, -126, -126, -126, -126, -126, -126, -126, -42},
    {-126, -126, -126, -126, -126, -126, -126, -42, 42},
    {-126, -126, -126, -126, -126, -126, -42, 42, 84},
    {-126, -126, -126, -126, -104, -42, 42, 84, 126},
    {-126, -126, -126, -88, 0, 88, 126, 126, 126},
    {-126, -84, -42, 42, 104, 126, 126, 126, 126},
    {-84, -42, 42, 126, 126, 126, 126, 126, 126},
    {-42, 42, 126, 126, 126, 126, 126, 126, 126},
    {42, 126, 126, 126, 126, 126, 126, 126, 126},
};

// The first index is the shelter value of the king, the second the tropism of the enemy pieces;
// EvaluateKings brings both into range before the lookup.
int32_t king_safety_table[16][16];

// Built only while no search thread evaluates (see engine/personality.h).
void BuildKingSafetyTable() {
  // The two factors multiply, so a weak shelter and close attackers cost more together than apart.
  // Vector values 20 and 50 give 120 * 150 / 100 = 180, then (180 * 180 - 18000) / 100 = 144,
  // while each alone gives 36 and 90. Two zeros give 0.
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++)
      king_safety_table[i][j] =
          ((((king_safety_shelter_vector[i] + 100) * (king_safety_tropism_vector[j] + 100)) / 100) * 180 -
           18000) /
          100;
}

namespace {

inline int Clamp(int value, int low, int high) {
  return value < low ? low : value > high ? high : value;
}

// Blends the middlegame and endgame scores by the material left, where phase must lie in 0 to 62.
// With mg 100, eg 40 and phase 31 the result is 4340 / 62 = 70.
inline int Taper(int mg, int eg, int phase) { return (mg * phase + eg * (62 - phase)) / 62; }

const bitboard kRookFiles = 0x8181818181818181ull;

// Bit 0: White may win; bit 1: Black may win.
int WinChanceFlags(const search_block* tree) {
  const position_record& p = tree->position;
  // Element 0 of the piece counts is a weighted sum without pawns: 3 for a minor piece, 5 for a
  // rook, 9 for a queen. The array is written Black first because the colour is the index.
  const int pieces[2] = {p.piece_counts[kBlack][0], p.piece_counts[kWhite][0]};
  if (pieces[kWhite] >= 13 || pieces[kBlack] >= 13) return 3;
  const bitboard pawns[2] = {p.side_bitboards[kBlack][kPawn], p.side_bitboards[kWhite][kPawn]};
  if (!pieces[kWhite] && !pieces[kBlack] && (pawns[kWhite] & ~kRookFiles) &&
      (pawns[kBlack] & ~kRookFiles))
    return 3;
  int flags = 3;
  const int majors = p.major_count[kWhite] - p.major_count[kBlack];
  const int minors = p.minor_count[kWhite] - p.minor_count[kBlack];
  // One side has a major piece for a minor piece. Here a side without pawns loses its winning
  // chance at once, and with no pawns at all the position counts as drawn.
  if ((majors == 1 || majors == -1) && minors == -majors) {
    flags = pawns[kBlack] ? 3 : 1;
    if (!pawns[kWhite]) flags &= ~1;
    if (!flags) return 0;
  }
  for (int side = kWhite; side >= kBlack; side--) {
    const int other = side ^ 1;
    int cannot_win;
    if (!pawns[side]) {
      // Without pawns, a lead of 3 or less is not enough while the enemy king stands off the edge:
      // a rook against a bishop leads by 2, so it keeps its chance only against a king on the
      // edge.
      cannot_win = pieces[side] <= 3 ||
                   (pieces[side] - pieces[other] <= 3 &&
                    (inner_squares & set_mask[p.king_squares[other]])) ||
                   !WinChancesByMaterial(tree, side, other);
    } else if (!(pawns[side] & ~kRookFiles) && pieces[side] <= 3) {
      cannot_win = !WinChancesRookPawn(tree, side, other);
    } else {
      // A lone pawn with equal rooks or queens: the pawn rule of WinChancesByMaterial.
      cannot_win = !WinChancesByMaterial(tree, side, other);
    }
    // White's chance is bit 0 and Black's is bit 1, so each side clears only its own.
    if (cannot_win) flags &= side ? ~1 : ~2;
  }
  return flags;
}

// The pawn-structure entry of the position (thread copy, shared table, or rebuilt), then the
// passed pawns and the races that depend on the pieces of the moment.
void EvaluatePawnTerms(search_block* tree, int wtm) {
  const position_record& p = tree->position;
  pawn_tt_entry& entry = tree->pawn_entry_cache;
  const uint64_t key = p.pawn_hash_key;
  // The thread's copy is tried first, and the shared table only on a mismatch. When both miss, the
  // entry is cleared and built for both sides before it is stored. The key is set after the
  // clearing, which would otherwise wipe it.
  if (entry.key != key && !LoadPawnEntry(key, &entry)) {
    memset(&entry, 0, sizeof entry);
    entry.key = key;
    EvaluatePawnStructure(tree, kBlack);
    EvaluatePawnStructure(tree, kWhite);
    StorePawnEntry(entry);
  }
  tree->score_mg += entry.score_mg;
  tree->score_eg += entry.score_eg;
  if (entry.passed_files[kBlack]) EvaluatePassedPawns(tree, kBlack);
  if (entry.passed_files[kWhite]) EvaluatePassedPawns(tree, kWhite);
  // A race matters only when a side has no pieces left to stop the enemy's passed pawns, so the
  // test pairs one side's empty piece count with the other's passers.
  if ((!p.piece_counts[kWhite][0] && entry.passed_files[kBlack]) ||
      (!p.piece_counts[kBlack][0] && entry.passed_files[kWhite]))
    EvaluatePawnRaces(tree, wtm);
}

}  // namespace

// Starts both scores, seen from White like all terms added to them. Material and imbalance enter
// both alike, so tapering leaves them unchanged; only the bonus for the side to move differs by
// phase. White with a rook for a bishop reads row 5, column 3 and gains 42.
void EvaluateMaterial(search_block* tree, int wtm) {
  const position_record& p = tree->position;
  const int row = Clamp(p.major_count[kWhite] - p.major_count[kBlack] + 4, 0, 8);
  const int column = Clamp(p.minor_count[kWhite] - p.minor_count[kBlack] + 4, 0, 8);
  const int base = p.material_evaluation + imbalance_table[row][column];
  tree->score_mg += base + (wtm ? wtm_bonus[0] : -wtm_bonus[0]);
  tree->score_eg += base + (wtm ? wtm_bonus[1] : -wtm_bonus[1]);
}

// Collects penalties in the middlegame score only. Squares are written as White's and mapped by
// SideSquare, so the same tests serve both colours.
void EvaluateDevelopment(search_block* tree, int ply, int side) {
  const position_record& p = tree->position;
  const int sign = SideSign(side), other = side ^ 1;
  auto holds = [&](int square, int kind) { return p.board[SideSquare(side, square)] == sign * kind; };
  int penalty = 0;
  // e4 not played, d4 and c2 in place, c3 blocked by a minor piece.
  if (!holds(28, kPawn) && holds(27, kPawn) && holds(10, kPawn) &&
      (holds(18, kKnight) || holds(18, kBishop)))
    penalty += development_thematic;
  // Castling is judged against the rights at the root, so a side that could no longer castle there
  // pays nothing. Unchanged rights cost the not-castled penalty, rights of 0 the full loss and a
  // partial loss half of it; a negative value costs nothing. An enemy queen triples the weight.
  const int root_rights = tree->ply_states[1].castle_rights[side];
  if (root_rights > 0) {
    const int weight = p.piece_counts[other][kQueen] ? 3 : 1;
    const int rights = tree->ply_states[ply].castle_rights[side];
    if (rights == root_rights) penalty += development_not_castled * weight;
    else if (rights == 0) penalty += development_losing_castle * weight;
    else if (rights > 0) penalty += development_losing_castle * weight / 2;
  }
  // A knight on its home square counts only while the rook beside it is also at home.
  if (holds(1, kKnight) && holds(0, kRook)) penalty += kKnightUndevelopedPenalty;
  if (holds(6, kKnight) && holds(7, kRook)) penalty += kKnightUndevelopedPenalty;
  tree->score_mg -= sign * penalty;
}

void EvaluateQueens(search_block* tree, int side) {
  const position_record& p = tree->position;
  const int sign = SideSign(side);
  const int enemy_king = p.king_squares[side ^ 1];
  int mg = 0, eg = 0;
  for (bitboard queens = p.side_bitboards[side][kQueen]; queens; queens &= queens - 1) {
    const int square = LowestSetBit(queens);
    mg += queen_piece_square[0][side][square];
    eg += queen_piece_square[1][side][square];
    // Closeness to the enemy king counts only when this side has the force to attack. The bonus
    // turns negative at a distance: a queen on d1 and a king on g8 are 3 files and 7 ranks apart,
    // which gives 8 - 10 = -2.
    if (tree->king_attack_on[side]) {
      tree->king_tropism[side] += queen_king_tropism[ChebyshevDistance(square, enemy_king)];
      const int closeness = 8 - (FileDistance(square, enemy_king) + RankDistance(square, enemy_king));
      mg += closeness;
      eg += closeness;
    }
  }
  tree->score_mg += sign * mg;
  tree->score_eg += sign * eg;
}

// Adds the king's endgame square value, then its middlegame safety. The safety part reads the
// tropism the enemy pieces have gathered and the shelter values of the pawn entry, so both must be
// complete before the call.
void EvaluateKings(search_block* tree, int ply, int side) {
  const position_record& p = tree->position;
  const int sign = SideSign(side), other = side ^ 1;
  const int king = p.king_squares[side];
  const bitboard pawns = tree->all_pawns;
  // The table follows the side of the board where pawns remain: no pawn on files e to h selects
  // the queenside table. Without pawns there is no square term.
  if (pawns) {
    if (!(pawns & king_half)) tree->score_eg += sign * king_square_qside[side][king];
    else if (!(pawns & queen_half)) tree->score_eg += sign * king_square_kside[side][king];
    else tree->score_eg += sign * king_square_normal[side][king];
  }
  if (!tree->king_attack_on[other]) return;
  int mg = 0;
  if (trojan_check_on && side == search_side && FileOf(king) >= 4 && !(pawns & file_masks[7]) &&
      p.piece_counts[other][kRook] && p.piece_counts[other][kQueen])
    mg -= king_trojan_threat;
  // Shelter groups in the entry: 0 f-h, 1 e, 2 d, 3 a-c.
  const pawn_tt_entry& entry = tree->pawn_entry_cache;
  auto shelter = [&](int group) { return static_cast<int>(entry.shelter[group][side]); };
  const int rights = tree->ply_states[ply].castle_rights[side];
  int value;
  if (rights <= 0) {
    const int file = FileOf(king);
    value = shelter(file <= 2 ? 3 : file == 3 ? 2 : file == 4 ? 1 : 0);
  } else {
    // A king that may still castle is rated by the smallest value among the e-file and the wings
    // it can castle to, but never below 3. With 7 on the e-file, 2 on the kingside, 5 on the
    // queenside and both rights, 2 is chosen and raised to 3.
    value = shelter(1);
    if (rights & 1) value = value < shelter(0) ? value : shelter(0);
    if (rights & 2) value = value < shelter(3) ? value : shelter(3);
    if (value < 3) value = 3;
  }
  // Both values index a table of 16 by 16. Only the upper end of the shelter is limited here, so
  // the pawn entry must hold no negative values.
  if (value > 15) value = 15;
  const int tropism = Clamp(tree->king_tropism[other], 0, 15);
  tree->king_tropism[other] = tropism;
  mg -= king_safety_table[value][tropism];
  tree->score_mg += sign * mg;
}

// Returns 0 for material with which the side cannot expect to win, else 1.
int WinChancesByMaterial(const search_block* tree, int side, int other) {
  const position_record& p = tree->position;
  const int8_t* own = p.piece_counts[side];
  const int8_t* theirs = p.piece_counts[other];
  if (!own[kPawn]) {
    // Two minor pieces against one are drawn, except two bishops against a knight. The next test
    // rules out two knights against a bare king, but not when that king still has a pawn.
    if (own[0] == 6 && theirs[0] == 3 && (own[kKnight] || !theirs[kKnight])) return 0;
    if (own[0] == 6 && !own[kBishop] && !theirs[0] && !theirs[kPawn]) return 0;
    return 1;
  }
  const int lone_rooks = own[0] == 5 && theirs[0] == 5;
  // A sum of 9 can also be three minor pieces, so the queens are checked by count; a sum of 5 can
  // only be a rook.
  const int lone_queens = own[0] == 9 && theirs[0] == 9 && own[kQueen] == 1 && theirs[kQueen] == 1;
  if (own[kPawn] == 1 && !theirs[kPawn] && (lone_rooks || lone_queens)) {
    const int pawn = LowestSetBit(p.side_bitboards[side][kPawn]);
    const int defender = p.king_squares[other], attacker = p.king_squares[side];
    // A lone pawn is held when the enemy king stands ahead of it on the same or a neighbouring
    // file. It also needs its own king within one file and not behind it.
    if (FileDistance(defender, pawn) <= 1 && RelativeRank(side, defender) > RelativeRank(side, pawn))
      return 0;
    if (FileDistance(attacker, pawn) > 1) return 0;
    if (RelativeRank(side, attacker) < RelativeRank(side, pawn)) return 0;
  }
  return 1;
}

// Expects pawns on the a- and h-files only and at most one minor piece, as WinChanceFlags ensures.
// A knight, pawns on both edges, or a bishop that controls the promotion corner keep the winning
// chance. Otherwise the outcome depends on whether the defending king reaches the corner in time.
int WinChancesRookPawn(const search_block* tree, int side, int other) {
  const position_record& p = tree->position;
  const bitboard pawns = p.side_bitboards[side][kPawn];
  const bitboard bishops = p.side_bitboards[side][kBishop];
  if (p.side_bitboards[side][kKnight]) return 1;
  if ((pawns & file_masks[0]) && (pawns & file_masks[7])) return 1;
  if (bishops && p.piece_counts[other][0]) return 1;
  if (bishops) {
    const int dark = (bishops & dark_squares) != 0;
    // a8 and h1 are light, h8 and a1 dark.
    const bool light_corner_pawn = (pawns & file_masks[side ? 0 : 7]) != 0;
    const bool dark_corner_pawn = (pawns & file_masks[side ? 7 : 0]) != 0;
    if ((!dark && light_corner_pawn) || (dark && dark_corner_pawn)) return 1;
  }
  if (pawns) {
    const int file = (pawns & file_masks[0]) ? 0 : 7;
    const int corner = side ? 56 + file : file;
    const int tempo = side_to_move == side ? 1 : 0;
    // The defender's distance drops by one when it moves first; below 2 it already holds the
    // corner.
    const int defender = ChebyshevDistance(p.king_squares[other], corner) - (tempo ? 0 : 1);
    if (defender < 2) return 0;
    const int attacker = ChebyshevDistance(p.king_squares[side], corner);
    const bitboard on_file = pawns & file_masks[file];
    const int lead = side ? HighestSetBit(on_file) : LowestSetBit(on_file);
    const int pawn_distance = RankDistance(lead, corner);
    // The defender must be in time against both the king and the pawn. White to move, pawn a4,
    // kings b3 and e7: defender 4, attacker 5, pawn distance 4, so 3 <= 4 and 3 <= 3 hold and the
    // result is 0.
    if (defender - 1 <= attacker - tempo && defender - 1 <= pawn_distance - tempo) return 0;
    return 1;
  }
  return WinChancesByMaterial(tree, side, other);
}

// Returns 1 when both distances are even, or when the squares are less than two ranks apart. A
// nonzero adjust grants one king step, which can change file and rank together. Kings on e4 and e7
// fail without it, and pass with it because 3 ranks become 2.
int OppositionTest(int adjust, int square_a, int square_b) {
  int files = FileDistance(square_a, square_b), ranks = RankDistance(square_a, square_b);
  if (ranks < 2) return 1;
  if (adjust) {
    if (ranks & 1) {
      ranks--;
      if (files & 1) files--;
    } else if (files & 1) {
      files--;
    }
  }
  return !(files & 1) && !(ranks & 1);
}

namespace {

int EvaluateUnbounded(search_block* tree, int ply, int wtm, int alpha, int beta) {
  const position_record& p = tree->position;
  const uint32_t generation = personality_generation.load(std::memory_order_relaxed);
  // The personality has changed since this thread last evaluated, so its cached mobility sets and
  // pawn entry are dropped before any term can use them.
  if (tree->mobility_generation != generation) {
    memset(tree->mobility_sets, 0xff, sizeof tree->mobility_sets);
    tree->pawn_entry_cache.key = 0;
    tree->mobility_generation = generation;
  }
  const int pieces[2] = {p.piece_counts[kBlack][0], p.piece_counts[kWhite][0]};
  // An attack needs a queen with at least a rook's worth beside it (14 passes, queen and minor
  // piece with 12 do not), or two rooks with two minor pieces. The queen and king terms below rely
  // on these flags.
  for (int side = 0; side < 2; side++)
    tree->king_attack_on[side] = (p.piece_counts[side][kQueen] && pieces[side] > 13) ||
                                 (p.piece_counts[side][kRook] >= 2 && pieces[side] > 15);
  tree->evaluations++;
  // Promotions can lift the sum above 62, which would give the endgame score a negative weight in
  // Taper.
  const int phase = pieces[kWhite] + pieces[kBlack] < 62 ? pieces[kWhite] + pieces[kBlack] : 62;
  tree->score_mg = tree->score_eg = 0;
  EvaluateMaterial(tree, wtm);
  const int can_win = WinChanceFlags(tree);
  tree->all_pawns = p.side_bitboards[kWhite][kPawn] | p.side_bitboards[kBlack][kPawn];
  const int draw = side_draw_score[kWhite];

  if (!tree->all_pawns) {
    // Without pawns, and with more than a minor piece on either side, only material and driving
    // the king to the edge count. A lead by a side that cannot win is quartered, and the function
    // returns before all later terms.
    if (pieces[kWhite] > 3 || pieces[kBlack] > 3) {
      if (p.material_evaluation > 0) EvaluateMatingEdge(tree, kWhite);
      else if (p.material_evaluation < 0) EvaluateMatingEdge(tree, kBlack);
      int eg = tree->score_eg;
      if (eg > draw && !(can_win & 1)) eg /= 4;
      if (eg < draw && !(can_win & 2)) eg /= 4;
      tree->score_eg = eg;
      return wtm ? eg : -eg;
    }
  } else {
    EvaluatePawnTerms(tree, wtm);
  }
  EvaluateDevelopment(tree, ply, kBlack);
  EvaluateDevelopment(tree, ply, kWhite);

  int lazy = Taper(tree->score_mg, tree->score_eg, phase);
  if (!wtm) lazy = -lazy;
  const int margin = kLazyEvalMargin + 4 * (p.major_count[kWhite] + p.major_count[kBlack] +
                                            p.minor_count[kWhite] + p.minor_count[kBlack]);
  // The costly piece and king terms are skipped when the score so far lies outside the window by
  // at least the margin. The margin grows with the pieces on the board, since they can move the
  // score further.
  if (lazy - margin < beta && lazy + margin > alpha) {
    tree->king_tropism[kBlack] = tree->king_tropism[kWhite] = 0;
    // The tropism sums start at zero and both sides' pieces add to them first, because each king
    // is then charged with the total of the other side.
    for (int side = kBlack; side <= kWhite; side++) {
      EvaluateKnights(tree, side);
      EvaluateBishops(tree, side);
      EvaluateRooks(tree, side);
      EvaluateQueens(tree, side);
    }
    EvaluateKings(tree, ply, kBlack);
    EvaluateKings(tree, ply, kWhite);
  }
  int score = Taper(tree->score_mg, tree->score_eg, phase);

  // Bishops of opposite colours draw many endings.
  const bitboard white_bishops = p.side_bitboards[kWhite][kBishop];
  const bitboard black_bishops = p.side_bitboards[kBlack][kBishop];
  if (pieces[kWhite] <= 8 && pieces[kBlack] <= 8 && p.piece_counts[kWhite][kBishop] == 1 &&
      p.piece_counts[kBlack][kBishop] == 1 &&
      ((white_bishops & dark_squares) != 0) != ((black_bishops & dark_squares) != 0)) {
    // With only the bishops left, the score is halved if both sides have fewer than 4 pawns or the
    // counts differ by less than 2. Five pawns against three keep three quarters, so 100 becomes
    // 75. With more pieces, only equal sums are scaled.
    if (pieces[kWhite] == 3 && pieces[kBlack] == 3) {
      const int white_pawns = p.piece_counts[kWhite][kPawn], black_pawns = p.piece_counts[kBlack][kPawn];
      const int difference = white_pawns > black_pawns ? white_pawns - black_pawns : black_pawns - white_pawns;
      if ((white_pawns < 4 && black_pawns < 4) || difference < 2) score /= 2;
      else score = score * 3 / 4;
    } else if (pieces[kWhite] == pieces[kBlack]) {
      score = score * 3 / 4;
    }
  }

  // The score is still White's view: flag 1 keeps it from falling below the draw score, flag 2
  // from rising above it, and 3 leaves it alone.
  switch (can_win) {
    case 0: score = draw; break;
    case 1: score = score > draw ? score : draw; break;
    case 2: score = score < draw ? score : draw; break;
  }

  // Near the fifty-move limit the score drifts to the draw score; it never changes sign.
  const int fifty = tree->ply_states[ply].fifty_move_count;
  // At a count of 90 a score of 100 shrinks to 100 * 11 / 20 = 55 before the draw score is added;
  // from 101 on only the draw score remains.
  if (fifty > 80) score = score * (fifty < 101 ? 101 - fifty : 0) / 20 + draw;

  const int skill = skill_level;
  if (skill < 100) {
    // The high half of the product scales the random number to the range without a division by it.
    // At skill 60 the factor is 4000, so the noise is 0 to 39 and 60 percent of the score remains.
    const uint64_t product = static_cast<uint64_t>(Random32()) * static_cast<uint64_t>(10000 - 100 * skill);
    const int noise = static_cast<int>((product >> 32) / 100);
    score = score * skill / 100 + noise;
  }
  return wtm ? score : -score;
}

}  // namespace

// Personality values far from their defaults can add up beyond the score range, where the
// search's windows and mate scores begin: the static value always stays inside it.
int EvaluatePosition(search_block* tree, int ply, int wtm, int alpha, int beta) {
  return Clamp(EvaluateUnbounded(tree, ply, wtm, alpha, beta), -kEvaluationLimit,
               kEvaluationLimit);
}
