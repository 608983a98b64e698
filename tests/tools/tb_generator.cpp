// Writes the tests' solved three-man tables into a directory, for the end-to-end tests:
//   tolvin_tb_generator <directory> plain|compressed [fen ...]
// writes kqk, krk and kpk for both sides to move ("kqk.nbw", or "kqk.nbw.emd" compressed) and
// prints, for each table, a position of its longest win with White to move ("kqk 10 <fen>"),
// then the value of each position given (White with the man): "<fen>: draw", "mate in n" or
// "mated in n" for the side to move.
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/tb_files.h"

namespace {


// The value of a FEN of two kings and White's queen, rook or pawn, or "" when it is none.
std::string Value(const std::string& fen) {
  const tb_files::Tables& tables = tb_files::LaidOut();
  int wk = -1, bk = -1, man = -1, sq = 56;
  char kind = 0;
  size_t at = 0;
  for (; at < fen.size() && fen[at] != ' '; at++) {
    const char c = fen[at];
    if (c == '/') sq -= 16;
    else if (c >= '1' && c <= '8') sq += c - '0';
    else {
      if (c == 'K') wk = sq;
      else if (c == 'k') bk = sq;
      else if (man < 0 && strchr("QRP", c)) man = sq, kind = c;
      else return "";
      sq++;
    }
  }
  if (wk < 0 || bk < 0 || man < 0 || at + 1 >= fen.size()) return "";
  const int stm = fen[at + 1] == 'b' ? 1 : 0;
  const tb_files::Table& table = kind == 'Q' ? tables.kqk : kind == 'R' ? tables.krk : tables.kpk;
  const int8_t b = table.solved->Byte(stm, wk, bk, man);
  if (b == tb_solver::kNotLegal) return "not legal";
  if (b == 0) return "draw";
  if (b > 0) return "mate in " + std::to_string(127 - b);
  return "mated in " + std::to_string(b + 126);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || (strcmp(argv[2], "plain") != 0 && strcmp(argv[2], "compressed") != 0)) {
    fprintf(stderr, "usage: tolvin_tb_generator <directory> plain|compressed [fen ...]\n");
    return 2;
  }
  const tb_files::Tables& tables = tb_files::LaidOut();
  if (!tables.fault.empty()) {
    fprintf(stderr, "layout fault: %s\n", tables.fault.c_str());
    return 1;
  }
  if (!tb_files::WriteAll(argv[1], strcmp(argv[2], "compressed") == 0)) {
    fprintf(stderr, "cannot write the tables into %s\n", argv[1]);
    return 1;
  }
  for (const tb_files::Table* table : tables.all) {
    const int longest = table->solved->longest_win[0];
    for (int i = 0; i < tb_solver::kPositions / 2; i++) {
      if (table->solved->bytes[size_t(i)] != int8_t(127 - longest)) continue;
      printf("%s %d %s\n", table->name, longest,
             tb_files::Fen(table->man, 0, i / 4096, i / 64 % 64, i % 64).c_str());
      break;
    }
  }
  for (int i = 3; i < argc; i++) printf("%s: %s\n", argv[i], Value(argv[i]).c_str());
  return 0;
}
