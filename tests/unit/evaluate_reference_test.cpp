// A reference for the pawn, passed-pawn, piece, queen and king terms, written square by square
// from the rules without the engine's masks, attack tables or caches, and compared with the
// engine's terms over random positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/engine.h"
#include "tests/support/engine_setup.h"

namespace {

// Squares are numbered rank * 8 + file from 0, with positive values for the men of side 1 and
// negative for side 0. At answers 0 for a file or rank off the board, so the terms below can probe
// neighbours of edge files and ranks without testing the bounds first.
struct Board {
  int8_t sq[64];
  int At(int f, int r) const { return f < 0 || f > 7 || r < 0 || r > 7 ? 0 : sq[r * 8 + f]; }
};

// Multiplying a square's value by Sign(s) turns it into side s's view: positive for its own man,
// negative for an enemy man, 0 for an empty square.
int Sign(int side) { return side ? 1 : -1; }
int Dir(int side) { return side ? 1 : -1; }
// Rank counted from the side's own back rank, so one test serves both colours: rank index 6 gives
// 6 for side 1 but 1, the pawns' starting rank, for side 0.
int Rel(int side, int rank) { return side ? rank : 7 - rank; }
int Cheb(int a, int b) { return std::max(abs(a % 8 - b % 8), abs(a / 8 - b / 8)); }
// Kind must be nonzero: At answers 0 off the board, so kind 0 would match there as well as on
// empty squares.
bool Is(const Board& b, int side, int kind, int f, int r) { return b.At(f, r) == Sign(side) * kind; }
bool FileHas(const Board& b, int side, int kind, int f) {
  for (int r = 0; r < 8; r++)
    if (Is(b, side, kind, f, r)) return true;
  return false;
}
// Pawns of side that attack (f, r).
int PawnAttackers(const Board& b, int side, int f, int r) {
  return Is(b, side, kPawn, f - 1, r - Dir(side)) + Is(b, side, kPawn, f + 1, r - Dir(side));
}
// Distance to the nearest board edge, 0 on the rim and 3 on the four centre squares. Square 27 is
// file 3, rank 3, and gives min(3, 4, 3, 4) = 3.
int Ring(int sq) { return std::min({sq % 8, 7 - sq % 8, sq / 8, 7 - sq / 8}); }
int FilePairOf(int sq) { return std::min(sq % 8, 7 - sq % 8); }

// The scores are from the side's own view, unsigned by colour; callers subtract Black's from
// White's. In pawn_files and passed_files, bit f stands for file f.
struct PawnResult {
  int mg, eg;
  int shelter[4];  // king groups f-h, e, d, a-c
  int pawn_files, passed_files;
};

PawnResult PawnStructure(const Board& b, int s) {
  // Both candidate tables are indexed by the absolute rank, with the black row mirrored. A white
  // pawn on rank index 4 and a black one on rank index 3 both earn 16 in the middlegame.
  static const int candidate_mg[2][8] = {{0, 0, 36, 16, 8, 4, 4, 0}, {0, 4, 4, 8, 16, 36, 0, 0}};
  static const int candidate_eg[2][8] = {{0, 0, 48, 32, 16, 9, 9, 0}, {0, 9, 9, 16, 32, 48, 0, 0}};
  static const int storm[2][8] = {{0, 0, 0, 1, 2, 3, 0, 0}, {0, 0, 3, 2, 1, 0, 0, 0}};
  static const int groups[4][3] = {{5, 6, 7}, {3, 4, 5}, {2, 3, 4}, {0, 1, 2}};
  const int o = s ^ 1, dir = Dir(s);
  PawnResult res = {};
  bool safe[8][8] = {};
  auto is_safe = [&](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8 && safe[f][r]; };
  // The first pass marks the squares each pawn can hold, beginning with its own and going on until
  // a pawn of either colour stands in front or the next square has more enemy than own pawn
  // attackers. It must finish for the whole side before the second pass, which asks about
  // neighbouring files. The walk ends only at relative rank 6, so pawns must never stand on the
  // last rank.
  for (int q = 0; q < 64; q++) {
    if (b.sq[q] != Sign(s) * kPawn) continue;
    res.pawn_files |= 1 << (q % 8);
    const int f = q % 8;
    for (int r = q / 8; Rel(s, r) != 6; r += dir) {
      safe[f][r] = true;
      if (abs(b.At(f, r + dir)) == kPawn) break;
      if (PawnAttackers(b, o, f, r + dir) > PawnAttackers(b, s, f, r + dir)) break;
    }
  }
  for (int q = 0; q < 64; q++) {
    if (b.sq[q] != Sign(s) * kPawn) continue;
    const int f = q % 8, r = q / 8;
    res.mg += pawn_piece_square[0][s][q];
    res.eg += pawn_piece_square[1][s][q];
    const bool isolated = !FileHas(b, s, kPawn, f - 1) && !FileHas(b, s, kPawn, f + 1);
    const bool enemy_on_file = FileHas(b, o, kPawn, f);
    // Isolated pawns skip the weak, doubled and duo tests altogether. On a file without enemy
    // pawns the penalty grows by half, with the halves truncated separately for each phase.
    if (isolated) {
      res.mg -= pawn_isolated[0];
      res.eg -= pawn_isolated[1];
      if (!enemy_on_file) {
        res.mg -= pawn_isolated[0] / 2;
        res.eg -= pawn_isolated[1] / 2;
      }
    } else {
      bool weak = true;
      // A pawn is not weak if some square ahead on its file is safe, has at least one own pawn
      // attacker and no more enemy than own attackers: it can advance to a defended square.
      for (int rr = r + dir; rr >= 0 && rr < 8 && weak; rr += dir) {
        const int own = PawnAttackers(b, s, f, rr);
        if (is_safe(f, rr) && own >= 1 && PawnAttackers(b, o, f, rr) <= own) weak = false;
      }
      // A safe square diagonally behind the pawn is one where a neighbour stands or can arrive to
      // defend it, so that clears the pawn as well.
      if (is_safe(f - 1, r - dir) || is_safe(f + 1, r - dir)) weak = false;
      if (weak) {
        // Only the middlegame penalty grows by half when the file has no enemy pawn; the endgame
        // penalty is the same either way.
        res.mg -= pawn_weak[0] + (enemy_on_file ? 0 : pawn_weak[0] / 2);
        res.eg -= pawn_weak[1];
      }
      int on_file = 0;
      for (int rr = 0; rr < 8; rr++) on_file += Is(b, s, kPawn, f, rr);
      // The penalty is charged for each pawn on the file, so two doubled pawns cost it twice. The
      // duo bonus below is likewise earned by both partners.
      if (on_file > 1) {
        res.mg -= pawn_doubled[0];
        res.eg -= pawn_doubled[1];
      }
      if (Is(b, s, kPawn, f - 1, r) || Is(b, s, kPawn, f + 1, r)) {
        res.mg += pawn_duo[0];
        res.eg += pawn_duo[1];
      }
    }
    // Enemy pawns strictly ahead of rank r on the files f-1..f+1.
    auto enemy_ahead = [&](int from_rank) {
      for (int ff = f - 1; ff <= f + 1; ff++)
        for (int rr = from_rank + dir; rr >= 0 && rr < 8; rr += dir)
          if (Is(b, o, kPawn, ff, rr)) return true;
      return false;
    };
    // Own pawns ahead do not matter here, so the rear pawn of a doubled pair can set the same bit
    // as the front one. PassedPawns later scores just the foremost pawn of the file.
    if (!enemy_ahead(r)) {
      res.passed_files |= 1 << f;
    } else if (!enemy_on_file && !isolated &&
               !Is(b, o, kPawn, f - 1, r + dir) && !Is(b, o, kPawn, f + 1, r + dir)) {
      int at = r, own = 0, enemy = 0;
      bool walked = false;
      // Walk the pawn forward over squares free of pawns to the first one that enemy pawns attack.
      // For that square, own counts the neighbouring files where a supporting pawn can safely
      // stand one rank behind, and enemy counts the attackers; both keep the values of the last
      // step for the test after the loop.
      while (Rel(s, at) != 6 && abs(b.At(f, at + dir)) != kPawn) {
        at += dir;
        walked = true;
        own = is_safe(f - 1, at - dir) + is_safe(f + 1, at - dir);
        enemy = PawnAttackers(b, o, f, at);
        if (enemy) break;
      }
      // Enemy pawns attacking the square reached stand on the rank at + dir, and they are the ones
      // to be exchanged. The search for remaining stoppers therefore starts strictly beyond that
      // rank. Without a single step taken, own and enemy mean nothing, hence the walked test.
      if (walked && enemy <= own && !enemy_ahead(at + dir)) {
        res.mg += candidate_mg[s][r];
        res.eg += candidate_eg[s][r];
      }
    }
    // A pawn on its sixth rank, held by an enemy pawn directly in front, can be freed by a
    // neighbour's advance. With white pawns on a6 and b5 against a black pawn on a7, the step is
    // 1, and the bonus needs b6, b7, c6 and c7 free of black pawns. It is given once even if both
    // sides qualify.
    if (Rel(s, r) == 5 && Is(b, o, kPawn, f, r + dir)) {
      auto breaks_through = [&](int step) {
        if (f + step < 0 || f + step > 7 || !Is(b, s, kPawn, f + step, r - dir)) return false;
        for (int k = 1; k <= 2; k++)
          if (Is(b, o, kPawn, f + step * k, r) || Is(b, o, kPawn, f + step * k, r + dir)) return false;
        return true;
      };
      if (breaks_through(1) || breaks_through(-1)) {
        res.mg += hidden_passed_pawn[0];
        res.eg += hidden_passed_pawn[1];
      }
    }
  }
  const int second = s ? 1 : 6, third = s ? 2 : 5;
  // Each group sums a defect count over its three files, higher meaning a more exposed king. The
  // groups overlap, so a file such as d or e adds to several sums.
  for (int g = 0; g < 4; g++) {
    int sum = 0;
    for (int f : groups[g]) {
      const bool own = FileHas(b, s, kPawn, f), enemy = FileHas(b, o, kPawn, f);
      if (!own && !enemy) {
        sum += king_safe_open_file[f];
        continue;
      }
      if (!enemy) {
        // With no enemy pawn on the file, half the half-open value is charged for that alone; a
        // missing own pawn cannot add to it, since the fully open file was handled above.
        sum += king_safe_half_open_file[f] / 2;
      } else {
        // The enemy pawn nearest to s's back rank decides the storm value. For White, a black pawn
        // on rank index 2 costs 3 and one on rank index 4 costs 1.
        int lead = -1;
        for (int r = 0; r < 8; r++)
          if (Is(b, o, kPawn, f, r) && (lead < 0 || (o ? r > lead : r < lead))) lead = r;
        sum += storm[s][lead];
      }
      // A missing own pawn costs the file's half-open value. Otherwise a pawn still on the second
      // rank costs nothing, one on the third costs 1, and a file whose pawns are all further up
      // costs 2.
      if (!own) sum += king_safe_half_open_file[f];
      else if (!Is(b, s, kPawn, f, second)) sum += Is(b, s, kPawn, f, third) ? 1 : 2;
    }
    res.shelter[g] = sum;
  }
  return res;
}

// Except in Evaluate's running totals, mg and eg are added with White positive and Black negative.
// Tropism carries no such sign: it is kept per attacking side.
struct Terms {
  int mg, eg, tropism;
};

void PassedPawns(const Board& b, const int kings[2], int s, int passed_files, int enemy_files,
                 Terms* t) {
  static const int connected_factor[8] = {0, 0, 0, 2, 6, 12, 20, 0};
  static const int distance_factor[8] = {0, 0, 0, 2, 6, 15, 24, 0};
  const int o = s ^ 1, dir = Dir(s);
  bool majors = false;
  // Rooks and queens of either colour switch on the rook-behind test, though only a rook can earn
  // or lose anything in it.
  for (int sq = 0; sq < 64; sq++) majors |= abs(b.sq[sq]) == kRook || abs(b.sq[sq]) == kQueen;
  int mg = 0, eg = 0;
  for (int f = 0; f < 8; f++) {
    if (!(passed_files >> f & 1)) continue;
    // Only the most advanced pawn of the file is scored. Each bit in passed_files must have a pawn
    // of s on that file, otherwise r stays -1 and the lookups below have no valid rank.
    int r = -1;
    for (int rr = 0; rr < 8; rr++)
      if (Is(b, s, kPawn, f, rr) && (r < 0 || (s ? rr > r : rr < r))) r = rr;
    const int rel = Rel(s, r), front = (r + dir) * 8 + f;
    mg += passed_pawn_value[0][s][r];
    eg += passed_pawn_value[1][s][r];
    bool connected = false;
    // Connected means an own pawn on a neighbouring file, level with the passer or one rank away
    // in either direction. The factors are 0 below relative rank 3, so there it changes nothing.
    for (int dr = -1; dr <= 1; dr++) connected |= Is(b, s, kPawn, f - 1, r + dr) || Is(b, s, kPawn, f + 1, r + dr);
    if (connected) {
      mg += passed_pawn_connected[0] * connected_factor[rel];
      eg += passed_pawn_connected[1] * connected_factor[rel];
    }
    if (majors) {
      // Look backwards along the file for the first man. If the search runs off the board, At
      // yields 0 and neither rook test matches. An own rook there earns the bonus, an enemy rook
      // costs the same amount.
      int rr = r - dir;
      while (rr >= 0 && rr < 8 && !b.At(f, rr)) rr -= dir;
      const int behind = b.At(f, rr);
      if (behind == Sign(s) * kRook) mg += rook_behind_passed_pawn[0], eg += rook_behind_passed_pawn[1];
      if (behind == -Sign(s) * kRook) mg -= rook_behind_passed_pawn[0], eg -= rook_behind_passed_pawn[1];
    }
    // An enemy man directly in front costs the full blockade value and an own man half of it. The
    // front square is on the board because a pawn stands no further than relative rank 6.
    const int blocker = b.sq[front] * Sign(s);
    if (blocker) {
      mg -= passed_pawn_blockaded[0][s][r] / (blocker < 0 ? 1 : 2);
      eg -= passed_pawn_blockaded[1][s][r] / (blocker < 0 ? 1 : 2);
    }
    // Being nearer than the enemy king to the square in front is worth points in the endgame only.
    // At relative rank 5 with own distance 2 and enemy distance 4, the term is -15 * (2 - 4) =
    // +30.
    eg -= distance_factor[rel] * (Cheb(kings[s], front) - Cheb(kings[o], front));
  }
  // The scans for the lowest and highest enemy file would not end on an empty mask, so this guard
  // is required. With enemy pawns on files 2 to 4, a passer is outside on file 0 or on files 6 and
  // 7. The bonus is given once, however many passers qualify.
  if (enemy_files) {
    int low = 0, high = 7;
    while (!(enemy_files >> low & 1)) low++;
    while (!(enemy_files >> high & 1)) high--;
    bool outside = false;
    for (int f = 0; f < 8; f++) outside |= (passed_files >> f & 1) && (f <= low - 2 || f >= high + 2);
    if (outside) mg += outside_passed_pawn[0], eg += outside_passed_pawn[1];
  }
  t->mg += Sign(s) * mg;
  t->eg += Sign(s) * eg;
}

// Calls visit for every square a slider on sq reaches along the four steps; a line ends at the
// first man that is not in the list of men it sees through (0-ended), the man's square reached.
template <typename Visit>
void Slide(const Board& b, int sq, const int (*steps)[2], const int* through, Visit visit) {
  for (int d = 0; d < 4; d++)
    for (int f = sq % 8 + steps[d][0], r = sq / 8 + steps[d][1]; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += steps[d][0], r += steps[d][1]) {
      visit(r * 8 + f);
      const int man = b.At(f, r);
      bool seen_through = false;
      for (const int* t = through; *t; t++) seen_through |= man == *t;
      if (man && !seen_through) break;
    }
}
const int kDiagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
const int kLines[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Bonus of the outpost rule for a minor of s on sq with table value v.
int Outpost(const Board& b, int s, int sq, int v) {
  if (v <= 0) return 0;
  const int o = s ^ 1, f = sq % 8, r = sq / 8;
  for (int ff = f - 1; ff <= f + 1; ff += 2)
    for (int rr = 0; rr < 8; rr++)
      if ((o ? rr < r : rr > r) && Is(b, o, kPawn, ff, rr)) return 0;
  int bonus = v;
  if (PawnAttackers(b, s, f, r)) {
    bonus += v / 2;
    bool challenger = false;
    for (int t = 0; t < 64; t++)
      challenger |= b.sq[t] == Sign(o) * kKnight ||
                    (b.sq[t] == Sign(o) * kBishop && (t % 8 + t / 8) % 2 == (f + r) % 2);
    if (!challenger) bonus += v;
  }
  return bonus;
}

// Side s's board with colours reversed: a square of the side's own table.
int Own(const Board& b, int s, int sq) { return b.sq[s ? sq : sq ^ 56] * Sign(s); }

void Knights(const Board& b, const int kings[2], int s, Terms* t) {
  static const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  int mg = 0, eg = 0;
  for (int sq = 0; sq < 64; sq++) {
    if (b.sq[sq] != Sign(s) * kKnight) continue;
    mg += knight_piece_square[0][s][sq];
    eg += knight_piece_square[1][s][sq];
    // Mobility starts at -16 and each target not held by an own man adds a weight by its distance
    // from the edge. Squares guarded by enemy pawns still count. The sum goes into both phases,
    // along with the outpost bonus.
    int m = -16;
    for (const auto& j : jumps) {
      const int f = sq % 8 + j[0], r = sq / 8 + j[1];
      if (f < 0 || f > 7 || r < 0 || r > 7 || b.At(f, r) * Sign(s) > 0) continue;
      m += knight_mobility[Ring(r * 8 + f)];
    }
    const int v = Outpost(b, s, sq, knight_outpost[s][sq]) + m;
    mg += v;
    eg += v;
    t->tropism += knight_king_tropism[Cheb(sq, kings[s ^ 1])];
  }
  t->mg += Sign(s) * mg;
  t->eg += Sign(s) * eg;
}

void Bishops(const Board& b, const int kings[2], int s, Terms* t) {
  // White's bishop outposts; -1 on a7 and h7, the trap squares.
  static const int outpost[64] = {
      0, 0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0,  0, 1, 2, 2, 2, 2, 1, 0,
      0, 3, 5, 5, 5, 5, 3, 0,  0, 1, 3, 3, 3, 3, 1, 0,  0, 0, 1, 1, 1, 1, 0, 0,
      -1, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0};
  int count = 0;
  for (int sq = 0; sq < 64; sq++) count += b.sq[sq] == Sign(s) * kBishop;
  // The number of bishops picks the weight table for each of them, so it has to be known before
  // the scoring loop starts.
  const int32_t* weights = count >= 2 ? bishop_pair_mobility : bishop_mobility;
  bool queen_wing = false, king_wing = false;
  // Pawns of either colour count: the wing bonus needs at least one on files a to c and one on
  // files f to h.
  for (int sq = 0; sq < 64; sq++)
    if (abs(b.sq[sq]) == kPawn) {
      queen_wing |= sq % 8 <= 2;
      king_wing |= sq % 8 >= 5;
    }
  int mg = 0, eg = 0;
  for (int sq = 0; sq < 64; sq++) {
    if (b.sq[sq] != Sign(s) * kBishop) continue;
    mg += bishop_piece_square[0][s][sq];
    eg += bishop_piece_square[1][s][sq];
    const int own_square = s ? sq : sq ^ 56;
    const int v = outpost[own_square];
    int extra = Outpost(b, s, sq, v);
    // The two -1 entries are own squares 48 and 55. A bishop there is trapped if an enemy pawn
    // stands on own square 41 or 46 respectively, that is b6 or g6 as White sees it. Outpost has
    // already returned 0 for the negative value.
    if (v < 0 && Own(b, s, own_square % 8 == 0 ? 41 : 46) == -kPawn) extra -= bishop_trapped;
    // The bishop's own square is counted as a target, as it is for rooks but not for knights.
    int m = -10 + weights[Ring(sq)];
    const int none[1] = {0};
    Slide(b, sq, kDiagonals, none, [&](int target) {
      if (b.sq[target] * Sign(s) <= 0) m += weights[Ring(target)];
    });
    extra += m;
    if (queen_wing && king_wing) {
      mg += bishop_wing_pawns[0];
      eg += bishop_wing_pawns[1];
    }
    mg += extra;
    eg += extra;
    bool near = false;
    const int queens[2] = {Sign(s) * kQueen, 0};
    // For king pressure the lines pass through own queens. If any reached square touches the enemy
    // king, the bishop counts as if at distance 1 however far away it stands; otherwise its real
    // distance is used.
    Slide(b, sq, kDiagonals, queens, [&](int target) { near |= Cheb(target, kings[s ^ 1]) == 1; });
    t->tropism += bishop_king_tropism[near ? 1 : Cheb(sq, kings[s ^ 1])];
  }
  t->mg += Sign(s) * mg;
  t->eg += Sign(s) * eg;
}

void Rooks(const Board& b, const int kings[2], int s, Terms* t) {
  static const int mobility_mg[48] = {-27, -23, -21, -19, -15, -10, -9, -8, -7, -6, -5, -4,
                                      -3,  -2,  -1,  0,   1,   2,   3,  4,  5,  6,  7,  8,
                                      9,   10,  11,  12,  13,  14,  15, 16, 17, 18, 19, 20,
                                      21,  22,  23,  24,  25,  26,  27, 28, 29, 30, 31, 32};
  const int o = s ^ 1;
  int mg = 0, eg = 0;
  for (int sq = 0; sq < 64; sq++) {
    if (b.sq[sq] != Sign(s) * kRook) continue;
    const int f = sq % 8, r = sq / 8;
    if (!FileHas(b, s, kPawn, f)) {
      if (!FileHas(b, o, kPawn, f)) mg += rook_open_file[0], eg += rook_open_file[1];
      else mg += rook_half_open_file[0], eg += rook_half_open_file[1];
    }
    const int king_file = kings[s] % 8;
    // The rook is shut in when it shares the back rank with its king and stands between him and
    // the nearer corner, such as king on g1 and rook on h1. Castling rights play no part.
    if (Rel(s, r) == 0 && kings[s] / 8 == r &&
        ((king_file <= 2 && f < king_file) || (king_file >= 5 && f > king_file))) {
      mg -= rook_trapped;
      eg -= rook_trapped;
    }
    if (Rel(s, r) == 6) mg += rook_on_seventh[0], eg += rook_on_seventh[1];
    int weight = rook_mobility[FilePairOf(sq)], targets = 1;
    const int none[1] = {0};
    Slide(b, sq, kLines, none, [&](int target) {
      if (b.sq[target] * Sign(s) <= 0) weight += rook_mobility[FilePairOf(target)], targets++;
    });
    // The weighted sum is turned into a score through the table, clamped to its 48 entries: a
    // weight of 16 reads entry 15 and scores 0. The endgame instead uses the plain target count,
    // which includes the rook's own square, so five reachable squares give 3 * (6 - 6) = 0.
    mg += mobility_mg[std::min(47, std::max(0, weight - 1))];
    eg += 3 * (targets - 6);
    bool near = false;
    const int majors[3] = {Sign(s) * kRook, Sign(s) * kQueen, 0};
    Slide(b, sq, kLines, majors, [&](int target) { near |= Cheb(target, kings[o]) == 1; });
    t->tropism += rook_king_tropism[near ? 1 : Cheb(sq, kings[o])];
  }
  t->mg += Sign(s) * mg;
  t->eg += Sign(s) * eg;
}

// The queens of s; with attack the pressure on the enemy king as well.
void QueensOf(const Board& b, const int kings[2], int s, bool attack, Terms* t) {
  int v[2] = {0, 0};
  for (int sq = 0; sq < 64; sq++) {
    if (b.sq[sq] != Sign(s) * kQueen) continue;
    const int k = kings[s ^ 1];
    t->tropism += queen_king_tropism[Cheb(sq, k)];
    for (int h = 0; h < 2; h++)
      v[h] += queen_piece_square[h][s][sq] +
              (attack ? 8 - abs(sq % 8 - k % 8) - abs(sq / 8 - k / 8) : 0);
  }
  t->mg += Sign(s) * v[0];
  t->eg += Sign(s) * v[1];
}
// Fixes attack to true so that the signature matches the other piece terms in the first test's
// table, where king_attack_on is set to 1 for both sides.
void Queens(const Board& b, const int kings[2], int s, Terms* t) { QueensOf(b, kings, s, true, t); }

// The king of s with the shelter of the reference pawn structure and the enemy's tropism t.
// The king of s; its shelter counts only when the enemy has the material to attack.
void King(const Board& b, const int kings[2], int s, int rights, const int shelter[4], int t,
          bool attacked, bool trojan, Terms* terms) {
  // The king's endgame table depends on where pawns of either colour remain: files a to d only, e
  // to h only, or both. Without pawns the term is 0.
  bool queen_half = false, king_half = false;
  for (int sq = 0; sq < 64; sq++)
    if (abs(b.sq[sq]) == kPawn) (sq % 8 <= 3 ? queen_half : king_half) = true;
  const int k = kings[s];
  int eg = 0;
  if (!king_half && queen_half) eg = king_square_qside[s][k];
  else if (king_half && !queen_half) eg = king_square_kside[s][k];
  else if (king_half) eg = king_square_normal[s][k];
  terms->eg += Sign(s) * eg;
  if (!attacked) return;
  int mg = 0;
  bool h_pawns = false, rook = false, queen = false;
  for (int sq = 0; sq < 64; sq++) {
    h_pawns |= sq % 8 == 7 && abs(b.sq[sq]) == kPawn;
    rook |= b.sq[sq] == -Sign(s) * kRook;
    queen |= b.sq[sq] == -Sign(s) * kQueen;
  }
  // The threat needs the king on files e to h, no pawn of either colour on the h-file, and both an
  // enemy rook and an enemy queen on the board.
  if (trojan && k % 8 >= 4 && !h_pawns && rook && queen) mg -= king_trojan_threat;
  int v;
  // Without castling rights the king's file picks the shelter group. With them he is judged by the
  // best of the centre and the wings he may still castle to, bit 1 for the king's side and bit 2
  // for the queen's side, but never better than 3. Shelters of 6 in the centre, 1 and 5 on the
  // wings with rights 3 give min = 1, raised to 3.
  if (rights <= 0) {
    v = shelter[k % 8 <= 2 ? 3 : k % 8 == 3 ? 2 : k % 8 == 4 ? 1 : 0];
  } else {
    v = shelter[1];
    if (rights == 1 || rights == 3) v = std::min(v, shelter[0]);
    if (rights == 2 || rights == 3) v = std::min(v, shelter[3]);
    v = std::max(v, 3);
  }
  mg -= king_safety_table[std::min(v, 15)][std::max(0, std::min(t, 15))];
  terms->mg += Sign(s) * mg;
}

// Units weigh pieces only (3, 3, 5, 9) and leave out pawns, while balance includes them and is
// positive when White is ahead. In major a queen counts as two rooks.
struct Material {
  int units[2], counts[2][7], major[2], minor[2], balance;
};

Material CountMaterial(const Board& b) {
  static const int values[7] = {0, 100, 325, 325, 500, 970, 0}, units[7] = {0, 0, 3, 3, 5, 9, 0};
  Material m = {};
  for (int sq = 0; sq < 64; sq++) {
    if (!b.sq[sq]) continue;
    const int s = b.sq[sq] > 0, kind = abs(b.sq[sq]);
    m.counts[s][kind]++;
    m.units[s] += units[kind];
    m.balance += Sign(s) * values[kind];
  }
  for (int s = 0; s < 2; s++) {
    m.major[s] = m.counts[s][kRook] + 2 * m.counts[s][kQueen];
    m.minor[s] = m.counts[s][kKnight] + m.counts[s][kBishop];
  }
  return m;
}

// Returns the lowest-numbered square holding the man, or -1 if there is none. Callers that use the
// square directly must know that the man exists.
int FindOne(const Board& b, int man) {
  for (int sq = 0; sq < 64; sq++)
    if (b.sq[sq] == man) return sq;
  return -1;
}

bool MayWinByMaterial(const Board& b, const Material& m, const int kings[2], int s) {
  const int o = s ^ 1;
  if (!m.counts[s][kPawn]) {
    // Two minor pieces against one do not win, except a bishop pair against a knight. The next
    // line rules out two knights against a bare king.
    if (m.units[s] == 6 && m.units[o] == 3 && (m.counts[s][kKnight] || !m.counts[o][kKnight])) return false;
    return !(m.units[s] == 6 && !m.counts[s][kBishop] && !m.units[o] && !m.counts[o][kPawn]);
  }
  const bool lone_rooks = m.units[s] == 5 && m.units[o] == 5;
  // Nine units could also be three minor pieces, hence the check for an actual queen on both
  // sides.
  const bool lone_queens = m.units[s] == 9 && m.units[o] == 9 && m.counts[s][kQueen] == 1 && m.counts[o][kQueen] == 1;
  if (m.counts[s][kPawn] == 1 && !m.counts[o][kPawn] && (lone_rooks || lone_queens)) {
    const int p = FindOne(b, Sign(s) * kPawn), d = kings[o], a = kings[s];
    // In the rook or queen ending with one pawn, s cannot win if the defending king is in front of
    // the pawn on its file or a neighbouring one. Nor can s win if its own king is more than one
    // file away or behind the pawn.
    if (abs(d % 8 - p % 8) <= 1 && Rel(s, d / 8) > Rel(s, p / 8)) return false;
    if (abs(a % 8 - p % 8) > 1 || Rel(s, a / 8) < Rel(s, p / 8)) return false;
  }
  return true;
}

// s has pawns on the rook files only and at most one minor piece.
bool MayWinWithRookPawns(const Board& b, const Material& m, const int kings[2], int s, int game_side) {
  const int o = s ^ 1;
  if (m.counts[s][kKnight]) return true;
  const bool a_file = FileHas(b, s, kPawn, 0), h_file = FileHas(b, s, kPawn, 7);
  if (a_file && h_file) return true;
  const int bishop = FindOne(b, Sign(s) * kBishop);
  if (bishop >= 0 && m.units[o]) return true;
  const int file = a_file ? 0 : 7, corner = s ? 56 + file : file;
  // A bishop of the promotion corner's colour can drive the king out of it; one of the other
  // colour cannot, so the case falls through to the race for the corner.
  if (bishop >= 0 && (bishop % 8 + bishop / 8) % 2 == (corner % 8 + corner / 8) % 2) return true;
  const int t = game_side == s;
  // The defender's distance is reduced by one when he is to move. He holds the corner if he is
  // about to reach it, or if he gets there no later than both the enemy king and the leading pawn.
  // With d_o = 3, s to move, d_s = 5 and d_p = 4, both 2 <= 4 and 2 <= 3 hold, so s may not win.
  const int d_o = Cheb(kings[o], corner) - (t ? 0 : 1);
  if (d_o < 2) return false;
  int lead = -1;
  for (int r = 0; r < 8; r++)
    if (Is(b, s, kPawn, file, r) && (lead < 0 || (s ? r > lead : r < lead))) lead = r;
  const int d_s = Cheb(kings[s], corner), d_p = abs(lead - corner / 8);
  return !(d_o - 1 <= d_s - t && d_o - 1 <= d_p - t);
}

// Bit 1 of the result says White may win, bit 2 that Black may; 3 leaves both chances open and 0
// means a draw. The early returns are ordered: plenty of material or healthy pawns on both sides
// settle it before the exceptions are tried.
int WinFlags(const Board& b, const Material& m, const int kings[2], int game_side) {
  if (m.units[kWhite] >= 13 || m.units[kBlack] >= 13) return 3;
  bool off_rook_files[2] = {false, false};
  for (int sq = 0; sq < 64; sq++)
    if (abs(b.sq[sq]) == kPawn && sq % 8 != 0 && sq % 8 != 7) off_rook_files[b.sq[sq] > 0] = true;
  if (!m.units[kWhite] && !m.units[kBlack] && off_rook_files[kWhite] && off_rook_files[kBlack]) return 3;
  int flags = 3;
  const int majors = m.major[kWhite] - m.major[kBlack], minors = m.minor[kWhite] - m.minor[kBlack];
  // One major piece more against one minor fewer, as with rook against bishop, or the reverse.
  // Here a side needs pawns to keep winning chances: with none on the board, flags goes from 1 to
  // 1 & 2 = 0.
  if ((majors == 1 || majors == -1) && minors == -majors) {
    flags = m.counts[kBlack][kPawn] ? 3 : 1;
    if (!m.counts[kWhite][kPawn]) flags &= 2;
    if (!flags) return 0;
  }
  for (int s = kWhite; s >= kBlack; s--) {
    const int o = s ^ 1, k = kings[o];
    bool cannot;
    if (!m.counts[s][kPawn]) {
      const bool central = k % 8 >= 1 && k % 8 <= 6 && k / 8 >= 1 && k / 8 <= 6;
      // Without pawns a side needs more than one minor piece. A lead of three units or less is
      // also not enough while the enemy king stands off the rim.
      cannot = m.units[s] <= 3 || (m.units[s] - m.units[o] <= 3 && central) ||
               !MayWinByMaterial(b, m, kings, s);
    } else if (!off_rook_files[s] && m.units[s] <= 3) {
      cannot = !MayWinWithRookPawns(b, m, kings, s, game_side);
    } else {
      cannot = !MayWinByMaterial(b, m, kings, s);
    }
    if (cannot) flags &= s ? 2 : 1;
  }
  return flags;
}

int MatingEdge(const Board& b, const Material& m, const int kings[2], int s) {
  const int o = s ^ 1, f = kings[o] % 8, r = kings[o] / 8;
  int v;
  if (!m.units[o] && m.units[s] == 6 && m.counts[s][kBishop] == 1 && m.counts[s][kKnight] == 1) {
    const int bishop = FindOne(b, Sign(s) * kBishop);
    const bool dark = (bishop % 8 + bishop / 8) % 2 == 0;
    // Bishop and knight mate in a corner of the bishop's colour, so the value grows as the king
    // nears one. For a dark bishop |f + r - 7| is 7 on a1 and h8, giving 30 + 70 = 100, capped at
    // 99; for a light one |f - r| is 7 on a8 and h1.
    v = std::min(99, 30 + 10 * (dark ? abs(f + r - 7) : abs(f - r)));
  } else {
    // A lone king in the corner gives 200 and one in the centre 200 - 120 = 80, raised to 100.
    // Kings more than three squares apart lower the value, closer ones raise it.
    const int edge = std::max(100, 200 - 20 * (std::min(f, 7 - f) + std::min(r, 7 - r)));
    v = edge - king_king_tropism * (Cheb(kings[s], kings[o]) - 3);
  }
  return Sign(s) * v;
}

int Development(const Board& b, const Material& m, int s, int root_rights, int rights) {
  auto own = [&](int sq) { return b.sq[s ? sq : sq ^ 56] * Sign(s); };
  int penalty = 0;
  // In the side's own view: pawns on d4 and c2, none on e4, and a knight or bishop on c3 standing
  // in the c-pawn's way.
  if (own(28) != kPawn && own(27) == kPawn && own(10) == kPawn && (own(18) == kKnight || own(18) == kBishop))
    penalty += development_thematic;
  // Castling is judged against the rights at the root, so a side that had none there pays nothing.
  // Unchanged rights cost the not-castled penalty, rights gone to 0 the full loss, and partly lost
  // rights half of it. Negative rights cost nothing. An enemy queen triples the amounts.
  if (root_rights > 0) {
    const int times = m.counts[s ^ 1][kQueen] ? 3 : 1;
    if (rights == root_rights) penalty += development_not_castled * times;
    else if (rights == 0) penalty += development_losing_castle * times;
    else if (rights > 0) penalty += development_losing_castle * times / 2;
  }
  if (own(1) == kKnight && own(0) == kRook) penalty += 12;
  if (own(6) == kKnight && own(7) == kRook) penalty += 12;
  return -Sign(s) * penalty;
}

// True when both distances are even, or when the kings are less than two ranks apart. With adjust,
// the side to move may use its move to make them even: file distance 1 and rank distance 3 become
// 0 and 2, which succeeds, while without adjust the same kings fail.
int Opposition(bool adjust, int a, int b) {
  int fd = abs(a % 8 - b % 8), rd = abs(a / 8 - b / 8);
  if (rd < 2) return 1;
  if (adjust) {
    if (rd % 2) {
      rd--;
      if (fd % 2) fd--;
    }
    if (rd % 2 == 0 && fd % 2) fd--;
  }
  return fd % 2 == 0 && rd % 2 == 0;
}

// Whether the king on k catches the pawn of s on p, stm to move.
bool InSquare(int s, int stm, int p, int k) {
  // The pawn's move count to promotion, one fewer from the start rank for the double step, is
  // compared with the king's distance to the promotion square. For a pawn on relative rank 4 it is
  // 3, so a king four squares away catches it only if his side is to move.
  int distance = 7 - Rel(s, p / 8) - (Rel(s, p / 8) == 1 ? 1 : 0);
  if (stm != s) distance++;
  return Cheb(k, s ? 56 + p % 8 : p % 8) <= distance;
}

int Races(const Board& b, const Material& m, const int kings[2], const int passed_files[2], int wtm) {
  // The king-and-pawn part applies with no pieces on the board and pawns on one side only. Any
  // pawn of that side that its king can escort settles the result at once.
  if (!m.units[kWhite] && !m.units[kBlack]) {
    for (int s = kWhite; s >= kBlack; s--) {
      const int o = s ^ 1, k = kings[s];
      if (!m.counts[s][kPawn] || m.counts[o][kPawn]) continue;
      for (int p = 0; p < 64; p++) {
        if (b.sq[p] != Sign(s) * kPawn) continue;
        const int lead = Rel(s, k / 8) - Rel(s, p / 8), file = p % 8;
        if (lead <= 0) continue;
        // A rook pawn needs its king on the neighbouring b- or g-file and nearer to the corner
        // than the enemy king. The general rules after this must not be applied to it, hence the
        // continue in either case.
        if (file == 0 || file == 7) {
          const int corner = s ? 56 + file : file;
          if (k % 8 == (file ? 6 : 1) && Cheb(k, corner) < Cheb(kings[o], corner)) return Sign(s) * pawn_can_promote;
          continue;
        }
        if (Cheb(k, p) >= Cheb(kings[o], p)) continue;
        // A king ahead of the pawn and nearer to it than his rival wins if he leads by two ranks
        // or more, stands on the sixth rank, or leads by one and has the opposition.
        if (lead > 1 || Rel(s, k / 8) == 5 || (lead == 1 && Opposition(wtm == s, k, kings[o])))
          return Sign(s) * pawn_can_promote;
      }
    }
  }
  // The value 8 means no pawn can run through, since a real run takes at most 6 moves.
  int needed[2] = {8, 8};
  bool tempo[2] = {false, false};
  for (int s = kWhite; s >= kBlack; s--) {
    const int o = s ^ 1;
    if (m.units[o]) continue;
    int last = -1;
    for (int f = 0; f < 8; f++) {
      if (!(passed_files[s] >> f & 1)) continue;
      int p = -1;
      for (int sq = 0; sq < 64; sq++)
        if (b.sq[sq] == Sign(s) * kPawn && sq % 8 == f && (p < 0 || Rel(s, sq / 8) > Rel(s, p / 8))) p = sq;
      last = p;
      if (InSquare(s, wtm, p, kings[o])) continue;
      int n = 7 - Rel(s, p / 8);
      // An own king in front of the pawn costs one extra move to step aside. On a rook file 100 is
      // used, which never beats the initial 8 in the min below, so such a pawn does not count as a
      // runner.
      if (kings[s] % 8 == f && Rel(s, kings[s] / 8) > Rel(s, p / 8)) n = f == 0 || f == 7 ? 100 : n + 1;
      if (Rel(s, p / 8) == 1) n--;
      needed[s] = std::min(needed[s], n);
    }
    // Records whether having the move decides if o's king catches the pawn. Only the passer on the
    // highest file is consulted, because last is overwritten for each file.
    if (last >= 0) tempo[o] = InSquare(s, wtm, last, kings[o]) != InSquare(s, wtm ^ 1, last, kings[o]);
  }
  const int w = needed[kWhite], k = needed[kBlack];
  if ((w == 8 && k == 8) || (tempo[kWhite] && tempo[kBlack])) return 0;
  // The fewer moves needed, the larger the score: with w = 3 it is pawn_can_promote + 20. When
  // both sides can run, the faster one wins only if the tempo flags differ in its favour.
  if (k == 8 || (w < k && tempo[kWhite] && !tempo[kBlack])) return pawn_can_promote + 50 - 10 * w;
  if (w == 8 || (k < w && tempo[kBlack] && !tempo[kWhite])) return -(pawn_can_promote + 50 - 10 * k);
  return 0;
}

// Everything the reference evaluation reads besides the engine's weight tables. Draw is the draw
// score from White's view, and root and state hold the castling rights at the root and at the
// evaluated ply.
struct Node {
  Board board;
  ply_state root, state;
  int wtm, game_side, search_side, trojan, draw;
};

int Evaluate(const Node& n, int alpha, int beta) {
  static const int imbalance[9][9] = {
      {-126, -126, -126, -126, -126, -126, -126, -126, -42}, {-126, -126, -126, -126, -126, -126, -126, -42, 42},
      {-126, -126, -126, -126, -126, -126, -42, 42, 84},     {-126, -126, -126, -126, -104, -42, 42, 84, 126},
      {-126, -126, -126, -88, 0, 88, 126, 126, 126},         {-126, -84, -42, 42, 104, 126, 126, 126, 126},
      {-84, -42, 42, 126, 126, 126, 126, 126, 126},          {-42, 42, 126, 126, 126, 126, 126, 126, 126},
      {42, 126, 126, 126, 126, 126, 126, 126, 126}};
  const Board& b = n.board;
  const Material m = CountMaterial(b);
  const int kings[2] = {FindOne(b, -kKing), FindOne(b, kKing)};
  bool attack[2];
  for (int s = 0; s < 2; s++)
    attack[s] = (m.counts[s][kQueen] && m.units[s] > 13) || (m.counts[s][kRook] >= 2 && m.units[s] > 15);
  // Two full sets of pieces make 31 + 31 = 62 units, the pure middlegame. The blend (mg * phase +
  // eg * (62 - phase)) / 62 slides to the endgame score as pieces leave.
  const int phase = std::min(62, m.units[kWhite] + m.units[kBlack]);
  // Differences of -4 to 4 map to indices 0 to 8 and larger ones are clamped. Equal material reads
  // the 0 at [4][4]; a rook for a minor piece reads [5][3] = 42.
  const int row = std::max(0, std::min(8, m.major[kWhite] - m.major[kBlack] + 4));
  const int column = std::max(0, std::min(8, m.minor[kWhite] - m.minor[kBlack] + 4));
  int mg = m.balance + imbalance[row][column] + (n.wtm ? wtm_bonus[0] : -wtm_bonus[0]);
  int eg = m.balance + imbalance[row][column] + (n.wtm ? wtm_bonus[1] : -wtm_bonus[1]);
  const int flags = WinFlags(b, m, kings, n.game_side);
  const bool pawns = m.counts[kWhite][kPawn] || m.counts[kBlack][kPawn];
  // Pawnless positions with more than a minor piece on some side are finished here from the
  // endgame score alone. A lead for a side that cannot win is cut to a quarter; neither the lazy
  // test nor the fifty-move scaling applies.
  if (!pawns && (m.units[kWhite] > 3 || m.units[kBlack] > 3)) {
    if (m.balance) eg += MatingEdge(b, m, kings, m.balance > 0 ? kWhite : kBlack);
    if (eg > n.draw && !(flags & 1)) eg /= 4;
    if (eg < n.draw && !(flags & 2)) eg /= 4;
    return n.wtm ? eg : -eg;
  }
  PawnResult pawn[2] = {};
  if (pawns) {
    pawn[kBlack] = PawnStructure(b, kBlack);
    pawn[kWhite] = PawnStructure(b, kWhite);
    mg += pawn[kWhite].mg - pawn[kBlack].mg;
    eg += pawn[kWhite].eg - pawn[kBlack].eg;
    Terms passed = {0, 0, 0};
    for (int s = kBlack; s <= kWhite; s++)
      if (pawn[s].passed_files) PassedPawns(b, kings, s, pawn[s].passed_files, pawn[s ^ 1].pawn_files, &passed);
    mg += passed.mg;
    eg += passed.eg;
    if ((!m.units[kWhite] && pawn[kBlack].passed_files) || (!m.units[kBlack] && pawn[kWhite].passed_files)) {
      const int passed_files[2] = {pawn[kBlack].passed_files, pawn[kWhite].passed_files};
      eg += Races(b, m, kings, passed_files, n.wtm);
    }
  }
  for (int s = kBlack; s <= kWhite; s++)
    mg += Development(b, m, s, n.root.castle_rights[s], n.state.castle_rights[s]);
  // The cheap terms must all be in before this estimate, which is taken from the side to move
  // because alpha and beta are. If it misses the window by the margin, the piece and king terms
  // are skipped, but the drawing rules below still apply.
  const int lazy = (mg * phase + eg * (62 - phase)) / 62 * (n.wtm ? 1 : -1);
  const int margin = 125 + 4 * (m.major[0] + m.major[1] + m.minor[0] + m.minor[1]);
  if (!(lazy - margin >= beta || lazy + margin <= alpha)) {
    Terms terms = {mg, eg, 0};
    int tropism[2] = {0, 0};
    for (int s = kBlack; s <= kWhite; s++) {
      Terms pieces = {0, 0, 0};
      Knights(b, kings, s, &pieces);
      Bishops(b, kings, s, &pieces);
      Rooks(b, kings, s, &pieces);
      QueensOf(b, kings, s, attack[s], &pieces);
      terms.mg += pieces.mg;
      terms.eg += pieces.eg;
      tropism[s] = attack[s] ? pieces.tropism : 0;
    }
    // A separate loop is needed because each king is scored with the tropism of the other side's
    // pieces, which must be complete for both sides. Without pawns the shelter stays zero.
    for (int s = kBlack; s <= kWhite; s++)
      King(b, kings, s, n.state.castle_rights[s], pawn[s].shelter, tropism[s ^ 1], attack[s ^ 1],
           n.trojan && s == n.search_side, &terms);
    mg = terms.mg;
    eg = terms.eg;
  }
  int score = (mg * phase + eg * (62 - phase)) / 62;
  const int wb = FindOne(b, kBishop), bb = FindOne(b, -kBishop);
  // Bishops of opposite colours pull the score towards a draw. With nothing else but pawns it is
  // halved, or cut to three quarters when one side has four or more pawns and the counts differ by
  // at least two. With other equal pieces it is three quarters.
  if (m.units[kWhite] <= 8 && m.units[kBlack] <= 8 && m.counts[kWhite][kBishop] == 1 &&
      m.counts[kBlack][kBishop] == 1 && (wb % 8 + wb / 8) % 2 != (bb % 8 + bb / 8) % 2) {
    const int wp = m.counts[kWhite][kPawn], bp = m.counts[kBlack][kPawn];
    if (m.units[kWhite] == 3 && m.units[kBlack] == 3)
      score = (wp < 4 && bp < 4) || abs(wp - bp) < 2 ? score / 2 : score * 3 / 4;
    else if (m.units[kWhite] == m.units[kBlack])
      score = score * 3 / 4;
  }
  // Score is still from White's view here. If only White can win it may not fall below the draw
  // score, and if only Black can win it may not rise above it.
  if (flags == 0) score = n.draw;
  if (flags == 1) score = std::max(score, n.draw);
  if (flags == 2) score = std::min(score, n.draw);
  const int fifty = n.state.fifty_move_count;
  // Beyond 80 the score shrinks towards the draw score: at 91 it is scaled by 10 / 20, and from
  // 101 on only the draw score is left.
  if (fifty > 80) score = score * std::max(0, 101 - fifty) / 20 + n.draw;
  return n.wtm ? score : -score;
}

// Tropism is compared for the piece terms only; for passed pawns and kings the caller passes
// false.
void ExpectTerm(search_block* block, const Terms& expected, int side, bool tropism, const char* name,
                int position) {
  EXPECT_EQ(block->score_mg, expected.mg) << name << " side " << side << " position " << position;
  EXPECT_EQ(block->score_eg, expected.eg) << name << " side " << side << " position " << position;
  if (tropism) {
    EXPECT_EQ(block->king_tropism[side], expected.tropism) << name << " side " << side << " position " << position;
  }
}

// A small linear congruential generator: the same positions on every run.
struct Random {
  uint32_t seed;
  int Next(uint32_t range) {
    seed = seed * 1664525u + 1013904223u;
    // Range must not be 0. The low eight bits are dropped because in a generator modulo a power of
    // two they repeat after short cycles.
    return static_cast<int>((seed >> 8) % range);
  }
};

// Two kings apart, then up to pawn_limit - 1 pawns (ranks 2 to 7) and piece_limit - 1 knights,
// bishops, rooks and queens of either colour on free squares.
Board RandomBoard(Random& random, int pawn_limit, int piece_limit) {
  Board b = {};
  const int white_king = random.Next(64);
  int black_king;
  do black_king = random.Next(64);
  while (Cheb(white_king, black_king) <= 1);
  b.sq[white_king] = kKing;
  b.sq[black_king] = -kKing;
  const int pawns = random.Next(pawn_limit), pieces = random.Next(piece_limit);
  for (int m = 0; m < pawns + pieces; m++) {
    const int kind = m < pawns ? kPawn : kKnight + random.Next(4);
    // Pawns are confined to squares 8 to 55. The pawn walks and the square in front of a passer
    // rely on this to stay on the board.
    const int sq = kind == kPawn ? 8 + random.Next(48) : random.Next(64);
    if (!b.sq[sq]) b.sq[sq] = static_cast<int8_t>(random.Next(2) ? kind : -kind);
  }
  return b;
}

// The board as text, rank 8 first, for a failure message.
std::string BoardText(const Board& b) {
  std::string text;
  for (int r = 7; r >= 0; r--) {
    // The letters run from index 1 for Black and index 7 for White, so a white pawn (1) reads
    // entry 7, P, and a black one (-1) entry 1, p.
    for (int f = 0; f < 8; f++) text += ".pnbrqkPNBRQK"[b.sq[r * 8 + f] > 0 ? 6 + b.sq[r * 8 + f] : -b.sq[r * 8 + f]];
    text += '\n';
  }
  return text;
}

}  // namespace

TEST(EvaluationReference, TermsAgreeOverRandomPositions) {
  testing_support::PrepareEngine();
  testing_support::BlockPtr block = testing_support::NewBlock();
  Random random = {77};
  auto next = [&random](uint32_t range) { return random.Next(range); };
  int failures = 0;
  for (int i = 0; i < 20000 && failures == 0; i++) {
    // Crowded pawn chains in some positions, a few pieces in others.
    const Board b = RandomBoard(random, i % 3 == 0 ? 6 : 18, i % 2 ? 4 : 12);
    const int kings[2] = {FindOne(b, -kKing), FindOne(b, kKing)};
    memcpy(block->position.board, b.sq, sizeof b.sq);
    ply_state state = {};
    // Gives -1 to 3, so the king term meets negative and zero rights as well as all three kinds of
    // castling.
    for (int c = 0; c < 2; c++) state.castle_rights[c] = static_cast<int8_t>(next(5) - 1);
    block->ply_states[0] = block->ply_states[1] = state;
    RebuildPositionState(block.get());
    const int trojan = next(2);
    trojan_check_on = trojan;
    search_side = next(2);
    // The result is discarded; the call is made for the pawn entry it leaves in the block, which
    // is compared next. The full window keeps the evaluation from ending early.
    EvaluatePosition(block.get(), 1, next(2), -99999, 99999);

    PawnResult pawn[2] = {PawnStructure(b, kBlack), PawnStructure(b, kWhite)};
    const pawn_tt_entry& entry = block->pawn_entry_cache;
    const bool any_pawns = block->all_pawns != 0;
    if (any_pawns) {
      EXPECT_EQ(entry.score_mg, pawn[kWhite].mg - pawn[kBlack].mg) << "pawns position " << i;
      EXPECT_EQ(entry.score_eg, pawn[kWhite].eg - pawn[kBlack].eg) << "pawns position " << i;
      for (int s = 0; s < 2; s++) {
        EXPECT_EQ(entry.pawn_files[s], pawn[s].pawn_files) << "position " << i;
        EXPECT_EQ(entry.passed_files[s], pawn[s].passed_files) << "position " << i;
        for (int g = 0; g < 4; g++) EXPECT_EQ(entry.shelter[g][s], pawn[s].shelter[g]) << "position " << i << " group " << g;
      }
    }

    int tropism[2] = {0, 0};
    for (int s = kBlack; s <= kWhite; s++) {
      struct {
        const char* name;
        void (*engine)(search_block*, int);
        void (*reference)(const Board&, const int*, int, Terms*);
      } pieces_terms[] = {{"knights", EvaluateKnights, Knights},
                          {"bishops", EvaluateBishops, Bishops},
                          {"rooks", EvaluateRooks, Rooks},
                          {"queens", EvaluateQueens, Queens}};
      for (const auto& term : pieces_terms) {
        block->score_mg = block->score_eg = 0;
        block->king_tropism[0] = block->king_tropism[1] = 0;
        // Both attack flags are forced on because the reference queens include king pressure here
        // without looking at material. Scores and tropism are cleared so that each engine function
        // is measured by itself.
        block->king_attack_on[0] = block->king_attack_on[1] = 1;
        Terms expected = {0, 0, 0};
        term.reference(b, kings, s, &expected);
        term.engine(block.get(), s);
        ExpectTerm(block.get(), expected, s, true, term.name, i);
        tropism[s] += expected.tropism;
      }
      if (any_pawns && pawn[s].passed_files) {
        block->score_mg = block->score_eg = 0;
        Terms expected = {0, 0, 0};
        PassedPawns(b, kings, s, pawn[s].passed_files, pawn[s ^ 1].pawn_files, &expected);
        EvaluatePassedPawns(block.get(), s);
        ExpectTerm(block.get(), expected, s, false, "passed pawns", i);
      }
    }
    if (any_pawns) {
      for (int s = kBlack; s <= kWhite; s++) {
        block->score_mg = block->score_eg = 0;
        block->king_attack_on[0] = block->king_attack_on[1] = 1;
        // The engine's king term is fed the reference tropism of the opposing pieces, so a
        // difference here points to the king term itself and not to an earlier one.
        block->king_tropism[s ^ 1] = tropism[s ^ 1];
        Terms expected = {0, 0, 0};
        King(b, kings, s, state.castle_rights[s], pawn[s].shelter, tropism[s ^ 1], true,
             trojan && s == search_side, &expected);
        EvaluateKings(block.get(), 1, s);
        ExpectTerm(block.get(), expected, s, false, "kings", i);
      }
    }
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "position " << i << ", rank 8 first:\n" << BoardText(b);
      failures++;
    }
  }
  // The flag is global, so it is cleared to keep later tests from inheriting the last random
  // value.
  trojan_check_on = 0;
}

