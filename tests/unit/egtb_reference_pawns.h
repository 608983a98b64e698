// Independent reference for the index functions of the five- and six-man tables with pawns:
// the index rule worked out from the board rules with the reference's own tables, and an
// enumerator that indexes every legal position of a member for chosen king squares (en-passant
// positions included), looking for shared indices. Shared by the unit and the slow tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference.h"

namespace egtb_ref {

enum PawnFamily { kTwoOnePawn, kThreeNonePawn, kTwoTwoPawn, kThreeOnePawn };

inline PawnFamily FamilyOf(const std::string& name) {
  size_t second = name.find('k', 1);
  size_t first_men = second - 1, second_men = name.size() - second - 1;
  if (first_men == 2 && second_men == 1) return kTwoOnePawn;
  if (first_men == 3 && second_men == 0) return kThreeNonePawn;
  if (first_men == 2 && second_men == 2) return kTwoTwoPawn;
  return kThreeOnePawn;
}

// Like men of one side: their kind and squares.
struct LikeMen {
  int kind = 0;
  int n = 0;
  int sq[3] = {};
};

// Groups of like men, heaviest kind first.
inline FewOf<LikeMen> GroupsOf(const FewOf<Man>& men) {
  FewOf<LikeMen> groups;
  for (int kind = 4; kind >= 0; kind--) {
    LikeMen g;
    g.kind = kind;
    for (const Man& m : men) {
      if (m.kind == kind) g.sq[g.n++] = m.sq;
    }
    if (g.n > 0) groups.push_back(g);
  }
  return groups;
}

// Group number of like men from their numbers: c1 + C(c2, 2) + C(c3, 3) over sorted numbers.
inline int64_t GroupNumber(int64_t* v, int n) {
  for (int i = 1; i < n && i < 3; i++) {
    for (int j = i; j > 0 && v[j - 1] > v[j]; j--) std::swap(v[j - 1], v[j]);
  }
  int64_t g = 0;
  for (int i = 0; i < n && i < 3; i++) g += Binomial(v[i], i + 1);
  return g;
}

inline int LowerAmong(int sq, const FewOf<int>& squares) {
  int lower = 0;
  for (int s : squares) lower += s < sq;
  return lower;
}

// A placed group: its placement type and squares.
struct PlacedGroup {
  int type;
  LikeMen men;
};

// Placed number of groups (most significant first) beside the second king, with the first
// king's square taken off where that table allows it.
inline int64_t PlacedCombined(const FewOf<PlacedGroup>& groups, int first, int second, int turn) {
  const SmallRule& r = Rule();
  int64_t combined = 0;
  for (const PlacedGroup& g : groups) {
    int64_t p[3];
    for (int i = 0; i < g.men.n; i++) {
      int s = g.men.sq[i] ^ turn;
      p[i] = r.below[g.type][second][s] - (r.allowed[g.type][second][first] && first < s ? 1 : 0);
    }
    int64_t range = r.count[g.type][second] - r.allowed[g.type][second][first];
    combined = combined * Binomial(range, g.men.n) + GroupNumber(p, g.men.n);
  }
  return combined;
}

// Pair offsets of placed men of the given types (in any order) at a king pair; the pair total
// at pair 1806.
inline int64_t PawnOffset(FewOf<int> types, size_t pair) {
  const SmallRule& r = Rule();
  std::sort(types.begin(), types.end(), [](int x, int y) { return x > y; });
  if (types.size() == 1) return r.offsets1[1][types[0]][pair];
  if (types.size() == 2) return r.offsets2[1][types[0]][types[1]][pair];
  return r.offsets3[1][types[0]][types[1]][types[2]][pair];
}

inline FewOf<int> TypesOf(const FewOf<PlacedGroup>& groups) {
  FewOf<int> types;
  for (const PlacedGroup& g : groups) {
    for (int i = 0; i < g.men.n; i++) types.push_back(g.type);
  }
  return types;
}

struct Digit {
  int64_t value;
  int64_t range;
};

// The free pieces' groups in the family's counting order.
inline FewOf<LikeMen> CountingOrder(PawnFamily family, const FewOf<LikeMen>& pieces) {
  FewOf<LikeMen> order = pieces;  // heaviest first
  if (family == kTwoTwoPawn) std::reverse(order.begin(), order.end());
  if (family == kThreeNonePawn) {
    std::stable_sort(order.begin(), order.end(),
                     [](const LikeMen& x, const LikeMen& y) { return x.n < y.n; });
  }
  return order;
}

// Free pieces' digits, group by group in counting order: each piece's square less the squares
// below it among those counted before it; like pieces do not count each other.
inline FewOf<Digit> PieceDigits(const FewOf<LikeMen>& counting, FewOf<int> counted) {
  FewOf<Digit> digits;
  for (const LikeMen& g : counting) {
    int64_t q[3];
    for (int i = 0; i < g.n; i++) q[i] = g.sq[i] - LowerAmong(g.sq[i], counted);
    digits.push_back(Digit{GroupNumber(q, g.n), Binomial(64 - int64_t(counted.size()), g.n)});
    for (int i = 0; i < g.n; i++) counted.push_back(g.sq[i]);
  }
  return digits;
}

// The free digits in order of significance: with two men against two the pawns first, then
// the pieces as counted; in the other families the pieces by kind, heaviest first, then the
// pawns.
inline FewOf<Digit> BySignificance(PawnFamily family, const FewOf<Digit>& pawns,
                                   const FewOf<LikeMen>& counting, const FewOf<Digit>& pieces) {
  FewOf<Digit> digits;
  if (family == kTwoTwoPawn) {
    for (const Digit& d : pawns) digits.push_back(d);
    for (const Digit& d : pieces) digits.push_back(d);
    return digits;
  }
  for (int kind = 4; kind >= 1; kind--) {
    for (size_t i = 0; i < counting.size(); i++) {
      if (counting.begin()[i].kind == kind) digits.push_back(pieces.begin()[i]);
    }
  }
  for (const Digit& d : pawns) digits.push_back(d);
  return digits;
}

// Index of a position of a table with pawns by the rule, flip 0. ep is 127 or the en-passant
// square; one that no pawn of the side to move can take on is ignored.
inline uint64_t PawnRuleIndex(const std::string& name, const Man* board, int count, int mover,
                              int ep) {
  const SmallRule& r = Rule();
  const PawnFamily family = FamilyOf(name);
  FewOf<Man> men;
  for (int i = 0; i < count; i++) men.push_back(board[i]);
  // Both sides with the same men: Black to move is numbered as its colour-exchanged twin with
  // White to move, the board turned top to bottom.
  const size_t second_king = name.find('k', 1);
  if (mover == 1 && name.substr(1, second_king - 1) == name.substr(second_king + 1)) {
    for (Man& m : men) m.colour = 1 - m.colour, m.sq ^= 56;
    if (ep != 127) ep ^= 56;
    mover = 0;
  }
  int king[2] = {-1, -1};
  for (const Man& m : men) {
    if (m.kind == 5) king[m.colour] = m.sq;
  }
  // The side to move's king onto files a-d.
  if (File(king[mover]) >= 4) {
    for (Man& m : men) m.sq = Symmetry(m.sq, 1);
    if (ep != 127) ep = Symmetry(ep, 1);
  }
  FewOf<Man> mine, theirs;
  for (const Man& m : men) {
    if (m.kind == 5) {
      king[m.colour] = m.sq;
    } else {
      (m.colour == mover ? mine : theirs).push_back(m);
    }
  }
  const int sk = king[mover], ok = king[1 - mover];
  FewOf<LikeMen> my_groups = GroupsOf(mine), their_groups = GroupsOf(theirs);

  // Placed groups: the side to move's men, or the other side's pawns for a bare king.
  FewOf<PlacedGroup> placed;
  FewOf<LikeMen> free_pieces;
  LikeMen free_pawns;
  if (!mine.empty()) {
    for (const LikeMen& g : my_groups) placed.push_back(PlacedGroup{g.kind + 1, g});
    for (const LikeMen& g : their_groups) {
      if (g.kind == 0) {
        free_pawns = g;
      } else {
        free_pieces.push_back(g);
      }
    }
  } else {
    for (const LikeMen& g : their_groups) {
      if (g.kind == 0) {
        placed.push_back(PlacedGroup{0, g});
      } else {
        free_pieces.push_back(g);
      }
    }
  }
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedGroup& x, const PlacedGroup& y) {
    return x.men.n != y.men.n ? x.men.n > y.men.n : x.type > y.type;
  });
  FewOf<int> placed_pawns, placed_pieces;
  bool pawn_placed = false;
  for (const PlacedGroup& g : placed) {
    for (int i = 0; i < g.men.n; i++) {
      (g.type <= 1 ? placed_pawns : placed_pieces).push_back(g.men.sq[i]);
    }
    pawn_placed |= g.type <= 1;
  }
  const FewOf<LikeMen> counting = CountingOrder(family, free_pieces);

  // Free digits in counting order: pawns against the placed pawns, pieces against both kings,
  // every pawn, the placed pieces and the pieces counted before them.
  FewOf<Digit> pawn_digit, piece_digits;
  if (free_pawns.n > 0) {
    int64_t q[3];
    for (int i = 0; i < free_pawns.n; i++) {
      q[i] = free_pawns.sq[i] - 8 - LowerAmong(free_pawns.sq[i], placed_pawns);
    }
    pawn_digit.push_back(Digit{GroupNumber(q, free_pawns.n),
                               Binomial(48 - int64_t(placed_pawns.size()), free_pawns.n)});
  }
  FewOf<int> counted = placed_pawns;
  for (int s : placed_pieces) counted.push_back(s);
  for (int i = 0; i < free_pawns.n; i++) counted.push_back(free_pawns.sq[i]);
  counted.push_back(sk);
  counted.push_back(ok);
  piece_digits = PieceDigits(counting, counted);
  const FewOf<Digit> digits = BySignificance(family, pawn_digit, counting, piece_digits);
  uint64_t free_range = 1, free_number = 0;
  for (const Digit& d : digits) {
    free_number = free_number * uint64_t(d.range) + uint64_t(d.value);
    free_range *= uint64_t(d.range);
  }
  const uint64_t normal_range =
      uint64_t(PawnOffset(TypesOf(placed), r.pairs[1].size())) * free_range;

  // En-passant range: the side to move's pawn beside the other's pawn that just stepped.
  FewOf<int> my_pawns, their_pawns;
  for (const Man& m : mine) {
    if (m.kind == 0) my_pawns.push_back(m.sq);
  }
  for (const Man& m : theirs) {
    if (m.kind == 0) their_pawns.push_back(m.sq);
  }
  if (ep != 127 && !my_pawns.empty() && !their_pawns.empty()) {
    const bool up = mover == 0;
    const int advanced = up ? ep - 8 : ep + 8, from = up ? ep + 8 : ep - 8;
    const int toward_a = up ? ep - 7 : ep + 9, toward_h = up ? ep - 9 : ep + 7;
    std::sort(my_pawns.begin(), my_pawns.end());
    int capturer = -1, code = 0;
    for (int s : my_pawns) {
      if (s == toward_a && File(s) != 0) {
        capturer = s, code = File(s) - 1;
        break;
      }
      if (s == toward_h && File(s) != 7) {
        capturer = s, code = File(s) + 7;
        break;
      }
    }
    if (capturer >= 0) {
      // Head: the side to move's pieces placed as groups at the unturned king pair.
      const size_t pair = size_t(r.pair[1][sk][ok]);
      FewOf<PlacedGroup> head;
      for (const PlacedGroup& g : placed) {
        if (g.type > 1) head.push_back(g);
      }
      int64_t H = int64_t(pair);
      if (!head.empty()) H = PawnOffset(TypesOf(head), pair) + PlacedCombined(head, sk, ok, 0);
      // The other side's men but the pawn that stepped, then the side to move's other pawns.
      FewOf<Digit> ep_digits;
      LikeMen others;
      for (int s : their_pawns) {
        if (s != advanced) others.sq[others.n++] = s;
      }
      FewOf<int> against = my_pawns;
      against.push_back(advanced);
      against.push_back(ep);
      against.push_back(from);
      if (others.n > 0) {
        int64_t q[2];
        for (int i = 0; i < others.n; i++) {
          q[i] = others.sq[i] - 8 - LowerAmong(others.sq[i], against);
        }
        ep_digits.push_back(
            Digit{GroupNumber(q, others.n), Binomial(45 - int64_t(my_pawns.size()), others.n)});
      }
      FewOf<int> taken;
      for (const Man& m : men) {
        if (m.kind == 5 || m.colour == mover || m.kind == 0) taken.push_back(m.sq);
      }
      taken.push_back(ep);
      taken.push_back(from);
      FewOf<Digit> ordered =
          BySignificance(family, ep_digits, counting, PieceDigits(counting, taken));
      LikeMen own;
      for (int s : my_pawns) {
        if (s != capturer) own.sq[own.n++] = s;
      }
      if (own.n > 0) {
        FewOf<int> own_against;
        for (int s : {advanced, capturer, ep, from}) own_against.push_back(s);
        int64_t q[2];
        for (int i = 0; i < own.n; i++) q[i] = own.sq[i] - 8 - LowerAmong(own.sq[i], own_against);
        ordered.push_back(Digit{GroupNumber(q, own.n), Binomial(44, own.n)});
      }
      uint64_t N = uint64_t(H);
      for (const Digit& d : ordered) N = N * uint64_t(d.range) + uint64_t(d.value);
      return normal_range + N * 14 + uint64_t(code);
    }
  }

  // Normal index: king pair and placed men on turned squares for Black to move with pawns placed.
  const int turn = mover == 1 && pawn_placed ? 56 : 0;
  const int first = sk ^ turn, second = ok ^ turn;
  const size_t pair = size_t(r.pair[1][first][second]);
  const int64_t V = PawnOffset(TypesOf(placed), pair) + PlacedCombined(placed, first, second, turn);
  return uint64_t(V) * free_range + free_number;
}

