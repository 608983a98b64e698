// The xboard/winboard and chess-server dialogue, and the opponent and match commands.
#pragma once

#include "engine/host.h"

struct search_block;

// server_mode, tournament_mode and opponent_is_computer, which the search reads, stand in
// engine/host.h.

extern int gui_mode;            // xboard mode
extern int features_announced;  // "feature done=1" has been sent
extern int pending_pong;          // number of the "ping" to answer before the next line is read
extern int pong_pending;          // a "ping" waits for its answer (any number, 0 too)
// Prints the answer of a waiting "ping", if any.
void AnswerPendingPong();
// The thread count shown to the interface and the server: thread_limit, at least 1.
int ShownCpuCount();
extern int own_rating, opponent_rating;  // from "rating"
extern char book_reply_text[16];  // the move expected after a book move ("bk")

// The opponent lists of "list": AK (automatic kibitz), B, C (computers), GM, IM and SP (special
// players, each with a book file and a personality file). A slot holds a heap text or NULL.
enum { kListAK, kListB, kListC, kListGM, kListIM, kListSP, kOpponentLists };
constexpr int kListSlots = 128;
struct opponent_list {
  const char* title;
  char* names[kListSlots];
  char* book_paths[kListSlots];         // SP only
  char* personality_paths[kListSlots];  // SP only
};
extern opponent_list opponent_lists[kOpponentLists];

// ---- Commands ------------------------------------------------------------------------------

int BkCommand(search_block* tree);
int ComputerCommand(search_block* tree);
int HintCommand(search_block* tree);
int IcsCommand(search_block* tree);
int ListCommand(search_block* tree);
int ModeCommand(search_block* tree);
int NameCommand(search_block* tree);
int PingCommand(search_block* tree);
int ProtoverCommand(search_block* tree);
int RatingCommand(search_block* tree);
int RejectedCommand(search_block* tree);
int VariantCommand(search_block* tree);
int XboardCommand(search_block* tree);      // xboard, winboard
int XboardOnlyCommand(search_block* tree);  // beep, bogus, random