// The whole evaluation: random positions, from bare kings with pawns to crowded middlegames,
// evaluated two plies below the root with castle rights that differ there, the game's side to
// move, the searching side, the trojan flag, draw scores and fifty-move counts drawn at random,
// in the full window and in a narrow one.
TEST(EvaluationReference, WholeEvaluationAgreesOverRandomPositions) {
  testing_support::PrepareEngine();
  testing_support::BlockPtr block = testing_support::NewBlock();
  Random random = {4242};
  auto next = [&random](uint32_t range) { return random.Next(range); };
  int failures = 0, lazy_exits = 0;
  for (int i = 0; i < 40000 && failures < 3; i++) {
    Node n = {};
    // Mode 0 has kings and pawns only, mode 1 at most two pieces, and modes 2 and 3 up to 13, with
    // mode 3 also allowing up to 15 pawns. That reaches the races, the drawn endings and the
    // middlegame terms.
    const int mode = i % 4;
    n.board = RandomBoard(random, mode == 3 ? 16 : 5, mode == 0 ? 1 : mode == 1 ? 3 : 14);
    for (int c = 0; c < 2; c++) {
      n.root.castle_rights[c] = static_cast<int8_t>(next(4));
      n.state.castle_rights[c] = static_cast<int8_t>(next(5) - 1);
    }
    // Two positions in three have a count of 0; the others range from 75 to 114, on both sides of
    // the limits at 80 and 101.
    n.state.fifty_move_count = static_cast<uint8_t>(next(3) ? 0 : 75 + next(40));
    n.wtm = next(2);
    n.game_side = next(2);
    n.search_side = next(2);
    n.trojan = next(2);
    n.draw = next(11) - 5;

    memcpy(block->position.board, n.board.sq, sizeof n.board.sq);
    block->ply_states[0] = block->ply_states[1] = n.root;
    block->ply_states[2] = n.state;
    RebuildPositionState(block.get());
    side_to_move = n.game_side;
    search_side = n.search_side;
    trojan_check_on = n.trojan;
    // The engine keeps one draw score per side, so Black's is the negative of the White-view value
    // the reference uses.
    side_draw_score[kWhite] = n.draw;
    side_draw_score[kBlack] = -n.draw;
    const int expected = Evaluate(n, -99999, 99999);
    const int got = EvaluatePosition(block.get(), 2, n.wtm, -99999, 99999);
    // The narrow window starts within 350 points of the true score and is 1 to 40 wide, close
    // enough for some positions to be fully evaluated and others to leave early.
    const int alpha = expected + next(700) - 350, beta = alpha + 1 + next(40);
    const int narrow = Evaluate(n, alpha, beta);
    // A narrow result that differs from the full one can only come from the lazy exit. The check
    // after the loop makes sure that path was really exercised.
    lazy_exits += narrow != expected;
    if (got != expected || EvaluatePosition(block.get(), 2, n.wtm, alpha, beta) != narrow) {
      ADD_FAILURE() << "position " << i << ": engine " << got << ", reference " << expected << ", wtm " << n.wtm
                    << ", game side " << n.game_side << ", fifty " << int(n.state.fifty_move_count)
                    << ", draw " << n.draw << ", rank 8 first:\n" << BoardText(n.board);
      failures++;
    }
  }
  EXPECT_GT(lazy_exits, 0);
  trojan_check_on = 0;
  side_draw_score[kWhite] = side_draw_score[kBlack] = 0;
}