// The rule with the row's name taken from the men themselves (the side named first is colour 0).
inline uint64_t PawnRuleOfMen(const std::vector<Man>& men, int mover, int ep) {
  std::string sides[2];
  for (int kind = 4; kind >= 0; kind--) {
    for (const Man& m : men) {
      if (m.kind == kind) sides[m.colour] += "pnbrq"[kind];
    }
  }
  return PawnRuleIndex("k" + sides[0] + "k" + sides[1], men.data(), int(men.size()), mover, ep);
}

// Range of a member: the pair total of its placed men times the free men's range, plus,
// with pawns on both sides, the en-passant range (head values times the other digits' range,
// 14 codes each).
inline uint64_t PawnMemberRange(const std::string& name, int side) {
  const size_t second = name.find('k', 1);
  std::string men[2] = {name.substr(1, second - 1), name.substr(second + 1)};
  const std::string& mine = men[side];
  const std::string& theirs = men[1 - side];
  auto count = [](const std::string& s, char c) { return int(std::count(s.begin(), s.end(), c)); };
  const int my_pawns = count(mine, 'p'), their_pawns = count(theirs, 'p');
  FewOf<int> placed, head;
  for (char c : mine) {
    placed.push_back(Kind(c) + 1);
    if (c != 'p') head.push_back(Kind(c) + 1);
  }
  if (mine.empty()) {
    for (int i = 0; i < their_pawns; i++) placed.push_back(0);
  }
  const int placed_pawns = mine.empty() ? their_pawns : my_pawns;
  const int free_pawns = mine.empty() ? 0 : their_pawns;
  // Free pieces: groups of like pieces, counted in the family's order.
  FewOf<LikeMen> pieces;
  for (int kind = 4; kind >= 1; kind--) {
    LikeMen g;
    g.kind = kind;
    g.n = count(theirs, "pnbrq"[kind]);
    if (g.n > 0) pieces.push_back(g);
  }
  const FewOf<LikeMen> counting = CountingOrder(FamilyOf(name), pieces);
  uint64_t free_range = uint64_t(Binomial(48 - placed_pawns, free_pawns));
  int counted = 2 + int(placed.size()) + free_pawns;
  for (const LikeMen& g : counting) {
    free_range *= uint64_t(Binomial(64 - counted, g.n));
    counted += g.n;
  }
  const uint64_t normal = uint64_t(PawnOffset(placed, Rule().pairs[1].size())) * free_range;
  if (my_pawns == 0 || their_pawns == 0) return normal;
  uint64_t heads =
      head.empty() ? Rule().pairs[1].size() : uint64_t(PawnOffset(head, Rule().pairs[1].size()));
  uint64_t digits =
      uint64_t(Binomial(45 - my_pawns, their_pawns - 1)) * uint64_t(Binomial(44, my_pawns - 1));
  counted = 2 + int(mine.size()) + their_pawns + 2;
  for (const LikeMen& g : counting) {
    digits *= uint64_t(Binomial(64 - counted, g.n));
    counted += g.n;
  }
  return normal + heads * digits * 14;
}

