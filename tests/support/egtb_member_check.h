// The check of the index functions of whole families of tables, shared by the unit tests and the
// slow tests. Each legal position of a member (a table and a side to move) is indexed; the indices
// must lie below the catalogue's entries, be shared only by board images of one another, follow
// the colour flip and equal the family's own rule. The full form places the kings on every pair
// of squares and finds the largest index as well; a sampled form only on a fixed-seed draw of
// king pairs together with their board images, so that positions that may share an index still
// meet in the sample.
//
// A new family of tables adds its row to egtb_families, with the king pairs drawn per member in
// the unit tests (a few seconds for all families under the sanitizers) and in the slow tests (the
// whole slow label runs in every CI run, within minutes). TOLVIN_EGTB_EVERY_PAIR=1 in the
// environment makes the slow tests check every position of every family that CheckMember serves
// (over every pair it keeps 8 bytes per entry of the member); a family with a check of its own
// says what it takes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference.h"
#include "tests/unit/egtb_reference_pawnless.h"
#include "tests/unit/egtb_reference_pawns.h"

namespace egtb_ref {

struct MemberReport;

struct EGTBFamily {
  const char* name;
  int first_row, last_row;  // its rows of the catalogue
  // The index of a legal position by the family's rule, worked out from the board rules alone.
  uint64_t (*rule)(const std::vector<Man>& men, int mover, int ep);
  // King pairs drawn per member in the unit and in the slow tests; 0: every pair.
  int unit_pairs, slow_pairs;
  // The rows of the range that the family holds (null: all of them).
  bool (*holds)(int row) = nullptr;
  // For families whose tables are too large to place the kings on every pair of squares: a check
  // of its own that picks the positions for the unit or the slow form (null: CheckMember).
  MemberReport (*check)(int row, int side, bool slow) = nullptr;
};

inline bool PawnlessRow(int row) {
  return std::string(egtb_table[row].table_name).find('p') == std::string::npos;
}
inline MemberReport CheckPawnlessMember(int row, int side, bool slow);
inline bool PawnRow(int row) { return !PawnlessRow(row); }
inline MemberReport CheckPawnFamilyMember(int row, int side, bool slow);

inline const EGTBFamily egtb_families[] = {
    {"three men", 1, 5, SmallRuleIndex, 0, 0},
    {"four men", 6, 35, SmallRuleIndex, 3, 0},
    {"five men, two against one, without pawns", 36, 110, PawnlessRule, 0, 0, PawnlessRow,
     CheckPawnlessMember},
    {"five men, three against none, without pawns", 111, 145, PawnlessRule, 0, 0, PawnlessRow,
     CheckPawnlessMember},
    {"six men, two against two, without pawns", 146, 200, PawnlessRule, 0, 0, nullptr,
     CheckPawnlessMember},
    {"six men, three against one, without pawns", 266, 345, PawnlessRule, 0, 0, nullptr,
     CheckPawnlessMember},
    {"five men, two against one, with pawns", 36, 110, PawnRuleOfMen, 0, 0, PawnRow,
     CheckPawnFamilyMember},
    {"five men, three against none, with pawns", 111, 145, PawnRuleOfMen, 0, 0, PawnRow,
     CheckPawnFamilyMember},
    {"six men, two against two, with pawns", 201, 265, PawnRuleOfMen, 0, 0, nullptr,
     CheckPawnFamilyMember},
    {"six men, three against one, with pawns", 346, 440, PawnRuleOfMen, 0, 0, nullptr,
     CheckPawnFamilyMember},
};

struct MemberReport {
  uint64_t legal = 0;        // legal positions indexed (en-passant ones included)
  uint64_t top = 0;          // largest index of a legal position, plus one
  uint64_t rejected = 0;     // legal positions given an invalid index or one at or above entries
  uint64_t shared = 0;       // indices shared by positions that are no images of each other
  uint64_t flip_faults = 0;  // flip 1 with the board turned gave another index
  uint64_t rule_faults = 0;  // the index differs from the family's rule
  bool whole_top = false;    // the positions checked include those of the largest indices
  std::string first_fault;
};

// Pawnless tables of five and six men: whole normalised king pairs, where every position is the
// only one of its images and every pair's indices lie in a span of their own (see
// CheckPawnlessPair). The unit form takes the last king pair (d4, h8) with the men on ranks 7-8,
// where the largest indices lie; the slow form every position of the last pair and, for five men,
// of seventeen pairs spread over the 462.
inline MemberReport CheckPawnlessMember(int row, int side, bool slow) {
  const auto& pairs = Rule().pairs[0];
  const int last = int(pairs.size()) - 1;
  std::vector<int> chosen{last};
  if (slow && std::string(egtb_table[row].table_name).size() == 5) {
    for (int p = 0; p < last; p += 29) chosen.push_back(p);
  }
  PairReport total;
  for (int p : chosen) {
    PairReport r = CheckPawnlessPair(row, side, pairs[size_t(p)].first, pairs[size_t(p)].second,
                                     slow ? 0 : 48);
    if (r.legal == 0 && total.first_fault.empty()) {
      total.first_fault = "no legal position in king pair " + std::to_string(p);
    }
    total.Add(r);
  }
  MemberReport report;
  report.legal = total.legal;
  report.top = total.top;
  report.rejected = total.rejected;
  report.shared = total.shared + total.out_of_span;
  report.flip_faults = total.flip_faults;
  report.rule_faults = total.rule_faults;
  report.whole_top = true;
  report.first_fault = total.first_fault;
  return report;
}

// Tables with pawns of five and six men: whole king pairs with the side-to-move king on files
// a-d, like men placed as sets, so that no two positions are images of one another, and every
// pair's indices in a span of their own (see CheckPawnMember). The unit form takes the last king
// pair, where the largest indices lie, in the member's numbering and unturned (where an
// en-passant range ends), for six men with the pieces on the two ranks and the pawns on the four
// ranks where their numbers are largest (a sample that may miss the largest legal index, which
// can need a man far below to block a check); the slow form every position of every 19th king
// pair and the last for five men, and of king pairs 0, 1804 and 1805 for six (with
// TOLVIN_EGTB_EVERY_PAIR=1: every pair for five men, pairs 0, 1, 902, 903, 1804 and 1805 for
// six).
inline MemberReport CheckPawnFamilyMember(int row, int side, bool slow) {
  const EGTBDescriptor& d = egtb_table[row];
  const std::string name = d.table_name;
  const bool six = name.size() == 6, turned = TurnedMember(name, side);
  // A symmetric row's Black-to-move member numbers the board turned, both sides' men alike.
  const bool symmetric = side == 1 && (d.table_flags & EGTB_SYMMETRIC);
  const char* every = getenv("TOLVIN_EGTB_EVERY_PAIR");
  const bool every_pair = every && every[0] == '1';
  std::vector<int> pairs{EGTB_PAWN_KING_PAIRS - 1};
  if (slow && six) {
    pairs =
        every_pair ? std::vector<int>{0, 1, 902, 903, 1804, 1805} : std::vector<int>{0, 1804, 1805};
  }
  if (slow && !six) {
    for (int p = 0; p < EGTB_PAWN_KING_PAIRS - 1; p += every_pair ? 1 : 19) pairs.push_back(p);
  }
  std::vector<PawnKings> kings;
  for (int p : pairs) {
    PawnKings k = KingsOfPair(p, turned);
    k.own_view = turned ? 56 : 0;
    k.their_view = symmetric ? 56 : 0;
    kings.push_back(k);
  }
  if (turned && !symmetric) kings.push_back(KingsOfPair(EGTB_PAWN_KING_PAIRS - 1, false));
  if (slow || !six) {
    for (PawnKings& k : kings) k.own_view = k.their_view = 0;
  }
  std::sort(kings.begin(), kings.end());
  kings.erase(std::unique(kings.begin(), kings.end()), kings.end());
  const uint64_t rule_every = slow ? 997 : six ? 53 : 101;
  const int lowest_piece = slow || !six ? 0 : 48, lowest_pawn = slow || !six ? 0 : 24;
  const PawnMemberReport r =
      CheckPawnMember(row, side, kings, rule_every, lowest_piece, lowest_pawn);
  MemberReport report;
  report.legal = r.legal;
  report.top = r.top;
  report.rejected = r.rejected;
  report.shared = r.shared + r.overlaps;
  report.flip_faults = r.flip_faults;
  report.rule_faults = r.rule_faults + (r.rule_checked == 0 ? 1 : 0);
  report.whole_top = slow || !six;
  report.first_fault = r.rule_checked == 0 ? "no position compared with the rule" : r.first_fault;
  return report;
}

// The kings' squares of one placement: the first king's, then the second's.
using KingPair = std::pair<int, int>;

inline bool KingsApart(int a, int b) {
  return a != b && (std::abs(File(a) - File(b)) > 1 || std::abs(Rank(a) - Rank(b)) > 1);
}

// Every pair of squares the kings may stand on, or `draws` pairs drawn with a seed of the member
// and every board image of each (two with pawns, the file mirror; eight without).
inline std::vector<KingPair> KingPairs(int row, int side, bool pawns, int draws) {
  std::vector<KingPair> pairs;
  if (draws == 0) {
    for (int a = 0; a < 64; a++)
      for (int b = 0; b < 64; b++)
        if (KingsApart(a, b)) pairs.push_back({a, b});
    return pairs;
  }
  std::mt19937 rng(static_cast<uint32_t>(2 * row + side + 1));
  std::uniform_int_distribution<int> square(0, 63);
  while (draws > 0) {
    int a = square(rng), b = square(rng);
    if (!KingsApart(a, b)) continue;
    draws--;
    for (int g = 0; g < (pawns ? 2 : 8); g++) pairs.push_back({Symmetry(a, g), Symmetry(b, g)});
  }
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  return pairs;
}

// Which positions took each index. Over every position one key per index; over a sample, the
// (index, key) pairs, sorted at the end, so that memory follows the sample and not the table.
class IndexOwners {
 public:
  IndexOwners(uint64_t entries, bool every_position) : dense_(every_position) {
    if (dense_) owner_.assign(entries, 0);
  }
  // Returns false when the index is already another position's that is no image of this one.
  bool Take(uint64_t index, uint64_t key) {
    if (!dense_) {
      taken_.push_back({index, key + 1});
      return true;
    }
    if (owner_[index] == 0) owner_[index] = key + 1;
    return owner_[index] == key + 1;
  }
  // Shared indices found only now (the sampled form); the first one in *index.
  uint64_t SharedInSample(uint64_t* index) {
    std::sort(taken_.begin(), taken_.end());
    uint64_t shared = 0;
    for (size_t i = 1; i < taken_.size(); i++) {
      if (taken_[i].first == taken_[i - 1].first && taken_[i].second != taken_[i - 1].second) {
        if (shared++ == 0) *index = taken_[i].first;
      }
    }
    return shared;
  }

