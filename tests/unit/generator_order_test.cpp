// The generators' fixed emission order, checked move by move against lists built here from the
// board array with plain ray walks: White's men and targets from h8 down, Black's from a1 up,
// kinds and stages in their fixed order. Move ordering in the search rests on this order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/engine_setup.h"

using testing_support::SetFen;

namespace {

typedef std::vector<packed_move> Moves;

// Plain copy of one position. Square 0 is a1 and 63 is h8, with the file in sq % 8 and the rank in
// sq / 8; code is positive for White's men and negative for Black's.
struct Board {
  int8_t code[64];
  int wtm;
  // 0 is free to mean none because a1 cannot be an en passant target.
  int ep;      // 0 none
  int rights;  // castle rights of the side to move, bits 1 king side, 2 queen side
};

bool On(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }
int Kind(int code) { return code < 0 ? -code : code; }
bool Own(const Board& b, int sq) { return b.wtm ? b.code[sq] > 0 : b.code[sq] < 0; }
bool Enemy(const Board& b, int sq) { return b.wtm ? b.code[sq] < 0 : b.code[sq] > 0; }
int Sign(int white) { return white ? 1 : -1; }

// Squares in the scan order of the side to move.
std::vector<int> Scan(int wtm) {
  std::vector<int> out;
  for (int i = 0; i < 64; i++) out.push_back(wtm ? 63 - i : i);
  return out;
}

const int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};

// Squares a man of the kind on sq attacks (sliders up to and including the first man).
bool Attacks(const int8_t* code, int kind, int sq, int to) {
  const int f0 = sq % 8, r0 = sq / 8, f1 = to % 8, r1 = to / 8;
  const int df = f1 - f0, dr = r1 - r0;
  if (sq == to) return false;
  switch (kind) {
    case kKnight:
      return (abs(df) == 1 && abs(dr) == 2) || (abs(df) == 2 && abs(dr) == 1);
    case kKing:
      return abs(df) <= 1 && abs(dr) <= 1;
    case kBishop:
    case kRook:
    case kQueen: {
      // The line test must come before the walk: the steps below meet the target square just when
      // it shares a line with sq, and otherwise they would pass it by and run off the board.
      const bool diagonal = abs(df) == abs(dr), straight = !df || !dr;
      if (kind == kBishop && !diagonal) return false;
      if (kind == kRook && !straight) return false;
      if (!diagonal && !straight) return false;
      const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
      // Tests the squares strictly between, so a man standing on the target is still attacked.
      // From a1 to a4 it looks at a2 and a3.
      for (int f = f0 + sf, r = r0 + sr; f != f1 || r != r1; f += sf, r += sr)
        if (code[r * 8 + f]) return false;
      return true;
    }
  }
  // Pawns end up here, as their attacks depend on colour; the callers handle them.
  return false;
}

// 1 when a man of colour white (1 White) attacks sq.
bool AttackedBy(const int8_t* code, int sq, int white) {
  const int s = Sign(white);
  for (int from = 0; from < 64; from++) {
    const int c = code[from] * s;
    if (c <= 0) continue;
    if (c == kPawn) {
      const int r = from / 8 + (white ? 1 : -1);
      if (r == sq / 8 && abs(from % 8 - sq % 8) == 1) return true;
    } else if (Attacks(code, c, from, sq)) {
      return true;
    }
  }
  return false;
}

int KingOf(const int8_t* code, int white) {
  for (int sq = 0; sq < 64; sq++)
    if (code[sq] == Sign(white) * kKing) return sq;
  return 64;
}

bool LastRank(int wtm, int sq) { return wtm ? sq >= 56 : sq < 8; }

// Pawn moves onto the targets chosen by want, from = to - step (seen from White).
template <typename Want>
void PawnStage(const Board& b, int step, const std::vector<int>& promotions, Want want, Moves* out) {
  // Walks the targets, not the pawns, so the order follows the square moved to. The file test
  // rejects steps that wrap round the board edge: White's step 7 onto h3 (23) would come from a3
  // (16), seven files away.
  for (int to : Scan(b.wtm)) {
    const int from = b.wtm ? to - step : to + step;
    if (from < 0 || from > 63) continue;
    if (abs(from % 8 - to % 8) != (step == 8 || step == 16 ? 0 : 1)) continue;
    if (b.code[from] != Sign(b.wtm) * kPawn || !want(from, to)) continue;
    int captured = Kind(b.code[to]);
    if (LastRank(b.wtm, to)) {
      for (int promote : promotions) out->push_back(PackMove(from, to, kPawn, captured, promote));
    } else {
      // A diagonal pawn step to an empty square that want let through is en passant, so the
      // captured man is a pawn although the target is empty.
      if (step != 8 && step != 16 && !captured) captured = kPawn;
      out->push_back(PackMove(from, to, kPawn, captured, 0));
    }
  }
}

