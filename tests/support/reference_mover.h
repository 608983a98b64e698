// A slow, independent move generator for the tests: a plain 64-square board, ray walks and
// copy-make. It shares no code with the engine, so that engine results can be checked against it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace reference {

// Positions are values here: a move is applied by copying the board and changing the copy, so
// nothing is ever undone. FEN text becomes a position, move generation first gathers moves by
// piece movement alone, then plays each one and keeps those that leave the mover's king
// unattacked, and the leaf counter recurses over that list. Squares run from a1 = 0 to h8 = 63,
// eight to a rank. The sign of a board code gives the colour, which lets both sides share the same
// code by multiplying with +1 or -1.
struct Position {
  int8_t board[64] = {};  // +1..+6 White pawn..king, negative Black, 0 empty
  int white_to_move = 1;
  int castling = 0;  // 1 White king side, 2 White queen side, 4 Black king side, 8 Black queen side
  int ep = -1;       // square passed over by the last double step, -1 none
};

// A promotion uses the board's kind codes, 2 knight to 5 queen, so Play can store it directly.
// Castling is the king's two-square move and en passant a pawn move to the ep square; neither
// carries a flag.
struct Move {
  int from, to, promote;  // promote 0 or 2..5
  bool operator==(const Move& o) const {
    return from == o.from && to == o.to && promote == o.promote;
  }
};

inline bool OnBoard(int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; }

// Parses the first four FEN fields; returns false on anything it does not understand.
inline bool FromFen(const std::string& fen, Position* pos) {
  *pos = Position();
  size_t i = 0;
  // FEN lists the eighth rank first, so the rank counts down from 7.
  int rank = 7, file = 0;
  const std::string letters = "PNBRQK";
  for (; i < fen.size() && fen[i] != ' '; i++) {
    const char c = fen[i];
    if (c == '/') {
      rank--;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      // The place in the letter list plus one is the kind code: 'n' is found at 1 and, being lower
      // case, is stored as -2.
      const size_t k = letters.find(static_cast<char>(toupper(c)));
      if (k == std::string::npos || !OnBoard(file, rank)) return false;
      pos->board[rank * 8 + file] = static_cast<int8_t>((k + 1) * (isupper(c) ? 1 : -1));
      file++;
    }
  }
  // Steps over the space after the board field; text that ends there is refused.
  if (++i >= fen.size()) return false;
  pos->white_to_move = fen[i] == 'w';
  i += 2;
  for (; i < fen.size() && fen[i] != ' '; i++) {
    const char c = fen[i];
    if (c == 'K') pos->castling |= 1;
    if (c == 'Q') pos->castling |= 2;
    if (c == 'k') pos->castling |= 4;
    if (c == 'q') pos->castling |= 8;
  }
  i++;
  // For "e3" this gives 2 * 8 + 4 = 20. A "-" fails the range test and leaves ep at -1.
  if (i + 1 < fen.size() && fen[i] >= 'a' && fen[i] <= 'h')
    pos->ep = (fen[i + 1] - '1') * 8 + (fen[i] - 'a');
  return true;
}

// Whether a man of the given colour (1 White) attacks sq.
inline bool Attacked(const Position& pos, int sq, int white) {
  const int sign = white ? 1 : -1;
  const int f0 = sq % 8, r0 = sq / 8;
  auto is = [&](int f, int r, int kind) {
    return OnBoard(f, r) && pos.board[r * 8 + f] == sign * kind;
  };
  // Looks backward from the target: White pawns capture upward, so those attacking e4 stand on d3
  // or f3, one rank below.
  const int pawn_rank = white ? r0 - 1 : r0 + 1;
  if (is(f0 - 1, pawn_rank, 1) || is(f0 + 1, pawn_rank, 1)) return true;
  static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
  for (const auto& d : knight)
    if (is(f0 + d[0], r0 + d[1], 2)) return true;
  for (int df = -1; df <= 1; df++)
    for (int dr = -1; dr <= 1; dr++)
      if ((df || dr) && is(f0 + df, r0 + dr, 6)) return true;
  for (int df = -1; df <= 1; df++)
    for (int dr = -1; dr <= 1; dr++) {
      if (!df && !dr) continue;
      const bool diagonal = df && dr;
      for (int f = f0 + df, r = r0 + dr; OnBoard(f, r); f += df, r += dr) {
        const int code = pos.board[r * 8 + f];
        // The first man met ends the ray, whether it attacks or merely blocks.
        if (!code) continue;
        if (code == sign * 5 || code == sign * (diagonal ? 3 : 4)) return true;
        break;
      }
    }
  return false;
}

inline int KingSquare(const Position& pos, int white) {
  for (int sq = 0; sq < 64; sq++)
    if (pos.board[sq] == (white ? 6 : -6)) return sq;
  return -1;
}

// A side without a king is never in check, so boards lacking one can still be played on.
inline bool InCheck(const Position& pos, int white) {
  const int k = KingSquare(pos, white);
  return k >= 0 && Attacked(pos, k, !white);
}

