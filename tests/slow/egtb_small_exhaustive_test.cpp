// Every legal position of every four-man member (rows 6-35, both sides to move, en-passant
// positions of kpkp included): indices below entries, the largest legal one entries - 1,
// indices shared only by symmetric images, the colour flip, and each index equal to the one the
// rule gives square by square.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference.h"

namespace {

TEST(EGTBSmallExhaustive, FourMenMembers) {
  EGTBBuildIndexTables();
  std::vector<std::pair<int, int>> members;
  for (int row = 6; row <= 35; row++) {
    for (int side = 0; side < 2; side++) members.push_back({row, side});
  }
  std::vector<egtb_ref::MemberReport> reports(members.size());
  std::atomic<size_t> next{0};
  unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; w++) {
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < members.size();) {
        reports[i] = egtb_ref::CheckMember(members[i].first, members[i].second);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t i = 0; i < members.size(); i++) {
    const egtb_ref::MemberReport& r = reports[i];
    int row = members[i].first, side = members[i].second;
    SCOPED_TRACE(std::string(egtb_table[row].table_name) + (side ? " btm" : " wtm"));
    EXPECT_GT(r.legal, 0u);
    EXPECT_EQ(r.top, egtb_table[row].entries[side]);
    EXPECT_EQ(r.rejected, 0u) << r.first_fault;
    EXPECT_EQ(r.shared, 0u) << r.first_fault;
    EXPECT_EQ(r.flip_faults, 0u);
    EXPECT_EQ(r.rule_faults, 0u) << r.first_fault;
  }
}

}  // namespace