// Toward the a-file the mover's file drops by one: White steps +7, Black -9.
int StepTowardA(int wtm) { return wtm ? 7 : 9; }
int StepTowardH(int wtm) { return wtm ? 9 : 7; }

// Orders by kind first, then by from square, then by target, the last two in scan order.
template <typename Want>
void PieceStage(const Board& b, const int* kinds, int count, Want want, Moves* out) {
  for (int k = 0; k < count; k++)
    for (int from : Scan(b.wtm)) {
      if (b.code[from] != Sign(b.wtm) * kinds[k]) continue;
      for (int to : Scan(b.wtm))
        if (Attacks(b.code, kinds[k], from, to) && want(kinds[k], from, to))
          out->push_back(PackMove(from, to, kinds[k], Kind(b.code[to]), 0));
    }
}

const int kPieceKinds[5] = {kKnight, kBishop, kRook, kQueen, kKing};

// Promotions are split between this list and the quiet one: the queen promotions stand here, with
// or without a capture, and the rook, bishop and knight ones among the quiet moves. Apart from
// castling, neither list tests whether the own king is left in check.
Moves RefCaptures(const Board& b) {
  Moves out;
  PieceStage(b, kPieceKinds, 5, [&](int, int, int to) { return Enemy(b, to); }, &out);
  PawnStage(b, 8, {kQueen}, [&](int, int to) { return LastRank(b.wtm, to) && !b.code[to]; }, &out);
  // The test of b.ep keeps 0 from matching a1: a black pawn on b2 would otherwise seem to capture
  // en passant onto an empty a1.
  auto take = [&](int, int to) { return Enemy(b, to) || (b.ep && to == b.ep); };
  PawnStage(b, StepTowardA(b.wtm), {kQueen}, take, &out);
  PawnStage(b, StepTowardH(b.wtm), {kQueen}, take, &out);
  return out;
}

Moves RefQuiets(const Board& b) {
  Moves out;
  const int e = b.wtm ? 4 : 60;
  auto safe = [&](int sq) { return !AttackedBy(b.code, sq, !b.wtm); };
  if ((b.rights & 1) && !b.code[e + 1] && !b.code[e + 2] && safe(e) && safe(e + 1) && safe(e + 2))
    out.push_back(PackMove(e, e + 2, kKing, 0, 0));
  // The square next to the rook, b1 or b8, must be empty but may be attacked, as the king does not
  // cross it.
  if ((b.rights & 2) && !b.code[e - 1] && !b.code[e - 2] && !b.code[e - 3] && safe(e) &&
      safe(e - 1) && safe(e - 2))
    out.push_back(PackMove(e, e - 2, kKing, 0, 0));
  PieceStage(b, kPieceKinds, 5, [&](int, int, int to) { return !b.code[to]; }, &out);
  PawnStage(b, 16, {}, [&](int from, int to) {
    // The square passed over lies halfway: from e2 (12) to e4 (28) it is 20, e3.
    return !b.code[to] && !b.code[(from + to) / 2] && (b.wtm ? from / 8 == 1 : from / 8 == 6);
  }, &out);
  PawnStage(b, 8, {kRook, kBishop, kKnight}, [&](int, int to) { return !b.code[to]; }, &out);
  auto take = [&](int, int to) { return LastRank(b.wtm, to) && Enemy(b, to); };
  PawnStage(b, StepTowardA(b.wtm), {kRook, kBishop, kKnight}, take, &out);
  PawnStage(b, StepTowardH(b.wtm), {kRook, kBishop, kKnight}, take, &out);
  return out;
}

// Step from a to b along a line, 0 when they share none.
int Direction(int a, int b) {
  // From e1 (4) to h4 (31) both differences are 3, giving 8 + 1 = 9; toward a5 (32) they are -4
  // and 4, giving 8 - 1 = 7.
  const int df = b % 8 - a % 8, dr = b / 8 - a / 8;
  if (a == b || (df && dr && abs(df) != abs(dr))) return 0;
  return ((dr > 0) - (dr < 0)) * 8 + ((df > 0) - (df < 0));
}