inline Position Play(const Position& pos, const Move& m) {
  Position next = pos;
  const int piece = pos.board[m.from];
  const int kind = abs(piece);
  next.board[m.from] = 0;
  next.board[m.to] = static_cast<int8_t>(m.promote ? (piece > 0 ? m.promote : -m.promote) : piece);
  // The captured pawn stands behind the target square: White taking on e6 (44) clears e5 (36).
  if (kind == 1 && m.to == pos.ep) next.board[m.to + (piece > 0 ? -8 : 8)] = 0;
  if (kind == 6 && abs(m.to - m.from) == 2) {
    // From e1 (4), castling to g1 moves the rook 7 to 5, and castling to c1 moves it 0 to 3.
    const int rook_from = m.to > m.from ? m.from + 3 : m.from - 4;
    const int rook_to = m.to > m.from ? m.from + 1 : m.from - 1;
    next.board[rook_to] = next.board[rook_from];
    next.board[rook_from] = 0;
  }
  // The midpoint is the square passed over: e2-e4 is 12 to 28, giving 20. It is set whether or not
  // an enemy pawn could capture there, and any other move clears it.
  next.ep = (kind == 1 && abs(m.to - m.from) == 16) ? (m.from + m.to) / 2 : -1;
  // Both ends count: a king or rook leaving home loses the right, and so does a side whose rook is
  // captured on its corner.
  for (int sq : {m.from, m.to}) {
    if (sq == 4) next.castling &= ~3;
    if (sq == 0) next.castling &= ~2;
    if (sq == 7) next.castling &= ~1;
    if (sq == 60) next.castling &= ~12;
    if (sq == 56) next.castling &= ~8;
    if (sq == 63) next.castling &= ~4;
  }
  next.white_to_move = !pos.white_to_move;
  return next;
}

inline std::vector<Move> LegalMoves(const Position& pos) {
  std::vector<Move> pseudo;
  const int white = pos.white_to_move, sign = white ? 1 : -1;
  for (int from = 0; from < 64; from++) {
    // After the multiplication the mover's men are positive and the opponent's negative, whichever
    // side is to move.
    const int piece = pos.board[from] * sign;
    if (piece <= 0) continue;
    const int f0 = from % 8, r0 = from / 8;
    auto target_ok = [&](int f, int r) {
      return OnBoard(f, r) && pos.board[r * 8 + f] * sign <= 0;
    };
    auto add = [&](int to) { pseudo.push_back({from, to, 0}); };
    if (piece == 1) {
      const int dir = white ? 1 : -1, last = white ? 7 : 0, start = white ? 1 : 6;
      auto add_pawn = [&](int to) {
        if (to / 8 == last)
          for (int k = 5; k >= 2; k--) pseudo.push_back({from, to, k});
        else
          add(to);
      };
      const int one = from + 8 * dir;
      if (!pos.board[one]) {
        add_pawn(one);
        // Nested in the single step, so a man directly in front blocks the double step too.
        if (r0 == start && !pos.board[one + 8 * dir]) add(one + 8 * dir);
      }
      for (int df : {-1, 1}) {
        if (!OnBoard(f0 + df, r0 + dir)) continue;
        const int to = (r0 + dir) * 8 + f0 + df;
        if (pos.board[to] * sign < 0 || to == pos.ep) add_pawn(to);
      }
    } else if (piece == 2 || piece == 6) {
      static const int knight[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
      static const int king[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
      for (const auto& d : piece == 2 ? knight : king)
        if (target_ok(f0 + d[0], r0 + d[1])) add((r0 + d[1]) * 8 + f0 + d[0]);
    } else {
      for (int df = -1; df <= 1; df++)
        for (int dr = -1; dr <= 1; dr++) {
          if (!df && !dr) continue;
          const bool diagonal = df && dr;
          if ((piece == 3 && !diagonal) || (piece == 4 && diagonal)) continue;
          for (int f = f0 + df, r = r0 + dr; OnBoard(f, r); f += df, r += dr) {
            const int code = pos.board[r * 8 + f] * sign;
            // An own man stops the slide before its square; an enemy man stops it after the
            // capture has been added.
            if (code > 0) break;
            add(r * 8 + f);
            if (code < 0) break;
          }
        }
    }
  }
  // Castling: king and rook on their squares, path empty, king not passing attacked squares.
  const int e = white ? 4 : 60;
  // Black's two bits are shifted down, so bit 1 means king side and bit 2 queen side for either
  // colour.
  const int rights = white ? pos.castling & 3 : (pos.castling >> 2) & 3;
  if (pos.board[e] == sign * 6 && !Attacked(pos, e, !white)) {
    if ((rights & 1) && pos.board[e + 3] == sign * 4 && !pos.board[e + 1] && !pos.board[e + 2] &&
        !Attacked(pos, e + 1, !white) && !Attacked(pos, e + 2, !white))
      pseudo.push_back({e, e + 2, 0});
    // The square next to the rook must be empty but may be attacked, since the king does not cross
    // it.
    if ((rights & 2) && pos.board[e - 4] == sign * 4 && !pos.board[e - 1] && !pos.board[e - 2] &&
        !pos.board[e - 3] && !Attacked(pos, e - 1, !white) && !Attacked(pos, e - 2, !white))
      pseudo.push_back({e, e - 2, 0});
  }
  // Playing each move out covers pins, king steps into attack and en passant captures that uncover
  // a line, with no special case for them.
  std::vector<Move> legal;
  for (const Move& m : pseudo)
    if (!InCheck(Play(pos, m), white)) legal.push_back(m);
  return legal;
}

// The depth must be at least 1: the recursion ends at exactly 1, where the number of legal moves
// is the leaf count and the last ply need not be played.
inline uint64_t Perft(const Position& pos, int depth) {
  const std::vector<Move> moves = LegalMoves(pos);
  if (depth == 1) return moves.size();
  uint64_t total = 0;
  for (const Move& m : moves) total += Perft(Play(pos, m), depth - 1);
  return total;
}

}  // namespace reference
