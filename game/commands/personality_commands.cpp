// The personality command: lists the personality term table, changes one row, and saves every
// row to a personality file or loads one. A personality file is settings data: only its
// personality lines and comments are executed.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "game/commands.h"

int personality_loading = 0;

namespace {

void PrintValues(const int32_t* values, int count) {
  for (int i = 0; i < count; i++) printf("%3d ", values[i]);
}

// One line of a side-by-side table: rank_label 0 leaves the middle column blank.
void PrintTableLine(const int32_t* left, const int32_t* right, int count, int rank_label) {
  printf("    ");
  PrintValues(left, count);
  if (rank_label) printf("  |  %d  |", rank_label);
  else printf("  |     |");
  printf("  ");
  PrintValues(right, count);
  printf("\n");
}

void PrintHeadings() {
  printf("    ----------- Middlegame -----------   ");
  printf("    ------------- Endgame -----------\n");
}

// A board: rank 8 down to rank 1, a-file first, with the file letters below.
void PrintBoardTable(const int32_t* left, const int32_t* right) {
  PrintRankFileTerm(left, right, 8);
  printf("    ----------------------------------       ---------------------------------\n");
  printf("      a   b   c   d   e   f   g   h        ");
  printf("      a   b   c   d   e   f   g   h\n");
}

// Every value is held within +-32767, so that the evaluation's sums and products of terms stay
// within 32 bits.
constexpr int32_t kTermLimit = 32767;

// A value word as it is kept where the program relies on it: the skill level within 1..100, a
// pawn value that is never 0 (the material is shown divided by it), null-move and late-move
// reductions that are never negative, and a check extension of at most two plies. A negative
// reduction deepens the search at every such node, and an extension of three plies or more makes
// every check and its reply deepen it; the first iterations are never stopped on time.
int32_t KeptValue(const personality_term& term, const char* word) {
  const int32_t value = WordNumber(word, -kTermLimit, kTermLimit);
  if (term.values == &skill_level) return value < 1 ? 1 : value > 100 ? 100 : value;
  if (term.values == &pawn_value && value == 0) return 1;
  if ((term.values == &null_move_reduction || term.values == &lmr_reduction) && value < 0) return 0;
  if (term.values == &check_extension && value > 2) return 2;
  return value;
}

// personality <file name word>: the name with ".cpf" added unless it holds ".cpf" already.
void PersonalityFileName(char* name, int size) {
  snprintf(name, size, "%s%s", words[2], strstr(words[2], ".cpf") ? "" : ".cpf");
}

void SavePersonalityFile() {
  char name[kWordSize + 8];
  PersonalityFileName(name, sizeof(name));
  FILE* file = fopen(name, "w");
  if (!file) {
    printf("ERROR.  Unable to open %s for writing\n", words[2]);
    fflush(stdout);
    return;
  }
  printf("saving to file \"%s\"\n", name);
  fflush(stdout);
  fprintf(file, "# Tolvin v%s personality file\n", kVersionText);
  for (int row = 0; row < kPersonalityRows; row++) {
    const personality_term& term = personality_terms[row];
    if (!term.description || !term.values) continue;
    const int32_t* values = PersonalityRowValues(row);
    if (term.size >= 2) {
      fprintf(file, "personality %3d ", row);
      for (int i = 0; i < term.size; i++) fprintf(file, "%d ", values[i]);
      fprintf(file, "\n");
    } else {
      fprintf(file, "personality %3d %7d\n", row, values[0]);
    }
  }
  fprintf(file, "exit\n");
  const int failed = ferror(file);
  if (fclose(file) != 0 || failed) PrintLog(kDisplayAlways, "ERROR.  Unable to write %s\n", name);
}

// Reads one line of a file into line (kLineSize bytes), without its line feed; the rest of a
// longer line is dropped. 0 at the end of the file.
int ReadPersonalityLine(FILE* file, char* line) {
  if (!fgets(line, kLineSize, file)) return 0;
  char* end = strchr(line, '\n');
  if (end) {
    *end = 0;
  } else {
    int c;
    while ((c = fgetc(file)) != EOF && c != '\n') {
    }
  }
  return 1;
}

void LoadPersonalityFile(search_block* tree) {
  char name[kWordSize + 8];
  PersonalityFileName(name, sizeof(name));
  PrintLog(kDisplayGeneral, "Loading personality file %s\n", name);
  FILE* file = OpenCommandFile(name);
  if (!file) {
    printf("ERROR.  Unable to open %s for reading\n", name);
    fflush(stdout);
    return;
  }
  // The lines run through command_line; the line that asked for the file is put back after.
  static char asking_line[kLineSize];
  memcpy(asking_line, command_line, sizeof(asking_line));
  personality_loading = 1;
  while (ReadPersonalityLine(file, command_line)) {
    char* arrow = strstr(command_line, "->");
    if (arrow) *arrow = 0;
    for (char* c = command_line; *c; c++)
      if (*c == '\r') *c = ' ';
    if (SplitCommandLine() == 0 || words[0][0] == '#') continue;
    const int row = MatchCommandRow();
    const command_handler handler = row < 0 ? nullptr : command_chain[row].handler;
    if (handler == ExitCommand) break;
    if (handler == PersonalityCommand) {
      PersonalityCommand(tree);
      continue;
    }
    PrintLog(kDisplayAlways, "WARNING.  %s: only personality lines are read, skipped \"%s\"\n", name,
             command_line);
  }
  personality_loading = 0;
  fclose(file);
  PersonalityTermsChanged();
  memcpy(command_line, asking_line, sizeof(asking_line));
}

// personality n value...: one row, as many values as the row takes. During a search the row
// waits for the next iteration (engine/personality.h).
void SetPersonalityTerm() {
  const int row = WordNumber(words[1], INT32_MIN, INT32_MAX);
  if (row < 0 || row >= kPersonalityRows || !personality_terms[row].values) {
    PrintLog(kDisplayAlways, "ERROR.  evaluation term %d is not defined\n", row);
    return;
  }
  const personality_term& term = personality_terms[row];
  const int count = word_count - 2;
  if (term.size == 0) {
    if (count > 1) {
      printf("this eval term requires exactly 1 value.\n");
      fflush(stdout);
      return;
    }
    const int32_t value = KeptValue(term, words[2]);
    if (!personality_loading)
      PrintLog(kDisplayGeneral, "%s old:%d  new:%d\n", term.description, PersonalityRowValues(row)[0],
               value);
    // A file being loaded rebuilds what depends on the terms once, at its end.
    SetPersonalityRow(row, &value, !personality_loading);
    return;
  }
  if (count != term.size) {
    printf("this eval term (%s [%d]) requires exactly %d values, found %d.\n", term.description,
           row, term.size, count);
    fflush(stdout);
    return;
  }
  int32_t values[kMaxWords];
  for (int i = 0; i < term.size; i++) values[i] = KeptValue(term, words[i + 2]);
  SetPersonalityRow(row, values, !personality_loading);
}

}  // namespace