// The own man on sq is the only man between its king and an enemy slider of the line's kind.
bool Pinned(const Board& b, int sq) {
  const int king = KingOf(b.code, b.wtm);
  const int d = Direction(king, sq);
  if (!d) return false;
  for (int t = king + d; t != sq; t += d)
    if (b.code[t]) return false;
  const bool diagonal = abs(d) == 7 || abs(d) == 9;
  // Goes on past the man to the next one, whose kind decides. The file test stops the walk at the
  // board edge, where a step of 1 from h1 to a2 would change the file by 7.
  for (int t = sq + d; t >= 0 && t < 64 && abs(t % 8 - (t - d) % 8) <= 1; t += d) {
    if (!b.code[t]) continue;
    const int k = b.code[t] * Sign(!b.wtm);
    return k == kQueen || k == (diagonal ? kBishop : kRook);
  }
  return false;
}

// King moves come first and are the full answer to a double check. Against one checker the other
// men follow, onto the checker's square or a square between. Pinned men are left out altogether:
// off their line they expose the king, and on it they cannot meet a check from another line.
Moves RefEvasions(const Board& b) {
  Moves out;
  const int king = KingOf(b.code, b.wtm);
  std::vector<int> checkers;
  for (int sq = 0; sq < 64; sq++) {
    if (!Enemy(b, sq)) continue;
    const int k = Kind(b.code[sq]);
    bool hits;
    if (k == kPawn) hits = king / 8 == sq / 8 + (b.wtm ? -1 : 1) && abs(king % 8 - sq % 8) == 1;
    else hits = Attacks(b.code, k, sq, king);
    if (hits) checkers.push_back(sq);
  }
  // Lines on which a checker strikes through the king. AttackedBy still sees the king on its old
  // square, so with a rook on e8 and the king on e4 it would call e3 unattacked; the matching
  // direction -8 rules that step out. A knight gives 0, which no king step equals.
  int dirs[2] = {0, 0};
  for (size_t i = 0; i < checkers.size() && i < 2; i++)
    if (Kind(b.code[checkers[i]]) != kPawn) dirs[i] = Direction(checkers[i], king);
  for (int to : Scan(b.wtm)) {
    if (!Attacks(b.code, kKing, king, to) || Own(b, to)) continue;
    const int step = Direction(king, to);
    if (step == dirs[0] || step == dirs[1] || AttackedBy(b.code, to, !b.wtm)) continue;
    out.push_back(PackMove(king, to, kKing, Kind(b.code[to]), 0));
  }
  if (checkers.size() != 1) return out;
  const int checker = checkers[0];
  std::vector<bool> target(64, false);
  target[checker] = true;
  // A knight shares no line with the king, and a checker next to it has nothing between, so then
  // the checker's own square is the one target.
  if (const int d = Direction(checker, king))
    for (int t = checker + d; t != king; t += d) target[t] = true;
  const int kinds[4] = {kKnight, kBishop, kRook, kQueen};
  PieceStage(b, kinds, 4, [&](int, int from, int to) { return target[to] && !Pinned(b, from); }, &out);
  auto free_pawn = [&](int from) { return !Pinned(b, from); };
  PawnStage(b, 16, {}, [&](int from, int to) {
    return free_pawn(from) && target[to] && !b.code[to] && !b.code[(from + to) / 2] &&
           (b.wtm ? from / 8 == 1 : from / 8 == 6);
  }, &out);
  PawnStage(b, 8, {kQueen, kRook, kBishop, kKnight},
            [&](int from, int to) { return free_pawn(from) && target[to] && !b.code[to]; }, &out);
  // En passant only against the pawn that made the double step, and only when lifting both
  // pawns uncovers no attack on the king.
  auto take = [&](int from, int to) {
    if (!free_pawn(from)) return false;
    if (target[to] && Enemy(b, to)) return true;
    if (!b.ep || to != b.ep || checker != (b.wtm ? b.ep - 8 : b.ep + 8)) return false;
    int8_t after[64];
    memcpy(after, b.code, sizeof after);
    // Plays the capture on a copy, because lifting two pawns can open a line that Pinned, which
    // looks at one man at a time, does not see.
    after[to] = after[from];
    after[from] = 0;
    after[checker] = 0;
    return !AttackedBy(after, king, !b.wtm);
  };
  const std::vector<int> all = {kQueen, kRook, kBishop, kKnight};
  PawnStage(b, StepTowardA(b.wtm), all, take, &out);
  PawnStage(b, StepTowardH(b.wtm), all, take, &out);
  return out;
}

