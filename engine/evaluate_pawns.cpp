// Pawn terms: the structure scored once per pawn structure into the pawn hash entry, the passed
// pawns scored with the pieces of the moment, and pawn races when a side has no pieces.
#include "engine/evaluate_internal.h"

namespace {

// By side and absolute rank (Black's row first).
const int32_t kCandidateMg[2][8] = {{0, 0, 36, 16, 8, 4, 4, 0}, {0, 4, 4, 8, 16, 36, 0, 0}};
const int32_t kCandidateEg[2][8] = {{0, 0, 48, 32, 16, 9, 9, 0}, {0, 9, 9, 16, 32, 48, 0, 0}};
// Shelter addend by the rank of the enemy's most advanced pawn on a file, by the king's side.
const int32_t kPawnStorm[2][8] = {{0, 0, 0, 1, 2, 3, 0, 0}, {0, 0, 3, 2, 1, 0, 0, 0}};
// By relative rank.
const int32_t kConnectedFactor[8] = {0, 0, 0, 2, 6, 12, 20, 0};
const int32_t kKingDistanceFactor[8] = {0, 0, 0, 2, 6, 15, 24, 0};

// Files of the four king groups of the shelter bytes: f-h, e, d, a-c.
const int kShelterFiles[4][3] = {{5, 6, 7}, {3, 4, 5}, {2, 3, 4}, {0, 1, 2}};

// Pawns of the side that attack a square.
inline int PawnsAttacking(bitboard pawns, int side, int square) {
  return CountSetBits(pawn_attacks[side ^ 1][square] & pawns);
}

// The side's most advanced pawn among a set.
inline int MostAdvanced(int side, bitboard pawns) {
  return side ? HighestSetBit(pawns) : LowestSetBit(pawns);
}

}  // namespace

void EvaluatePawnStructure(search_block* tree, int side) {
  const position_record& p = tree->position;
  pawn_tt_entry& entry = tree->pawn_entry_cache;
  const int other = side ^ 1;
  const bitboard own = p.side_bitboards[side][kPawn], enemy = p.side_bitboards[other][kPawn];
  const bitboard all = own | enemy;
  entry.pawn_files[side] = 0;
  entry.passed_files[side] = 0;

  // Squares the side's pawns can reach without being won: each pawn walks forward while the
  // next square is free and not attacked by more enemy pawns than own pawns.
  bitboard safe = 0;
  for (bitboard b = own; b; b &= b - 1) {
    int square = LowestSetBit(b);
    entry.pawn_files[side] |= static_cast<uint8_t>(1 << FileOf(square));
    while (RelativeRank(side, square) != 6) {
      safe |= set_mask[square];
      const int next = SquareAhead(side, square);
      if (all & set_mask[next]) break;
      if (PawnsAttacking(enemy, other, next) > PawnsAttacking(own, side, next)) break;
      square = next;
    }
  }

  int mg = 0, eg = 0;
  for (bitboard b = own; b; b &= b - 1) {
    const int square = LowestSetBit(b), file = FileOf(square);
    const bitboard file_mask = file_masks[file];
    const bool enemy_on_file = (enemy & file_mask) != 0;
    mg += pawn_piece_square[0][side][square];
    eg += pawn_piece_square[1][side][square];

    const bool isolated = !(own & adjacent_files_mask[square]);
    if (isolated) {
      mg -= pawn_isolated[0];
      eg -= pawn_isolated[1];
      if (!enemy_on_file) {
        mg -= pawn_isolated[0] / 2;
        eg -= pawn_isolated[1] / 2;
      }
    } else {
      // Not weak when it can advance to a square its own pawns hold; else weak when no own
      // pawn can come to defend it.
      bool weak = true;
      const bitboard ahead = (side ? ray_n[square] : ray_s[square]) & safe;
      for (bitboard a = ahead; a; a &= a - 1) {
        const int target = LowestSetBit(a);
        const int defenders = PawnsAttacking(own, side, target);
        if (defenders >= 1 && PawnsAttacking(enemy, other, target) <= defenders) {
          weak = false;
          break;
        }
      }
      if (weak && (safe & pawn_attacks[other][square])) weak = false;
      if (weak) {
        mg -= pawn_weak[0];
        eg -= pawn_weak[1];
        if (!enemy_on_file) mg -= pawn_weak[0] / 2;
      }
      if (CountSetBits(own & file_mask) > 1) {
        mg -= pawn_doubled[0];
        eg -= pawn_doubled[1];
      }
      if (own & rank_neighbours[square]) {
        mg += pawn_duo[0];
        eg += pawn_duo[1];
      }
    }

    if (!(passed_pawn_mask[side][square] & enemy)) {
      entry.passed_files[side] |= static_cast<uint8_t>(1 << file);
    } else if (!enemy_on_file && !isolated && !(pawn_attacks[side][square] & enemy)) {
      // Candidate: the pawn walks up to the first square an enemy pawn attacks; if its own
      // pawns cover that square as well and nothing stops it beyond, it will become passed.
      int at = square, defenders = 0, attackers = 0;
      bool walked = false;
      while (RelativeRank(side, at) != 6) {
        const int next = SquareAhead(side, at);
        if (all & set_mask[next]) break;
        at = next;
        walked = true;
        defenders = CountSetBits(safe & pawn_attacks[other][at]);
        attackers = PawnsAttacking(enemy, other, at);
        if (attackers) break;
      }
      if (walked && attackers <= defenders &&
          !(passed_pawn_mask[side][SquareAhead(side, at)] & enemy)) {
        mg += kCandidateMg[side][RankOf(square)];
        eg += kCandidateEg[side][RankOf(square)];
      }
    }

    // Hidden passed pawn: blocked on the sixth rank, with a pawn beside-behind that can break
    // through where no enemy pawn guards the next two files.
    if (RelativeRank(side, square) == 5 && (enemy & set_mask[SquareAhead(side, square)])) {
      const int behind = side ? square - 8 : square + 8;
      const bool right = file < 7 && (own & set_mask[behind + 1]) &&
                         !(enemy & hidden_passer_right[side][file]);
      const bool left = !right && file > 0 && (own & set_mask[behind - 1]) &&
                        !(enemy & hidden_passer_left[side][file]);
      if (right || left) {
        mg += hidden_passed_pawn[0];
        eg += hidden_passed_pawn[1];
      }
    }
  }

  // Shelter of a king in each group: open and half-open files, enemy pawns storming, own pawns
  // that left the second or third rank.
  const bitboard second_rank = rank_masks[side ? 1 : 6], third_rank = rank_masks[side ? 2 : 5];
  for (int group = 0; group < 4; group++) {
    int sum = 0;
    for (int file : kShelterFiles[group]) {
      const bitboard file_mask = file_masks[file];
      if (!(all & file_mask)) {
        sum += king_safe_open_file[file];
        continue;
      }
      if (!(enemy & file_mask)) sum += king_safe_half_open_file[file] / 2;
      else sum += kPawnStorm[side][RankOf(MostAdvanced(other, enemy & file_mask))];
      if (!(own & file_mask)) {
        sum += king_safe_half_open_file[file];
      } else if (!(own & file_mask & second_rank)) {
        sum += 1;
        if (!(own & file_mask & third_rank)) sum += 1;
      }
    }
    entry.shelter[group][side] = static_cast<uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
  }

  entry.score_mg += SideSign(side) * mg;
  entry.score_eg += SideSign(side) * eg;
}

