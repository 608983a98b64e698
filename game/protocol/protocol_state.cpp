// Modes of the dialogue with a graphical interface or a chess server; opponent and match settings.
#include "game/game.h"

int gui_mode = 0;
int server_mode = 0;
int features_announced = 0;
int tournament_mode = 0;
int opponent_is_computer = 0;
int pending_pong = 0;
int pong_pending = 0;
char book_reply_text[16] = "";
