// Every legal position of every five-man member with pawns, over all 1806 king pairs, and of
// every six-man member with pawns over the first, middle and last king pairs, each with every
// en-passant right: no index shared by two positions, none at or above entries, the largest one
// entries - 1, and a sample of them equal to the rule worked out square by square.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "egtb/egtb.h"
#include "tests/unit/egtb_reference_pawns.h"

namespace {

struct Job {
  int row;
  int side;
  std::vector<std::pair<int, int>> kings;
};

// Runs the jobs on up to eight threads and sums each member's reports.
std::vector<egtb_ref::PawnMemberReport> RunJobs(const std::vector<Job>& jobs, uint64_t rule_every) {
  std::vector<egtb_ref::PawnMemberReport> reports(jobs.size());
  std::atomic<size_t> next{0};
  unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; w++) {
    threads.emplace_back([&] {
      for (size_t i; (i = next++) < jobs.size();) {
        reports[i] =
            egtb_ref::CheckPawnMember(jobs[i].row, jobs[i].side, jobs[i].kings, rule_every);
      }
    });
  }
  for (std::thread& t : threads) t.join();
  return reports;
}

void Expect(const Job& job, const egtb_ref::PawnMemberReport& r, bool top_included) {
  SCOPED_TRACE(std::string(egtb_table[job.row].table_name) + (job.side ? " btm" : " wtm"));
  EXPECT_GT(r.legal, 0u);
  if (top_included) {
    EXPECT_EQ(r.top, egtb_table[job.row].entries[job.side]);
  }
  EXPECT_EQ(r.rejected, 0u) << r.first_fault;
  EXPECT_EQ(r.shared, 0u) << r.first_fault;
  EXPECT_EQ(r.overlaps, 0u);
  EXPECT_GT(r.rule_checked, 0u);
  EXPECT_EQ(r.rule_faults, 0u) << r.first_fault;
}

TEST(EGTBPawnExhaustive, FiveManMembers) {
  EGTBBuildIndexTables();
  std::vector<std::pair<int, int>> all;
  for (int pair = 0; pair < EGTB_PAWN_KING_PAIRS; pair++) {
    all.push_back(egtb_ref::KingsOfPair(pair, false));
  }
  std::vector<Job> jobs;
  for (int row = 36; row <= 145; row++) {
    if (std::string(egtb_table[row].table_name).find('p') == std::string::npos) continue;
    for (int side = 0; side < 2; side++) jobs.push_back(Job{row, side, all});
  }
  ASSERT_EQ(jobs.size(), 100u);
  std::vector<egtb_ref::PawnMemberReport> reports = RunJobs(jobs, 997);
  for (size_t i = 0; i < jobs.size(); i++) Expect(jobs[i], reports[i], true);
}

// Six men: king pairs 0, 1, 902, 903, 1804 and 1805 in the member's own numbering, and the
// last pair on unturned squares too, where the en-passant range ends.
TEST(EGTBPawnExhaustive, SixManMembers) {
  EGTBBuildIndexTables();
  std::vector<Job> jobs;
  for (int row = 201; row <= EGTB_ROWS; row++) {
    const std::string name = egtb_table[row].table_name;
    if (name.find('p') == std::string::npos) continue;
    for (int side = 0; side < 2; side++) {
      const bool turned = egtb_ref::TurnedMember(name, side);
      std::set<std::pair<int, int>> kings = {egtb_ref::KingsOfPair(1805, false)};
      for (int pair : {0, 1, 902, 903, 1804, 1805}) {
        kings.insert(egtb_ref::KingsOfPair(pair, turned));
      }
      jobs.push_back(Job{row, side, std::vector<std::pair<int, int>>(kings.begin(), kings.end())});
    }
  }
  ASSERT_EQ(jobs.size(), 320u);
  std::vector<egtb_ref::PawnMemberReport> reports = RunJobs(jobs, 997);
  for (size_t i = 0; i < jobs.size(); i++) Expect(jobs[i], reports[i], true);
}

}  // namespace
