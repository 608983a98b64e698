/*
 * Makes the process ignore SIGINT, so Ctrl-C does not end it.
 */
#include <csignal>

#include "platform/platform.h"

void IgnoreInterruptSignal() { signal(SIGINT, SIG_IGN); }
