/*
 * The test places twelve men on an empty board, lets PrintBoard draw it into a temporary file and
 * compares the whole text with a diagram. The board goes in through position.board alone, and the
 * comparison covers blanks and newlines too. No global state is set, so the test depends on
 * nothing but the record it builds.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/engine.h"
#include "game/game.h"

// A few men of each colour on an otherwise empty board; the diagram is written out by hand.
TEST(PrintBoard, DiagramOfAPosition) {
  // Value-initialising the record leaves every square at zero, which is drawn as an empty square.
  position_record position{};
  struct {
    int square;
    int code;
  } men[] = {
      {4, kKing},    {0, kRook},    {12, kPawn},   {21, kKnight}, {58, kBishop}, {3, kQueen},
      {60, -kKing},  {63, -kRook},  {52, -kPawn},  {42, -kKnight}, {33, -kBishop}, {59, -kQueen},
  };
  // Squares count from a1 = 0 along each rank, so 42 = 5 * 8 + 2 is c6. Positive codes are drawn
  // as -N- and negative ones as <N>.
  for (const auto& man : men) position.board[man.square] = static_cast<int8_t>(man.code);
  const char* want =
      "\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    8  |   | . |-B-|<Q>|<K>| . |   |<R>|\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    7  | . |   | . |   |<P>|   | . |   |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    6  |   | . |<N>| . |   | . |   | . |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    5  | . |<B>| . |   | . |   | . |   |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    4  |   | . |   | . |   | . |   | . |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    3  | . |   | . |   | . |-N-| . |   |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    2  |   | . |   | . |-P-| . |   | . |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "    1  |-R-|   | . |-Q-|-K-|   | . |   |\n"
      "       +---+---+---+---+---+---+---+---+\n"
      "         a   b   c   d   e   f   g   h\n"
      "\n";
  FILE* stream = tmpfile();
  ASSERT_NE(stream, nullptr);
  PrintBoard(stream, position);
  rewind(stream);
  std::string text;
  // An int is needed here, so that EOF stays distinct from each character value.
  int c;
  while ((c = fgetc(stream)) != EOF) text.push_back(static_cast<char>(c));
  fclose(stream);
  EXPECT_EQ(text, want);
}
