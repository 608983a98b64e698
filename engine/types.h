// What every part of the engine shares: squares, colours, pieces, packed moves, the score and
// mate bounds, the relaxed counter and the pseudo-random generator.
#pragma once

#include <atomic>
#include <cstdint>

// Squares, colours, pieces. a1 = 0 .. h8 = 63; colour 0 Black, 1 White; codes 1 pawn .. 6 king,
// negative for Black on the board.

typedef uint64_t bitboard;

enum { kBlack = 0, kWhite = 1 };
enum { kNoPiece = 0, kPawn = 1, kKnight = 2, kBishop = 3, kRook = 4, kQueen = 5, kKing = 6 };

inline int FileOf(int square) { return square & 7; }
inline int RankOf(int square) { return square >> 3; }

// Moves. A packed_move holds from (bits 0-5), to (6-11), piece (12-14), captured (15-17) and
// promote (18-20); 0 is no move.

typedef int32_t packed_move;

constexpr int32_t kCaptureOrPromoteMask = 0x1f8000;
// No position the set-up accepts has more pseudo-legal moves than this (15 men of at most 27
// moves each, king steps and castling).
constexpr int kMaxMovesPerPosition = 512;

inline int MoveFrom(packed_move m) { return m & 63; }
inline int MoveTo(packed_move m) { return (m >> 6) & 63; }
inline int MovePiece(packed_move m) { return (m >> 12) & 7; }
inline int MoveCaptured(packed_move m) { return (m >> 15) & 7; }
inline int MovePromote(packed_move m) { return (m >> 18) & 7; }
inline packed_move PackMove(int from, int to, int piece, int captured, int promote) {
  return from | (to << 6) | (piece << 12) | (captured << 15) | (promote << 18);
}

// Scores are centipawns from the side to move. A mate score is kMateValue less the ply at which
// the mated side is to move, the root being ply 1: a reply that mates scores kMateValue - 2, a
// side mated at the root 1 - kMateValue. Values beyond kMateThreshold in absolute value are mate
// scores; kInfiniteScore lies beyond every score (the widest window).
constexpr int kMateValue = 32768;
constexpr int kMateThreshold = 32468;
constexpr int kInfiniteScore = 32769;

// Adds to a counter that one thread writes and others may read: a plain load and store, no
// locked instruction.
template <typename T>
inline void AddRelaxed(std::atomic<T>& counter, T amount) {
  counter.store(counter.load(std::memory_order_relaxed) + amount, std::memory_order_relaxed);
}

// The program's one pseudo-random generator; any thread may call it.
uint32_t Random32();