// Attack sets for quick legality tests: does a man of a kind and colour on a square attack a
// square, with the occupied squares blocking sliders?
struct AttackTables {
  uint64_t step[6][2][64];  // pawn (by colour), knight and king: the squares attacked
  uint64_t between[64][64];
  bool diagonal[64][64], straight[64][64];
};

inline const AttackTables& Attack() {
  static const AttackTables* tables = [] {
    AttackTables* t = new AttackTables();
    for (int s = 0; s < 64; s++) {
      for (int d = 0; d < 64; d++) {
        int df = File(d) - File(s), dr = Rank(d) - Rank(s);
        int adf = df < 0 ? -df : df, adr = dr < 0 ? -dr : dr;
        for (int c = 0; c < 2; c++) {
          if (adf == 1 && dr == (c == 0 ? 1 : -1)) t->step[0][c][s] |= uint64_t(1) << d;
          if ((adf == 1 && adr == 2) || (adf == 2 && adr == 1)) {
            t->step[1][c][s] |= uint64_t(1) << d;
          }
          if (adf <= 1 && adr <= 1 && s != d) t->step[5][c][s] |= uint64_t(1) << d;
        }
        t->diagonal[s][d] = adf == adr && adf != 0;
        t->straight[s][d] = (df == 0) != (dr == 0);
        if (t->diagonal[s][d] || t->straight[s][d]) {
          int step = (df > 0) - (df < 0) + 8 * ((dr > 0) - (dr < 0));
          for (int x = s + step; x != d; x += step) t->between[s][d] |= uint64_t(1) << x;
        }
      }
    }
    return t;
  }();
  return *tables;
}