void EvaluatePassedPawns(search_block* tree, int side) {
  const position_record& p = tree->position;
  const pawn_tt_entry& entry = tree->pawn_entry_cache;
  const int other = side ^ 1, sign = SideSign(side);
  const bitboard own = p.side_bitboards[side][kPawn];
  const bitboard occupied = Occupied(p);
  const int own_king = p.king_squares[side], enemy_king = p.king_squares[other];
  int mg = 0, eg = 0;
  for (int files = entry.passed_files[side]; files; files &= files - 1) {
    const int file = __builtin_ctz(files);
    const int pawn = MostAdvanced(side, own & file_masks[file]);
    if (pawn == 64) continue;
    const int rank = RankOf(pawn), relative = RelativeRank(side, pawn);
    const int front = SquareAhead(side, pawn);
    mg += passed_pawn_value[0][side][rank];
    eg += passed_pawn_value[1][side][rank];
    if (own & adjacent_file_neighbours[pawn]) {
      mg += passed_pawn_connected[0] * kConnectedFactor[relative];
      eg += passed_pawn_connected[1] * kConnectedFactor[relative];
    }
    if (p.rooks_queens) {
      const bitboard behind = (side ? ray_s[pawn] : ray_n[pawn]) & occupied;
      if (behind) {
        const int piece = p.board[side ? HighestSetBit(behind) : LowestSetBit(behind)];
        if (piece == sign * kRook) {
          mg += rook_behind_passed_pawn[0];
          eg += rook_behind_passed_pawn[1];
        } else if (piece == -sign * kRook) {
          mg -= rook_behind_passed_pawn[0];
          eg -= rook_behind_passed_pawn[1];
        }
      }
    }
    const int blocker = p.board[front] * sign;
    if (blocker < 0) {
      mg -= passed_pawn_blockaded[0][side][rank];
      eg -= passed_pawn_blockaded[1][side][rank];
    } else if (blocker > 0) {
      mg -= passed_pawn_blockaded[0][side][rank] / 2;
      eg -= passed_pawn_blockaded[1][side][rank] / 2;
    }
    eg -= kKingDistanceFactor[relative] *
          (ChebyshevDistance(own_king, front) - ChebyshevDistance(enemy_king, front));
  }
  if (entry.pawn_files[other] &&
      outside_passer_table[entry.passed_files[side]][entry.pawn_files[other]]) {
    mg += outside_passed_pawn[0];
    eg += outside_passed_pawn[1];
  }
  tree->score_mg += sign * mg;
  tree->score_eg += sign * eg;
}

