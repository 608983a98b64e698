// What the interface or the server tells about the opponent, and the match settings: "computer",
// "name" with the opponent lists it is looked up in, "rating", "mode" and "list". Names that come
// from outside are only ever printed as arguments of a format.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

opponent_list opponent_lists[kOpponentLists] = {{"AK", {}, {}, {}}, {"B", {}, {}, {}},
                                                {"C", {}, {}, {}},  {"GM", {}, {}, {}},
                                                {"IM", {}, {}, {}}, {"SP", {}, {}, {}}};
int own_rating = 2500;
int opponent_rating = 2500;

namespace {

// How the engine plays a grandmaster and an international master: a narrower book, draws
// accepted, resigning sooner, no kibitz.
struct titled_player {
  int list;
  const char* message;
  int book_width, resign_threshold, resign_count;
};
const titled_player kTitledPlayers[] = {
    {kListGM, "playing a GM!\n", 3, 6, 4},
    {kListIM, "playing an IM!\n", 4, 9, 5},
};

char* CopyText(const char* text) {
  const size_t size = strlen(text) + 1;
  char* copy = static_cast<char*>(malloc(size));
  if (copy) memcpy(copy, text, size);
  return copy;
}

void ReplaceText(char** slot, char* text) {
  free(*slot);
  *slot = text;
}

// A freed slot loses its name and, on the SP list, the paths that went with the name.
void FreeSlot(opponent_list& list, int slot) {
  ReplaceText(&list.names[slot], nullptr);
  ReplaceText(&list.book_paths[slot], nullptr);
  ReplaceText(&list.personality_paths[slot], nullptr);
}

// First slot holding exactly the name, or -1.
int FindName(const opponent_list& list, const char* name) {
  for (int slot = 0; slot < kListSlots; slot++)
    if (list.names[slot] && !strcmp(list.names[slot], name)) return slot;
  return -1;
}

int FreeSlotIndex(const opponent_list& list) {
  for (int slot = 0; slot < kListSlots; slot++)
    if (!list.names[slot]) return slot;
  return -1;
}

void PrintList(const opponent_list& list) {
  PrintLog(kDisplayGeneral, "%s List:\n", list.title);
  for (int slot = 0; slot < kListSlots; slot++) {
    if (!list.names[slot]) continue;
    PrintLog(kDisplayGeneral, "%s", list.names[slot]);
    if (list.book_paths[slot]) PrintLog(kDisplayGeneral, "  book=%s", list.book_paths[slot]);
    if (list.personality_paths[slot]) PrintLog(kDisplayGeneral, "  personality=%s", list.personality_paths[slot]);
    PrintLog(kDisplayGeneral, "\n");
  }
}

// "+name": added even when it is there already. Returns the slot, or -1 when the list is full.
int AddName(opponent_list& list, const char* name) {
  if (FindName(list, name) >= 0) PrintLog(kDisplayGeneral, "Warning: %s is already in %s list.\n", name, list.title);
  const int slot = FreeSlotIndex(list);
  if (slot < 0) {
    PrintLog(kDisplayAlways, "ERROR!  %s list is full at 128 entries\n", list.title);
    return -1;
  }
  list.names[slot] = CopyText(name);
  if (!list.names[slot]) {
    PrintLog(kDisplayAlways, "ERROR!  no memory for %s in %s list\n", name, list.title);
    return -1;
  }
  PrintLog(kDisplayGeneral, "%s added to %s list.\n", name, list.title);
  return slot;
}

// The file of a "book" or "personality" item of the SP list: a book in the book directory with
// ".bin", a personality file as named with ".cpf". Empty when it cannot be opened for reading.
void PlayerFilePath(char* path, int size, int book, const char* file) {
  const char* extension = book ? ".bin" : ".cpf";
  char name[kWordSize + 8];
  snprintf(name, sizeof(name), "%s%s", file, strstr(file, extension) ? "" : extension);
  if (book) {
    if (!JoinPath(path, size, book_path, name)) return;
  } else {
    snprintf(path, size, "%s", name);
  }
  FILE* test = fopen(path, "rb");
  if (!test) {
    PrintLog(kDisplayAlways, book ? "ERROR  book file %s can not be opened\n"
                        : "ERROR  personality file %s can not be opened\n",
             path);
    path[0] = 0;
    return;
  }
  fclose(test);
}

void PlayingAComputer() {
  PrintLog(kDisplayGeneral, "playing a computer!\n");
  usage_percent = 0;
  opponent_is_computer = 1;
  book_width = 1;
}

// The special player's book and personality, when the list gives them.
void UseSpecialPlayer(search_block* tree, int slot, const char* name) {
  const opponent_list& list = opponent_lists[kListSP];
  PrintLog(kDisplayGeneral, "playing a special player!\n");
  if (const char* path = list.book_paths[slot]) {
    FILE* book = fopen(path, "rb");
    if (!book) {
      PrintLog(kDisplayAlways, "Error!  unable to open %s for player %s.\n", path, name);
    } else {
      if (player_book) fclose(player_book);
      player_book = selection_book = book;
    }
  }
  if (const char* path = list.personality_paths[slot]) {
    snprintf(command_line, sizeof(command_line), "personality load %s", path);
    Option(tree);
  }
}

}  // namespace

int ComputerCommand(search_block*) {
  PlayingAComputer();
  resign_threshold = 10;
  draw_accepts_on = 1;
  resign_counter = 4;
  selection_book = computer_book_file ? computer_book_file : books_file;
  return 1;
}