inline bool AttacksSquare(const AttackTables& t, int kind, int colour, int from, int to,
                          uint64_t occupied) {
  if (kind == 0 || kind == 1 || kind == 5) return (t.step[kind][colour][from] >> to) & 1;
  bool line = (kind != 3 && t.diagonal[from][to]) || (kind != 2 && t.straight[from][to]);
  return line && !(t.between[from][to] & occupied);
}

struct PawnMemberReport {
  uint64_t legal = 0;       // legal positions indexed, en-passant ones included
  uint64_t en_passant = 0;  // of them with an en-passant right
  uint64_t top = 0;         // largest index of a legal position, plus one
  uint64_t rejected = 0;    // legal positions given an invalid index or one at or above entries
  uint64_t shared = 0;      // indices given to two positions
  uint64_t overlaps = 0;    // king squares whose index spans overlap another's
  uint64_t rule_checked = 0;
  uint64_t rule_faults = 0;  // indices that differ from PawnRuleIndex
  uint64_t flip_faults = 0;  // flip 1 with the board turned gave another index
  std::string first_fault;
};

// The kings' squares of one king pair to check (side-to-move king first, on files a-d), and for
// a narrowed check the squares the pieces of each side are seen on: XOR 56 where the member
// numbers them on the board turned top to bottom.
struct PawnKings {
  int stm_king, other_king;
  int own_view = 0, their_view = 0;
  bool operator<(const PawnKings& o) const {
    return std::tie(stm_king, other_king, own_view, their_view) <
           std::tie(o.stm_king, o.other_king, o.own_view, o.their_view);
  }
  bool operator==(const PawnKings& o) const { return !(*this < o) && !(o < *this); }
};