// The first man on each line from sq in the given directions.
std::vector<int> FirstMen(const int8_t* code, int sq, bool diagonal) {
  std::vector<int> out;
  for (int df = -1; df <= 1; df++)
    for (int dr = -1; dr <= 1; dr++) {
      if ((!df && !dr) || (diagonal != (df && dr))) continue;
      for (int f = sq % 8 + df, r = sq / 8 + dr; On(f, r); f += df, r += dr)
        if (code[r * 8 + f]) {
          out.push_back(r * 8 + f);
          break;
        }
    }
  return out;
}

// The man behind blocker on the line from the king through it.
int Behind(const int8_t* code, int king, int blocker) {
  const int df = (blocker % 8 > king % 8) - (blocker % 8 < king % 8);
  const int dr = (blocker / 8 > king / 8) - (blocker / 8 < king / 8);
  for (int f = blocker % 8 + df, r = blocker / 8 + dr; On(f, r); f += df, r += dr)
    if (code[r * 8 + f]) return r * 8 + f;
  return 64;
}

// Direct checks come first, by kind, then discovered ones: a pass for men standing on the enemy
// king's diagonals, and a pass for its ranks and files.
Moves RefQuietChecks(const Board& b) {
  Moves out;
  const int k = KingOf(b.code, !b.wtm);
  const int s = Sign(b.wtm);
  auto on_lines = [&](int to, bool diagonal) {
    // Lines run both ways, so the squares from which a bishop or rook would hit the king are those
    // it would reach from the king's square.
    return Attacks(b.code, diagonal ? kBishop : kRook, k, to);
  };
  const int knight[1] = {kKnight}, bishop[1] = {kBishop}, rook[1] = {kRook}, queen[1] = {kQueen};
  PieceStage(b, knight, 1, [&](int, int, int to) {
    return !b.code[to] && Attacks(b.code, kKnight, k, to);
  }, &out);
  PieceStage(b, bishop, 1, [&](int, int, int to) { return !b.code[to] && on_lines(to, true); }, &out);
  PieceStage(b, rook, 1, [&](int, int, int to) { return !b.code[to] && on_lines(to, false); }, &out);
  PieceStage(b, queen, 1, [&](int, int, int to) {
    return !b.code[to] && (on_lines(to, true) || on_lines(to, false));
  }, &out);
  PawnStage(b, 8, {kQueen}, [&](int, int to) {
    // A push onto the last rank fails this test, as the king would have to stand beyond the board,
    // so no promotion comes from this stage.
    return !b.code[to] && k / 8 == to / 8 + (b.wtm ? 1 : -1) && abs(k % 8 - to % 8) == 1;
  }, &out);
  for (int pass = 0; pass < 2; pass++) {
    const bool diagonal = pass == 0;
    std::vector<bool> blocker(64, false);
    for (int sq : FirstMen(b.code, k, diagonal)) {
      const int kind = b.code[sq] * s;
      // Bishops on diagonals, rooks on straight lines and queens on both are left out, as they
      // would already be giving check along the line. A pawn on the king's file stays on it when
      // pushed, so on straight lines a pawn counts just on the king's rank.
      const bool may = diagonal ? (kind == kKnight || kind == kRook || kind == kPawn)
                                : (kind == kKnight || kind == kBishop || (kind == kPawn && sq / 8 == k / 8));
      if (!may) continue;
      const int behind = Behind(b.code, k, sq);
      if (behind == 64) continue;
      const int slider = b.code[behind] * s;
      if (slider == kQueen || slider == (diagonal ? kBishop : kRook)) blocker[sq] = true;
    }
    PieceStage(b, knight, 1, [&](int, int from, int to) {
      // Squares that give a direct check are skipped, since those moves were listed in the stages
      // above.
      return blocker[from] && !b.code[to] && !Attacks(b.code, kKnight, k, to);
    }, &out);
    PieceStage(b, diagonal ? rook : bishop, 1, [&](int, int from, int to) {
      return blocker[from] && !b.code[to] && !on_lines(to, !diagonal);
    }, &out);
    // Pawns need no such exclusion. One whose push would attack the king stands two ranks short
    // and one file aside, which is on neither a diagonal nor the rank of the king.
    PawnStage(b, 8, {kQueen}, [&](int from, int to) { return blocker[from] && !b.code[to]; }, &out);
  }
  return out;
}

