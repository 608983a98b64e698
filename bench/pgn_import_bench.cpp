// Speed of game import: writes PGN files of random legal games (SAN, tags and clock comments as
// server exports have them) and reads every game back the way "read" imports one, through the
// PGN reader, the move reader and MakeGameMove. Prints games and moves per second for files of
// 2,500, 5,000 and 10,000 games: equal rates mean the import is linear in the file size.
//   tolvin_pgn_import_bench [games] [directory]
// With "write" it only writes a file of random games, for timing book creation with the program
// itself: database style (the seven tags and the ratings, movetext in lines of at most 80
// characters, no comments), or with "server" as the import figures use them.
//   tolvin_pgn_import_bench write <games> <file> [server]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "game/game.h"
#include "game/positions/pgn_reader.h"
#include "platform/platform.h"

namespace {

uint64_t random_state = 0x9E3779B97F4A7C15ull;
uint32_t NextRandom() {
  random_state ^= random_state << 13;
  random_state ^= random_state >> 7;
  random_state ^= random_state << 17;
  return static_cast<uint32_t>(random_state >> 32);
}

// One random legal game from the start position, as PGN text: server style (clock comments,
// half the games on one line, server tags), or database style.
std::string RandomGame(search_block* tree, int number, bool server = true) {
  start_position_text[0] = 0;
  SetupStartPosition(tree);
  tree->ply_states[1] = tree->ply_states[0];
  int wtm = kWhite;
  const int plies = 40 + NextRandom() % 160;
  std::string movetext, line;
  const char* result = "*";
  int clock[2] = {18000, 18000};
  for (int ply = 0; ply < plies; ply++) {
    packed_move list[kMaxMovesPerPosition], legal[kMaxMovesPerPosition];
    packed_move* end = GenerateCaptures(tree, 1, wtm, list);
    end = GenerateQuietMoves(tree, 1, wtm, end);
    int count = 0;
    for (packed_move* m = list; m < end; m++) {
      MakeMove(tree, 1, *m, wtm);
      if (!InCheck(tree, wtm)) legal[count++] = *m;
      UnmakeMove(tree, 1, *m, wtm);
    }
    if (!count) {
      result = InCheck(tree, wtm) ? (wtm ? "0-1" : "1-0") : "1/2-1/2";
      break;
    }
    const packed_move move = legal[NextRandom() % count];
    char word[64];
    clock[wtm] -= NextRandom() % 300;
    const int seconds = clock[wtm] > 0 ? clock[wtm] / 100 : 0;
    if (server)
      snprintf(word, sizeof word, wtm ? "%d. %s { [%%clk 0:%02d:%02d] } " : "%d... %s { [%%clk 0:%02d:%02d] } ",
               ply / 2 + 1, MoveToText(tree, move, 0, wtm), seconds / 60, seconds % 60);
    else if (wtm)
      snprintf(word, sizeof word, "%d. %s ", ply / 2 + 1, MoveToText(tree, move, 0, wtm));
    else
      snprintf(word, sizeof word, "%s ", MoveToText(tree, move, 0, wtm));
    MakeGameMove(tree, move, wtm);
    tree->ply_states[1] = tree->ply_states[0];
    wtm ^= 1;
    // Half the games on one line, as servers write them; the others in lines of 80 or less.
    if ((number % 2 || !server) && line.size() + strlen(word) > 80) {
      movetext += line + "\n";
      line.clear();
    }
    line += word;
  }
  movetext += line + result + "\n";
  char tags[1024];
  if (!server) {
    snprintf(tags, sizeof tags,
             "[Event \"Club championship\"]\n[Site \"Town %d\"]\n[Date \"2019.%02d.%02d\"]\n[Round \"%d\"]\n"
             "[White \"Player, A%d\"]\n[Black \"Player, B%d\"]\n[Result \"%s\"]\n[WhiteElo \"%d\"]\n"
             "[BlackElo \"%d\"]\n[ECO \"A%02d\"]\n\n",
             number % 50, 1 + number % 12, 1 + number % 28, 1 + number % 9, number % 997, (number * 7) % 991,
             result, 1800 + number % 900, 1850 + number % 800, number % 100);
    return tags + movetext + "\n";
  }
  snprintf(tags, sizeof tags,
           "[Event \"Rated Blitz game\"]\n[Site \"https://example.org/%08d\"]\n"
           "[Date \"2024.01.%02d\"]\n[Round \"-\"]\n[White \"player%d\"]\n[Black \"player%d\"]\n"
           "[Result \"%s\"]\n[WhiteElo \"%d\"]\n[BlackElo \"%d\"]\n[WhiteRatingDiff \"+4\"]\n"
           "[BlackRatingDiff \"-4\"]\n[TimeControl \"180+0\"]\n[Termination \"Normal\"]\n\n",
           number, 1 + number % 28, number % 997, (number * 7) % 991, result,
           1200 + number % 1500, 1250 + number % 1400);
  return tags + movetext + "\n";
}

struct import_figures {
  int games = 0;
  long moves = 0;
  double seconds = 0;
};

// Imports every game of the file as "read" does one: start position, tags, moves.
import_figures ImportFile(search_block* tree, const char* path) {
  import_figures figures;
  FILE* file = fopen(path, "r");
  if (!file) {
    printf("cannot open %s\n", path);
    exit(1);
  }
  const uint64_t start = MonotonicMilliseconds();
  ReadPgnToken(nullptr, kPgnMoves);
  for (;;) {
    start_position_text[0] = 0;
    SetupStartPosition(tree);
    tree->ply_states[1] = tree->ply_states[0];
    BeginGameRecordAtPosition();
    moves_to_control[kBlack] = moves_to_control[kWhite] = 1 << 30;
    int moves = 0;
    const int end = ImportGameMoves(tree, file, 0, &moves);
    if (moves) figures.games++;
    figures.moves += moves;
    if (end == kPgnEnd || end == kImportNoMovetext) break;
  }
  figures.seconds = (MonotonicMilliseconds() - start) / 1000.0;
  fclose(file);
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && !strcmp(argv[1], "write")) {
    const int count = atoi(argv[2]);
    const bool server = argc > 4 && !strcmp(argv[4], "server");
    BuildAllBitboardTables();
    search_block* tree = AllocateBlockZero();
    FILE* out = fopen(argv[3], "w");
    if (!out) {
      printf("cannot create %s\n", argv[3]);
      return 1;
    }
    long bytes = 0;
    for (int i = 0; i < count; i++) {
      const std::string game = RandomGame(tree, i, server);
      fputs(game.c_str(), out);
      bytes += static_cast<long>(game.size());
    }
    fclose(out);
    printf("wrote %d random games, %.1f MB, to %s\n", count, bytes / 1e6, argv[3]);
    return 0;
  }
  const int total = argc > 1 ? atoi(argv[1]) : 10000;
  const std::string directory = argc > 2 ? argv[2] : "/tmp";
  BuildAllBitboardTables();
  search_block* tree = AllocateBlockZero();
  SetupStartPosition(tree);
  std::vector<std::string> games;
  long bytes = 0;
  for (int i = 0; i < total; i++) {
    games.push_back(RandomGame(tree, i));
    bytes += static_cast<long>(games.back().size());
  }
  printf("generated %d random games, %.1f MB\n", total, bytes / 1e6);
  const int sizes[] = {total / 4, total / 2, total};
  const std::string path = directory + "/tolvin_pgn_import_bench." + std::to_string(ProcessId()) + ".pgn";
  for (int with_record = 0; with_record < 2; with_record++) {
    printf(with_record ? "with a game-history file (as the read command):\n"
                       : "reader, move reader and MakeGameMove only:\n");
    for (int size : sizes) {
      FILE* out = fopen(path.c_str(), "w");
      long file_bytes = 0;
      for (int i = 0; i < size; i++) {
        fputs(games[i].c_str(), out);
        file_bytes += static_cast<long>(games[i].size());
      }
      fclose(out);
      move_record_file = with_record ? tmpfile() : nullptr;
      const import_figures f = ImportFile(tree, path.c_str());
      if (move_record_file) fclose(move_record_file);
      move_record_file = nullptr;
      const double seconds = f.seconds > 0 ? f.seconds : 1e-3;
      printf("  %6d games (%6.1f MB, %7ld moves): %6.2f s, %8.0f games/s, %9.0f moves/s, %5.1f MB/s\n",
             f.games, file_bytes / 1e6, f.moves, f.seconds, f.games / seconds, f.moves / seconds,
             file_bytes / 1e6 / seconds);
    }
  }
  remove(path.c_str());
  return 0;
}