void PrintVectorTerm(const int32_t* values, int size) {
  PrintValues(values, size < 4 ? size : 4);
  printf("\n");
}

void PrintPairVectorTerm(const int32_t* left, const int32_t* right) {
  printf("    ----- Middlegame -----   ");
  printf("    ------- Endgame ------\n");
  PrintTableLine(left, right, 5, 0);
}

void PrintRankTerm(const int32_t* left, const int32_t* right) {
  PrintHeadings();
  PrintTableLine(left, right, 8, 0);
}

void PrintRankFileTerm(const int32_t* left, const int32_t* right, int ranks) {
  PrintHeadings();
  for (int rank = ranks - 1; rank >= 0; rank--)
    PrintTableLine(left + 8 * rank, right + 8 * rank, 8, rank + 9 - ranks);
}

void PrintSquareTerm(const int32_t* left, const int32_t* right) { PrintBoardTable(left, right); }

void PrintPieceSquareTerm(const int32_t* left, const int32_t* right) {
  PrintBoardTable(left, right);
}

void ListPersonalityTerms() {
  printf("\n");
  for (int row = 0; row < kPersonalityRows; row++) {
    const personality_term& term = personality_terms[row];
    if (!term.description) continue;
    const int32_t* v = PersonalityRowValues(row);
    if (!v) {
      printf("==================================================\n");
      printf("=         %s  =\n", term.description);
      printf("==================================================\n");
      continue;
    }
    switch (term.type) {
      case 1:
        printf("%3d  %s %7d\n", row, term.description, v[0]);
        break;
      case 2:
        printf("%3d  %s %7d (mg) %7d (eg)\n", row, term.description, v[0], v[1]);
        break;
      case 3:  // White's middlegame block beside White's endgame block
        printf("%3d  %s\n", row, term.description);
        PrintPieceSquareTerm(v + 64, v + 192);
        break;
      case 4:  // Black's block beside White's
        printf("%3d  %s\n", row, term.description);
        PrintSquareTerm(v, v + 64);
        break;
      case 5:
        printf("%3d  %s\n", row, term.description);
        PrintRankFileTerm(v, v + term.size / 2, term.size / 16);
        break;
      case 6:  // Black's middlegame ranks beside Black's endgame ranks
        printf("%3d  %s\n", row, term.description);
        PrintRankTerm(v, v + 16);
        break;
      case 7:
        printf("%3d  %s\n", row, term.description);
        PrintPairVectorTerm(v, v + 5);
        break;
      case 8:
        printf("%3d  %s\n", row, term.description);
        PrintVectorTerm(v, term.size);
        break;
    }
  }
  printf("\n");
  fflush(stdout);
}

int PersonalityCommand(search_block* tree) {
  // A file name keeps its "/": the line is split again at blanks, tabs and "=" only.
  if (word_count >= 2 && (!strcmp(words[1], "load") || !strcmp(words[1], "save")))
    word_count = SplitIntoWords(command_line, words, " \t=");
  const char* form = words[1];
  if (word_count == 2 && !strcmp(form, "list")) {
    ListPersonalityTerms();
    return 1;
  }
  const int load = word_count >= 3 && !strcmp(form, "load");
  const int save = word_count == 3 && !strcmp(form, "save");
  if ((load || save) && personality_loading) {
    PrintLog(kDisplayAlways, "WARNING.  personality %s is not done inside a personality file\n", form);
    return 1;
  }
  if (load) LoadPersonalityFile(tree);
  else if (save) SavePersonalityFile();
  else SetPersonalityTerm();
  return 1;
}