void EvaluatePawnRaces(search_block* tree, int wtm) {
  const position_record& p = tree->position;
  const pawn_tt_entry& entry = tree->pawn_entry_cache;
  const int pieces[2] = {p.piece_counts[kBlack][0], p.piece_counts[kWhite][0]};

  // King and pawns against the bare king: a king in front of its pawn wins the race.
  if (!pieces[kWhite] && !pieces[kBlack]) {
    for (int side = kWhite; side >= kBlack; side--) {
      const int other = side ^ 1;
      const bitboard own = p.side_bitboards[side][kPawn];
      if (!own || p.side_bitboards[other][kPawn]) continue;
      const int king = p.king_squares[side], enemy_king = p.king_squares[other];
      for (bitboard b = own; b; b &= b - 1) {
        const int pawn = LowestSetBit(b), file = FileOf(pawn);
        const int lead = RelativeRank(side, king) - RelativeRank(side, pawn);
        if (lead <= 0) continue;
        if (file == 0 || file == 7) {
          if (FileOf(king) != (file == 0 ? 1 : 6)) continue;
          const int corner = side ? 56 + file : file;
          if (ChebyshevDistance(king, corner) < ChebyshevDistance(enemy_king, corner)) {
            tree->score_eg += SideSign(side) * pawn_can_promote;
            return;
          }
          continue;
        }
        if (ChebyshevDistance(king, pawn) >= ChebyshevDistance(enemy_king, pawn)) continue;
        if (lead > 1 || RelativeRank(side, king) == 5 ||
            (lead == 1 && OppositionTest(wtm == side, king, enemy_king))) {
          tree->score_eg += SideSign(side) * pawn_can_promote;
          return;
        }
      }
    }
  }

  // Passed pawns the enemy king cannot catch: the fewer moves to promotion, the better.
  int moves_needed[2] = {8, 8};
  int tempo[2] = {0, 0};  // tempo[s]: the square test of the other side's last pawn depends on
                          // who is to move
  for (int side = kWhite; side >= kBlack; side--) {
    const int other = side ^ 1;
    if (pieces[other]) continue;
    const bitboard own = p.side_bitboards[side][kPawn];
    const int king = p.king_squares[side], enemy_king = p.king_squares[other];
    int last = -1;
    for (int files = entry.passed_files[side]; files; files &= files - 1) {
      const int file = __builtin_ctz(files);
      const int pawn = MostAdvanced(side, own & file_masks[file]);
      if (pawn == 64) continue;
      last = pawn;
      if (pawn_race_square[side][wtm][pawn] & set_mask[enemy_king]) continue;
      int moves = 7 - RelativeRank(side, pawn);
      if (FileOf(king) == file && RelativeRank(side, king) > RelativeRank(side, pawn))
        moves = (file == 0 || file == 7) ? 100 : moves + 1;
      if (RelativeRank(side, pawn) == 1) moves--;
      if (moves < moves_needed[side]) moves_needed[side] = moves;
    }
    if (last >= 0)
      tempo[other] = ((pawn_race_square[side][wtm][last] & set_mask[enemy_king]) != 0) !=
                     ((pawn_race_square[side][wtm ^ 1][last] & set_mask[enemy_king]) != 0);
  }
  const int white = moves_needed[kWhite], black = moves_needed[kBlack];
  if (white == 8 && black == 8) return;
  if (tempo[kWhite] && tempo[kBlack]) return;
  if (black == 8) {
    tree->score_eg += pawn_can_promote + 50 - 10 * white;
  } else if (white == 8) {
    tree->score_eg -= pawn_can_promote + 50 - 10 * black;
  } else if (white < black && tempo[kWhite] && !tempo[kBlack]) {
    tree->score_eg += pawn_can_promote + 50 - 10 * white;
  } else if (black < white && tempo[kBlack] && !tempo[kWhite]) {
    tree->score_eg -= pawn_can_promote + 50 - 10 * black;
  }
}