Board Snapshot(const search_block* tree, int ply, int wtm) {
  Board b;
  memcpy(b.code, tree->position.board, sizeof b.code);
  b.wtm = wtm;
  b.ep = tree->ply_states[ply].ep_square;
  // Negative rights become 0, as the bit tests in RefQuiets would read -1 as both castlings
  // allowed.
  b.rights = tree->ply_states[ply].castle_rights[wtm] > 0 ? tree->ply_states[ply].castle_rights[wtm] : 0;
  return b;
}

std::string Text(const Moves& moves) {
  std::string out;
  for (packed_move m : moves) {
    char buf[32];
    snprintf(buf, sizeof buf, " %c%d%c%d/%d/%d/%d", 'a' + MoveFrom(m) % 8, MoveFrom(m) / 8 + 1,
             'a' + MoveTo(m) % 8, MoveTo(m) / 8 + 1, MovePiece(m), MoveCaptured(m), MovePromote(m));
    out += buf;
  }
  return out;
}

void CompareNode(search_block* tree, int ply, int wtm, const std::string& path) {
  const Board b = Snapshot(tree, ply, wtm);
  packed_move list[kMaxMovesPerPosition];
  Moves got(list, GenerateCaptures(tree, ply, wtm, list));
  Moves want = RefCaptures(b);
  ASSERT_EQ(Text(got), Text(want)) << "captures " << path;
  got.assign(list, GenerateQuietMoves(tree, ply, wtm, list));
  want = RefQuiets(b);
  ASSERT_EQ(Text(got), Text(want)) << "quiet moves " << path;
  got.assign(list, GenerateQuietChecks(tree, wtm, list));
  want = RefQuietChecks(b);
  ASSERT_EQ(Text(got), Text(want)) << "quiet checks " << path;
  // RefEvasions counts on a checker being there, so this list is compared just when the side is in
  // check.
  if (InCheck(tree, wtm)) {
    got.assign(list, GenerateEvasions(tree, ply, wtm, list));
    want = RefEvasions(b);
    ASSERT_EQ(Text(got), Text(want)) << "evasions " << path;
  }
}

// Compares a node, then plays each move and does the same below it. A failed ASSERT in CompareNode
// leaves just that function, so HasFatalFailure is asked here to stop the whole walk at the first
// difference.
void Walk(search_block* tree, int ply, int depth, int wtm, const std::string& path) {
  CompareNode(tree, ply, wtm, path);
  if (testing::Test::HasFatalFailure() || depth == 0) return;
  packed_move list[kMaxMovesPerPosition];
  packed_move* end = GenerateCaptures(tree, ply, wtm, list);
  end = GenerateQuietMoves(tree, ply, wtm, end);
  for (packed_move* m = list; m < end; m++) {
    MakeMove(tree, ply, *m, wtm);
    // Moves that leave the own king in check are part of the compared lists but are not walked
    // into.
    if (!InCheck(tree, wtm)) Walk(tree, ply + 1, depth - 1, wtm ^ 1, path + Text({*m}));
    // Unmade before the failure test, so the position is restored even when the walk stops.
    UnmakeMove(tree, ply, *m, wtm);
    if (testing::Test::HasFatalFailure()) return;
  }
}

TEST(GeneratorOrder, EveryListInItsFixedOrder) {
  const struct {
    const char* fen;
    int depth;
  } cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 2},
      {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 2},
      {"r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq -", 2},
      {"rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ -", 2},
      {"n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - -", 2},
      {"8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 3},
      {"8/8/8/2k5/3Pp3/8/8/4K3 b - d3", 3},
      {"4k3/8/8/8/8/8/8/4K2R w K -", 3},
      {"3k4/3n4/8/2B1R2q/1N6/4P3/2Q3P1/2K3NR w - -", 2},
      {"r1b2rk1/2Pp1ppp/1N6/8/3Q4/2B5/3RN1P1/4K2R w K -", 2},
  };
  for (const auto& c : cases) {
    search_block* tree = SetFen(c.fen);
    Walk(tree, 1, c.depth, side_to_move, c.fen);
    ASSERT_FALSE(HasFatalFailure()) << c.fen;
  }
}

}  // namespace
