// Whole king pairs of every pawnless five- and six-man member: every legal position of the last
// pair (side-to-move king d4, other king h8), and of seventeen pairs spread over the 462 in the
// five-man members. The largest legal index is entries - 1, every index is the one the rule
// gives square by square, lies within its king pair's own indices and is shared by no other
// position of the pair.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference_pawnless.h"

namespace {

struct Job {
  int row, side, pair;
};

TEST(EGTBPawnlessExhaustive, KingPairs) {
  EGTBBuildIndexTables();
  const auto& pairs = egtb_ref::Rule().pairs[0];
  const int last = int(pairs.size()) - 1;
  std::vector<Job> jobs;
  const auto members = egtb_ref::PawnlessMembers();
  for (const auto& [row, side] : members) {
    jobs.push_back({row, side, last});
    if (std::strlen(egtb_table[row].table_name) == 5) {
      for (int p = 0; p < last; p += 29) jobs.push_back({row, side, p});
    }
  }
  ASSERT_EQ(members.size(), 2u * (40 + 20 + 55 + 80));
  std::vector<egtb_ref::PairReport> reports(jobs.size());
  std::atomic<size_t> next{0};
  unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; w++) {
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();) {
        const Job& j = jobs[i];
        reports[i] = egtb_ref::CheckPawnlessPair(j.row, j.side, pairs[size_t(j.pair)].first,
                                                 pairs[size_t(j.pair)].second);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& [row, side] : members) {
    egtb_ref::PairReport total;
    for (size_t i = 0; i < jobs.size(); i++) {
      if (jobs[i].row != row || jobs[i].side != side) continue;
      EXPECT_GT(reports[i].legal, 0u) << "pair " << jobs[i].pair;
      total.Add(reports[i]);
    }
    SCOPED_TRACE(std::string(egtb_table[row].table_name) + (side ? " btm" : " wtm"));
    EXPECT_EQ(total.top, egtb_table[row].entries[side]);
    EXPECT_EQ(total.rejected, 0u) << total.first_fault;
    EXPECT_EQ(total.shared, 0u) << total.first_fault;
    EXPECT_EQ(total.out_of_span, 0u) << total.first_fault;
    EXPECT_EQ(total.rule_faults, 0u) << total.first_fault;
  }
}

}  // namespace
