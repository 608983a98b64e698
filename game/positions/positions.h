// Positions and game records: setting the game position, PGN tags and saves, the PGN reader,
// the board editor and the tablebase line.
#pragma once

struct search_block;

// PGN tag values of the game (Event, Site, Date, Round, White, Black, Result).
enum { kTagEvent, kTagSite, kTagDate, kTagRound, kTagWhite, kTagBlack, kTagResult, kPgnTags };
constexpr int kPgnTagSize = 128;
extern char pgn_tags[kPgnTags][kPgnTagSize];
void SetPgnTag(int tag, const char* value);  // cut to 127 characters

// ---- Commands ------------------------------------------------------------------------------

int EditCommand(search_block* tree);
int FenCommand(search_block* tree);
int FlipCommand(search_block* tree);
int FlopCommand(search_block* tree);
int LoadCommand(search_block* tree);
int PgnCommand(search_block* tree);
int ReadCommand(search_block* tree);  // read, reada
int SavegameCommand(search_block* tree);
int SaveposCommand(search_block* tree);
int SetboardCommand(search_block* tree);
int TagsCommand(search_block* tree);
int WildCommand(search_block* tree);
