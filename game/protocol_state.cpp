// Modes of the dialogue with a graphical interface or a chess server.
#include "game/game.h"

int gui_mode = 0;
int server_mode = 0;
int features_announced = 0;
