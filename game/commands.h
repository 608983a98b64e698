// The command interpreter and its handlers: the frame of game/commands/command_chain.h with the
// handlers declared in the header of each topic.
#pragma once

#include "game/game.h"