 private:
  bool dense_;
  std::vector<uint64_t> owner_;
  std::vector<std::pair<uint64_t, uint64_t>> taken_;
};

// Indexes every legal position of one member with the kings on `draws` drawn pairs of squares
// and their images, or on every pair (draws 0).
inline MemberReport CheckMember(const EGTBFamily& family, int row, int side, int draws) {
  const EGTBDescriptor& d = egtb_table[row];
  EGTBIndexFn fn = d.index_fn[side];
  const uint64_t entries = d.entries[side];
  std::vector<Man> men{{5, 0, 0}, {5, 1, 0}};
  const std::string name = d.table_name;
  const size_t second_king = name.find('k', 1);
  for (size_t i = 1; i < name.size(); i++) {
    if (i != second_king) men.push_back(Man{Kind(name[i]), i < second_king ? 0 : 1, 0});
  }
  // Role order for like-men runs: the men of each side sorted by kind, the king first.
  std::stable_sort(men.begin(), men.end(), [](const Man& x, const Man& y) {
    return x.colour != y.colour ? x.colour < y.colour : x.kind > y.kind;
  });
  const bool pawns = name.find('p') != std::string::npos;
  const int n = static_cast<int>(men.size());
  int king[2] = {-1, -1};
  std::vector<int> others;
  for (int i = 0; i < n; i++) {
    if (men[i].kind == 5) king[men[i].colour] = i;
    else others.push_back(i);
  }
  IndexOwners owners(entries, draws == 0);
  MemberReport report;
  auto describe = [&](const char* what, uint64_t index, int ep) {
    if (!report.first_fault.empty()) return;
    report.first_fault = std::string(what) + " " + name + (side ? " btm:" : " wtm:");
    for (const Man& m : men)
      report.first_fault += " " + std::to_string(m.colour) + "pnbrqk"[m.kind] + std::to_string(m.sq);
    report.first_fault += " ep " + std::to_string(ep) + " index " + std::to_string(index);
  };
  auto record = [&](int ep) {
    EGTBSquareList a, b;
    ToLists(men, a, b);
    const uint64_t index = fn(a, b, ep, 0);
    report.legal++;
    EGTBSquareList ta, tb;
    for (int i = 0; i < 16; i++) ta[i] = a[i] ^ 56, tb[i] = b[i] ^ 56;
    if (fn(ta, tb, ep == 127 ? ep : ep ^ 56, 1) != index) report.flip_faults++;
    if (family.rule(men, side, ep) != index) {
      report.rule_faults++;
      describe("rule", index, ep);
    }
    if (index >= entries) {
      report.rejected++;
      describe("rejected", index, ep);
      return;
    }
    report.top = std::max(report.top, index + 1);
    if (!owners.Take(index, CanonicalKey(men, ep, pawns))) {
      report.shared++;
      describe("shared", index, ep);
    }
  };
  // The position as it stands, and right after a double step of the other side's pawn when a
  // pawn of the side to move stands beside it.
  auto record_position = [&](uint64_t occupied) {
    if (!Legal(men, side)) return;
    record(127);
    for (const Man& stepped : men) {
      if (stepped.kind != 0 || stepped.colour == side) continue;
      const int dir = stepped.colour == 0 ? 8 : -8;  // its direction of travel
      if (Rank(stepped.sq) != (stepped.colour == 0 ? 3 : 4)) continue;
      const int passed = stepped.sq - dir, from = stepped.sq - 2 * dir;
      if (occupied & ((uint64_t(1) << passed) | (uint64_t(1) << from))) continue;
      bool capture = false;
      for (const Man& m : men) {
        if (m.kind == 0 && m.colour == side && Rank(m.sq) == Rank(stepped.sq) &&
            std::abs(File(m.sq) - File(stepped.sq)) == 1) {
          capture = true;
        }
      }
      if (capture) record(passed);
    }
  };

  for (const KingPair& kings : KingPairs(row, side, pawns, draws)) {
    men[size_t(king[0])].sq = kings.first;
    men[size_t(king[1])].sq = kings.second;
    const uint64_t kings_at = (uint64_t(1) << kings.first) | (uint64_t(1) << kings.second);
    // Every placement of the other men on the squares left, squares distinct.
    const int m = static_cast<int>(others.size());
    if (m == 0) {
      record_position(kings_at);
      continue;
    }
    std::vector<int> at(size_t(m), -1);
    int level = 0;
    uint64_t occupied = kings_at;
    while (level >= 0) {
      if (at[size_t(level)] >= 0) occupied &= ~(uint64_t(1) << at[size_t(level)]);
      do {
        at[size_t(level)]++;
      } while (at[size_t(level)] < 64 && (occupied & (uint64_t(1) << at[size_t(level)])));
      if (at[size_t(level)] >= 64) {
        at[size_t(level)] = -1;
        level--;
        continue;
      }
      occupied |= uint64_t(1) << at[size_t(level)];
      men[size_t(others[size_t(level)])].sq = at[size_t(level)];
      if (level + 1 < m) {
        level++;
        continue;
      }
      record_position(occupied);
    }
  }
  uint64_t first_shared = 0;
  const uint64_t shared = owners.SharedInSample(&first_shared);
  if (shared) {
    report.shared += shared;
    if (report.first_fault.empty())
      report.first_fault = "shared " + name + (side ? " btm" : " wtm") + " index " +
                           std::to_string(first_shared) + " by positions that are no images";
  }
  return report;
}

enum class CheckForm { kUnit, kSlow };

// Checks every member of every family in the unit or the slow tests' form, on up to eight
// threads, and expects each sound; the largest index must be entries - 1 where every king pair
// was placed.
inline void ExpectSoundFamilies(CheckForm form) {
  const bool slow = form == CheckForm::kSlow;
  EGTBBuildIndexTables();
  const char* every = getenv("TOLVIN_EGTB_EVERY_PAIR");
  const bool every_pair = slow && every && every[0] == '1';
  struct Member {
    const EGTBFamily* family;
    int row, side;
    MemberReport report;
  };
  auto draws_of = [&](const EGTBFamily& family) {
    return every_pair ? 0 : slow ? family.slow_pairs : family.unit_pairs;
  };
  std::vector<Member> members;
  for (const EGTBFamily& family : egtb_families) {
    for (int row = family.first_row; row <= family.last_row; row++) {
      if (family.holds && !family.holds(row)) continue;
      for (int side = 0; side < 2; side++) members.push_back({&family, row, side, {}});
    }
  }
  std::atomic<size_t> next{0};
  const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; w++) {
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < members.size();) {
        Member& m = members[i];
        m.report = m.family->check ? m.family->check(m.row, m.side, slow)
                                   : CheckMember(*m.family, m.row, m.side, draws_of(*m.family));
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const Member& m : members) {
    const MemberReport& r = m.report;
    SCOPED_TRACE(std::string(m.family->name) + ": " + egtb_table[m.row].table_name +
                 (m.side ? " btm" : " wtm"));
    EXPECT_GT(r.legal, 0u);
    if (r.whole_top || (!m.family->check && draws_of(*m.family) == 0)) {
      EXPECT_EQ(r.top, egtb_table[m.row].entries[m.side]);
    }
    EXPECT_EQ(r.rejected, 0u) << r.first_fault;
    EXPECT_EQ(r.shared, 0u) << r.first_fault;
    EXPECT_EQ(r.flip_faults, 0u);
    EXPECT_EQ(r.rule_faults, 0u) << r.first_fault;
  }
}

}  // namespace egtb_ref
