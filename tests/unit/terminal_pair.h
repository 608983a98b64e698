// A pseudo-terminal for tests: the master side to type into or read from, the terminal side
// that the code under test sees. Echo is off.
#pragma once

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

struct terminal_pair {
  int master = -1;
  int terminal = -1;
  termios modes{};
  bool Open() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
    terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (terminal < 0) return false;
    tcgetattr(terminal, &modes);
    modes.c_lflag &= ~ECHO;
    tcsetattr(terminal, TCSANOW, &modes);
    return true;
  }
  ~terminal_pair() {
    if (terminal >= 0) close(terminal);
    if (master >= 0) close(master);
  }
};
