// Output and input switches set by the display commands.
#include "game/game.h"

int batch_mode = 0;
int post_on = 0;
int kibitz_level = 0;
int kibitz_channel = 0;
char channel_title[kChannelTitleSize] = "";
int line_length = 80;
int32_t noise_level = 200000;
int alarm_char = 7;
int speech_on = 0;
