/*
 * Process entry point: passes the arguments to Main, which does everything else.
 */
#include "game/game.h"

int main(int argc, char** argv) { Main(argc, argv); }
