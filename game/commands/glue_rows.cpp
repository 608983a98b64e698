// The EPD Kit's rows of the interpreter: every line is offered to the kit's glue first, and the
// pause of its help reads through the program's own line input.
#include "epdkit/epdkit.h"
#include "game/commands.h"

int GlueCommandRecognised(const char* line) { return EGIsGlueCommand(line); }

int GlueCommandRun(const char* line) {
  EGCommandDispatch(line);
  return 1;
}

void GluePause() {
  if (!InputCanBePolled() || gui_mode || server_mode || InputWaiting()) return;
  char line[kLineSize];
  ReadInputLine(1, line);
}
