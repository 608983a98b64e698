// Leaf counts of the move generators (perft) and the raw speed of generation and make/unmake
// (perf), both on block 0's position. perft is timed with the processor clock, perf with the
// monotonic wall clock.
#include <cstdio>
#include <ctime>

#include "engine/engine.h"
#include "platform/platform.h"

uint64_t perft_total;

namespace {

// Set when a line is too deep for the block's move buffer; the count then stops short.
bool perft_buffer_full;

clock_t WaitForClockTick() {
  const clock_t start = clock();
  clock_t now;
  while ((now = clock()) == start) {
  }
  return now;
}

double SecondsSince(clock_t start) {
  const long milliseconds = static_cast<long>((clock() - start) * 1000 / CLOCKS_PER_SEC);
  return milliseconds / 1000.0;
}

// How many moves of the list leave wtm's king unattacked; the same count as making each move
// and testing the king, but only en passant and moves out of check are actually made.
uint64_t CountLegalMoves(search_block* tree, int ply, int wtm, const packed_move* start,
                         const packed_move* end) {
  const position_record& p = tree->position;
  const int king = p.king_squares[wtm];
  uint64_t legal = 0;
  if (IsSquareAttacked(tree, king, wtm ^ 1)) {
    for (const packed_move* m = start; m < end; m++) {
      MakeMove(tree, ply, *m, wtm);
      legal += !InCheck(tree, wtm);
      UnmakeMove(tree, ply, *m, wtm);
    }
    return legal;
  }
  const bitboard pinned = PinnedMen(p, wtm);
  for (const packed_move* m = start; m < end; m++) {
    const int from = MoveFrom(*m), to = MoveTo(*m);
    if (from == king) {
      // Castling was generated only over unattacked squares; with the king not in check no
      // slider line to the target runs through the king's square.
      const int step = to - from;
      legal += (step == 2 || step == -2) || !IsSquareAttacked(tree, to, wtm ^ 1);
    } else if (MovePiece(*m) == kPawn && MoveCaptured(*m) == kPawn && !p.board[to]) {
      MakeMove(tree, ply, *m, wtm);
      legal += !InCheck(tree, wtm);
      UnmakeMove(tree, ply, *m, wtm);
    } else {
      legal += !(pinned & set_mask[from]) || square_direction[king][to] == square_direction[king][from];
    }
  }
  return legal;
}

}  // namespace

void CountPerft(search_block* tree, int ply, int depth, int wtm) {
  packed_move* const start = tree->move_bounds[ply];
  if (start + kMaxMovesPerPosition > tree->move_buffer + kMoveBufferSize) {
    perft_buffer_full = true;
    return;
  }
  packed_move* end = GenerateCaptures(tree, ply, wtm, start);
  for (const packed_move* m = start; m < end; m++)
    if (MoveCaptured(*m) == kKing) return;  // the move that led here left its king en prise
  end = GenerateQuietMoves(tree, ply, wtm, end);
  tree->move_bounds[ply + 1] = end;
  if (depth == 1) {
    perft_total += CountLegalMoves(tree, ply, wtm, start, end);
    return;
  }
  for (const packed_move* m = start; m < end && !perft_buffer_full; m++) {
    MakeMove(tree, ply, *m, wtm);
    CountPerft(tree, ply + 1, depth - 1, wtm ^ 1);
    UnmakeMove(tree, ply, *m, wtm);
  }
}

void RunPerft(int depth) {
  if (depth < 1 || depth > 63) {
    PrintLog(kDisplayGeneral, "usage:  perft <maxply>\n");
    return;
  }
  search_block* tree = search_blocks[0];
  if (!tree) return;
  const clock_t start = WaitForClockTick();
  tree->ply_states[1] = tree->ply_states[0];
  tree->move_bounds[1] = tree->move_buffer;
  perft_total = 0;
  perft_buffer_full = false;
  CountPerft(tree, 1, depth, side_to_move);
  if (perft_buffer_full) printf("ERROR.  perft depth too large for the move buffer, count incomplete\n");
  printf("total moves=%llu  time=%.2f\n", static_cast<unsigned long long>(perft_total),
         SecondsSince(start));
  fflush(stdout);
}

namespace {

// Milliseconds of the monotonic wall clock, taken once its reading has just changed.
uint64_t WaitForMillisecond() {
  const uint64_t start = MonotonicMilliseconds();
  uint64_t now;
  while ((now = MonotonicMilliseconds()) == start) {
  }
  return now;
}

// Prints the count and its rate; the rate over at least one millisecond.
void PrintPerfRate(const char* what, uint64_t count, uint64_t start) {
  const uint64_t milliseconds = MonotonicMilliseconds() - start;
  const double seconds = milliseconds / 1000.0;
  const double rate_seconds = milliseconds ? seconds : 0.001;
  printf("%s %llu moves, time=%.2f seconds\n", what, static_cast<unsigned long long>(count), seconds);
  printf("%s %llu moves per second\n", what,
         static_cast<unsigned long long>(count / rate_seconds + 0.5));
}

}  // namespace

void RunPerf() {
  constexpr int kRepeats = 4000000;
  search_block* tree = search_blocks[0];
  if (!tree) return;
  packed_move* const list = tree->move_buffer;
  const int wtm = side_to_move;

  uint64_t start = WaitForMillisecond();
  packed_move* end = list;
  for (int i = 0; i < kRepeats; i++) {
    end = GenerateCaptures(tree, 0, wtm, list);
    end = GenerateQuietMoves(tree, 0, wtm, end);
  }
  PrintPerfRate("generated", static_cast<uint64_t>(end - list) * kRepeats, start);

  start = WaitForMillisecond();
  for (int i = 0; i < kRepeats; i++) {
    end = GenerateCaptures(tree, 0, wtm, list);
    end = GenerateQuietMoves(tree, 0, wtm, end);
    for (const packed_move* m = list; m < end; m++) {
      MakeMove(tree, 0, *m, wtm);
      UnmakeMove(tree, 0, *m, wtm);
    }
  }
  PrintPerfRate("generated/made/unmade", static_cast<uint64_t>(end - list) * kRepeats, start);
  fflush(stdout);
}