int RatingCommand(search_block*) {
  if (word_count < 3) return PrintUsage("usage:  rating <Tolvin> <opponent>\n");
  own_rating = WordNumber(words[1], INT32_MIN, INT32_MAX);
  opponent_rating = WordNumber(words[2], INT32_MIN, INT32_MAX);
  if (!own_rating && !opponent_rating) {
    own_rating = 2500;
    opponent_rating = 2300;
  }
  int32_t score = 1;
  if (!opponent_is_computer) {
    const int64_t difference = int64_t{own_rating} - opponent_rating;
    if (difference < 0) score = 20;
    else if (difference < 100) score = 1;
    else if (difference < 300) score = -20;
    else if (difference < 500) score = -30;
    else score = -50;
  }
  SetTermValue(draw_score, score);
  if (log_stream) {
    fprintf(log_stream, "Tolvin's rating: %d.\n", own_rating);
    fprintf(log_stream, "opponent's rating: %d.\n", opponent_rating);
    fflush(log_stream);
  }
  return 1;
}

// name <name>: the opponent goes into the PGN tag of the side to move, and the lists decide how
// to play it (unless in tournament mode).
int NameCommand(search_block* tree) {
  if (word_count < 2) return PrintUsage("usage:  name <name>\n");
  char* name = words[1];
  char own[kPgnTagSize];
  snprintf(own, sizeof(own), "Tolvin %s", kVersionText);
  SetPgnTag(side_to_move == kWhite ? kTagWhite : kTagBlack, name);
  SetPgnTag(side_to_move == kWhite ? kTagBlack : kTagWhite, own);
  PrintLog(kDisplayGeneral, "Tolvin %s vs %s\n", kVersionText, name);
  for (char* c = name; *c; c++) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));

  if (tournament_mode != 1) {
    if (FindName(opponent_lists[kListAK], name) >= 0) kibitz_level = 4;
    if (FindName(opponent_lists[kListC], name) >= 0) PlayingAComputer();
    for (const titled_player& title : kTitledPlayers) {
      if (FindName(opponent_lists[title.list], name) < 0) continue;
      PrintLog(kDisplayGeneral, "%s", title.message);
      book_width = title.book_width;
      draw_accepts_on = 1;
      if (resign_threshold > title.resign_threshold) resign_threshold = title.resign_threshold;
      resign_count = title.resign_count;
      draw_count = 4;
      kibitz_level = 0;
    }
    const int special = FindName(opponent_lists[kListSP], name);
    if (special >= 0) {
      // The personality line below reuses the word buffers: the name is kept apart.
      char player[kWordSize];
      snprintf(player, sizeof(player), "%s", name);
      UseSpecialPlayer(tree, special, player);
    }
  }
  const int cpus = ShownCpuCount();
  printf("tellicsnoalias kibitz Hello from Tolvin v%s! (%d cpu%s)\n", kVersionText, cpus,
         cpus > 1 ? "s" : "");
  fflush(stdout);
  return 1;
}

int ModeCommand(search_block*) {
  if (word_count < 2) {
    if (tournament_mode == 1) printf("tournament mode.\n");
    else if (tournament_mode == 0) printf("normal mode.\n");
    fflush(stdout);
    return 1;
  }
  if (!strcmp(words[1], "tournament")) {
    tournament_mode = 1;
    printf("use 'settc' command if a game is restarted after Tolvin\n");
    printf("has been terminated for any reason.\n");
    printf("tournament mode.\n");
    fflush(stdout);
    return 1;
  }
  const int match = !strcmp(words[1], "match");
  if (!match && strcmp(words[1], "normal")) printf("usage:  mode normal|tournament|match\n");
  tournament_mode = 0;
  book_weight_learn = 1.0f;
  book_weight_freq = match ? 0.2f : 1.0f;
  book_weight_eval = match ? 0.1f : 0.5f;
  printf("normal mode.\n");
  fflush(stdout);
  return 1;
}

// list <L> [items]: shows a list, or adds (+name), removes (-name) and clears names; on the SP
// list "book <file>" and "personality <file>" after "+name" give that player's files.
int ListCommand(search_block*) {
  // The file names of the SP items keep their "/".
  word_count = SplitIntoWords(command_line, words, " \t;=");
  if (word_count < 2) return PrintUsage("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
  int which = -1;
  for (int i = 0; i < kOpponentLists && which < 0; i++)
    if (!strcmp(words[1], opponent_lists[i].title)) which = i;
  if (which < 0) return PrintUsage("usage:  list AK|B|C|GM|IM|P|SP +name1 -name2 etc\n");
  opponent_list& list = opponent_lists[which];
  if (word_count == 2) {
    PrintList(list);
    return 1;
  }
  int player = -1;  // the SP slot the file items are for
  for (int i = 2; i < word_count; i++) {
    const char* item = words[i];
    if (item[0] == '+') {
      const int slot = AddName(list, item + 1);
      player = which == kListSP ? slot : -1;
    } else if (item[0] == '-') {
      const int slot = FindName(list, item + 1);
      if (slot < 0) continue;
      FreeSlot(list, slot);
      PrintLog(kDisplayGeneral, "%s removed from %s list.\n", item + 1, list.title);
      if (slot == player) player = -1;
    } else if (!strcmp(item, "clear")) {
      for (int slot = 0; slot < kListSlots; slot++) FreeSlot(list, slot);
      player = -1;
    } else if (player >= 0 && i + 1 < word_count &&
               (!strcmp(item, "book") || !strcmp(item, "personality"))) {
      const int book = !strcmp(item, "book");
      char path[kPathSize + kWordSize + 16] = "";
      PlayerFilePath(path, sizeof(path), book, words[++i]);
      if (!path[0]) return 1;  // the rest of the line is dropped
      ReplaceText(book ? &list.book_paths[player] : &list.personality_paths[player], CopyText(path));
    } else {
      printf("error, name must be preceeded by +/- flag.\n");
      fflush(stdout);
    }
  }
  return 1;
}
