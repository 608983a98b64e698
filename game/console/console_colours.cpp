#include "game/game.h"
#include "platform/platform.h"

int ansi_on = 1;

// The colour goes to the terminal only; the log never sees it.
const char* ConsoleNormalColors() {
  if (ansi_on) SetConsoleColours(7);
  return "";
}

const char* ConsoleInverseColors() {
  if (ansi_on) SetConsoleColours(0xF0);
  return "";
}