// Every legal position of a member (a row with pawns and a side to move) whose kings stand on
// one of the given pairs of squares, and every one of them right after a double step that a
// pawn of the side to move could take. Like men are placed as sets and the side-to-move king
// never leaves files a-d, so no two positions are images of each other: any index given twice
// is shared. Every rule_every-th position is compared with PawnRuleIndex and with the turned
// board under flip 1. With lowest_piece (lowest_pawn) above 0 the pieces (pawns) stand only where
// the square they are seen on is at least that, where their numbers are largest.
inline PawnMemberReport CheckPawnMember(int row, int side, const std::vector<PawnKings>& kings,
                                        uint64_t rule_every, int lowest_piece = 0,
                                        int lowest_pawn = 0) {
  const EGTBDescriptor& d = egtb_table[row];
  const std::string name = d.table_name;
  const EGTBIndexFn fn = d.index_fn[side];
  const uint64_t entries = d.entries[side];
  const AttackTables& at = Attack();
  PawnMemberReport report;

  // Men: the two kings, then the others in name order; like men follow one another.
  Man men[8];
  int slot[8];
  int n = 0, used[2][6] = {};
  const size_t second_king = name.find('k', 1);
  men[n++] = Man{5, side, 0};
  men[n++] = Man{5, 1 - side, 0};
  for (size_t i = 1; i < name.size(); i++) {
    if (i == second_king) continue;
    int colour = i < second_king ? 0 : 1;
    men[n] = Man{Kind(name[i]), colour, 0};
    slot[n] = men[n].kind * 3 + used[colour][men[n].kind]++;
    n++;
  }
  slot[0] = slot[1] = 15;
  EGTBSquareList lists[2];
  for (int i = 0; i < 16; i++) lists[0][i] = lists[1][i] = -1;

  std::vector<uint64_t> normal, passant, bitmap;
  std::vector<std::pair<uint64_t, uint64_t>> spans;
  uint64_t counter = 0;
  auto fault = [&](const char* what, uint64_t index, int ep) {
    if (!report.first_fault.empty()) return;
    report.first_fault = std::string(what) + " " + name + (side ? " btm:" : " wtm:");
    for (int i = 0; i < n; i++) {
      report.first_fault +=
          " " + std::to_string(men[i].colour) + "pnbrqk"[men[i].kind] + std::to_string(men[i].sq);
    }
    report.first_fault += " ep " + std::to_string(ep) + " index " + std::to_string(index);
  };
  auto record = [&](int ep, std::vector<uint64_t>& into) {
    uint64_t index = fn(lists[0], lists[1], ep, 0);
    report.legal++;
    if (rule_every != 0 && ++counter % rule_every == 0) {
      report.rule_checked++;
      if (PawnRuleIndex(name, men, n, side, ep) != index) {
        report.rule_faults++;
        fault("rule", index, ep);
      }
      EGTBSquareList turned[2];
      for (int i = 0; i < 16; i++) {
        turned[0][i] = lists[0][i] ^ 56;
        turned[1][i] = lists[1][i] ^ 56;
      }
      if (fn(turned[0], turned[1], ep == 127 ? ep : ep ^ 56, 1) != index) {
        report.flip_faults++;
        fault("flip", index, ep);
      }
    }
    if (index >= entries) {
      report.rejected++;
      fault("rejected", index, ep);
      return;
    }
    report.top = std::max(report.top, index + 1);
    into.push_back(index);
  };
  // Indices of one pair of king squares: none twice, and their span noted.
  auto settle = [&](std::vector<uint64_t>& v) {
    if (v.empty()) return;
    auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    uint64_t low = *lo, high = *hi;
    bitmap.assign(size_t((high - low) / 64 + 1), 0);
    for (uint64_t x : v) {
      uint64_t bit = uint64_t(1) << ((x - low) % 64);
      uint64_t& word = bitmap[size_t((x - low) / 64)];
      if (word & bit) {
        report.shared++;
        if (report.first_fault.empty()) {
          report.first_fault = name + " shared index " + std::to_string(x);
        }
      }
      word |= bit;
    }
    spans.push_back({low, high});
    v.clear();
  };
  auto leaf = [&](uint64_t occupied) {
    const int victim = men[1].sq;
    for (int i = 2; i < n; i++) {
      if (men[i].colour == side &&
          AttacksSquare(at, men[i].kind, side, men[i].sq, victim, occupied)) {
        return;
      }
    }
    record(127, normal);
    // Right after a double step of one of the other side's pawns, when one of the side to
    // move's pawns stands beside it and the squares it passed are empty.
    const int dir = side == 0 ? -8 : 8;  // the other side's direction of travel
    for (int i = 2; i < n; i++) {
      const Man& stepped = men[i];
      if (stepped.kind != 0 || stepped.colour == side) continue;
      if (Rank(stepped.sq) != (side == 0 ? 4 : 3)) continue;
      int passed = stepped.sq - dir, from = stepped.sq - 2 * dir;
      if (occupied & ((uint64_t(1) << passed) | (uint64_t(1) << from))) continue;
      bool beside = false;
      for (int j = 2; j < n; j++) {
        beside |=
            men[j].kind == 0 && men[j].colour == side && Rank(men[j].sq) == Rank(stepped.sq) &&
            (File(men[j].sq) - File(stepped.sq) == 1 || File(stepped.sq) - File(men[j].sq) == 1);
      }
      if (beside) {
        report.en_passant++;
        record(passed, passant);
      }
    }
  };
  int view[2] = {0, 0};
  auto place = [&](auto& self, int i, uint64_t occupied) -> void {
    if (i == n) {
      leaf(occupied);
      return;
    }
    Man& m = men[i];
    const bool like = men[i - 1].kind == m.kind && men[i - 1].colour == m.colour;
    int lowest = like ? men[i - 1].sq + 1 : 0, highest = 63;
    if (m.kind == 0) lowest = std::max(lowest, 8), highest = 55;
    for (int s = lowest; s <= highest; s++) {
      if (occupied & (uint64_t(1) << s)) continue;
      const int seen_on = s ^ (m.colour == side ? view[0] : view[1]);
      if (seen_on < (m.kind == 0 ? lowest_pawn : lowest_piece)) continue;
      m.sq = s;
      lists[m.colour][slot[i]] = s;
      self(self, i + 1, occupied | (uint64_t(1) << s));
    }
  };
  for (const PawnKings& k : kings) {
    men[0].sq = k.stm_king, men[1].sq = k.other_king;
    lists[side][15] = k.stm_king, lists[1 - side][15] = k.other_king;
    view[0] = k.own_view, view[1] = k.their_view;
    place(place, 2, (uint64_t(1) << k.stm_king) | (uint64_t(1) << k.other_king));
    settle(normal);
    settle(passant);
  }
  std::sort(spans.begin(), spans.end());
  for (size_t i = 1; i < spans.size(); i++) {
    if (spans[i].first <= spans[i - 1].second) report.overlaps++;
  }
  return report;
}

// King squares (side-to-move king first, normalised) of a king-pair number as the member
// numbers it: on turned squares for Black to move in a table whose placed men include pawns.
inline PawnKings KingsOfPair(int pair, bool turned) {
  auto [first, second] = Rule().pairs[1][size_t(pair)];
  return turned ? PawnKings{first ^ 56, second ^ 56} : PawnKings{first, second};
}

// Whether a member numbers its king pair on turned squares: Black to move, and pawns among
// the men it places (its own, or the other side's when its king is alone).
inline bool TurnedMember(const std::string& name, int side) {
  if (side == 0) return false;
  size_t second = name.find('k', 1);
  std::string mine = name.substr(second + 1), theirs = name.substr(1, second - 1);
  return mine.find('p') != std::string::npos ||
         (mine.empty() && theirs.find('p') != std::string::npos);
}

}  // namespace egtb_ref
