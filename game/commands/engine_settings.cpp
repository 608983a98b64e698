// The engine-setting commands: hash table sizes, tablebase cache and access, search threads and
// their tuning values, pondering, skill, swindle mode and trace depth.
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "egtb/egtb.h"
#include "engine/engine.h"
#include "game/commands.h"

int32_t egtb_cache_size = 1048576;
void* egtb_cache_memory = nullptr;
int egtb_enabled = 0;

int64_t ParseSizeText(const char* text) {
  while (isspace(static_cast<unsigned char>(*text))) text++;
  const int negative = *text == '-';
  if (*text == '-' || *text == '+') text++;
  int64_t size = 0;
  for (; isdigit(static_cast<unsigned char>(*text)) && size < kSizeCap; text++)
    size = size * 10 + (*text - '0');
  if (strpbrk(text, "Kk")) size = size < kSizeCap / 1024 ? size * 1024 : kSizeCap;
  if (strpbrk(text, "Mm")) size = size < kSizeCap / 1048576 ? size * 1048576 : kSizeCap;
  if (size > kSizeCap) size = kSizeCap;
  return negative ? -size : size;
}

namespace {

// Base-2 logarithm of the largest power of two not above records, at most 31.
int FloorLog2(int64_t records) {
  int log2 = 0;
  while (log2 < 31 && (int64_t(2) << log2) <= records) log2++;
  return log2;
}

// hash and hashp: the size is checked against the table's minimum, and a new table of the largest
// power of two of entries that fits it replaces the old one. A failed allocation leaves the old
// table in use.
void ResizeHashTable(int64_t minimum, int64_t entry_size, int (*allocate)(int),
                     const char* minimum_message) {
  if (word_count < 2) return;
  const int64_t size = ParseSizeText(words[1]);
  if (size < minimum) {
    printf("%s", minimum_message);
    fflush(stdout);
    return;
  }
  if (!allocate(FloorLog2(size / entry_size))) {
    printf("malloc() failed, not enough memory.\n");
    fflush(stdout);
  }
}

// The argument as a number, or the usage line when there is none.
int NumberArgument(const char* usage, int* value) {
  if (word_count < 2) {
    PrintUsage(usage);
    return 0;
  }
  *value = WordNumber(words[1], INT32_MIN, INT32_MAX);
  return 1;
}

}  // namespace

int HashCommand(search_block*) {
  ResizeHashTable(49152, sizeof(tt_bucket), AllocateTranspositionTable,
                  "ERROR.  Minimum hash table size is 48K bytes.\n");
  PrintLog(kDisplayGeneral, "hash table memory = %s bytes.\n", SizeToText(tt_buckets * sizeof(tt_bucket), 1));
  return 1;
}

int HashpCommand(search_block*) {
  ResizeHashTable(16384, sizeof(pawn_tt_entry), AllocatePawnHashTable,
                  "ERROR.  Minimum pawn hash table size is 16K bytes.\n");
  PrintLog(kDisplayGeneral, "pawn hash table memory = %s bytes.\n",
           SizeToText(pawn_entries * sizeof(pawn_tt_entry), 1));
  return 1;
}

// mt and smpmt: a lone word prints its usage, also during a search; otherwise the search stops
// first.
int SmpmtCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  smpmt=<threads>\n");
  if (SearchRunning()) return 3;
  int limit = WordNumber(words[1], INT32_MIN, INT32_MAX);
  if (limit < 0) limit = 0;
  if (limit > kMaxThreads) {
    PrintLog(kDisplayAlways, "ERROR - Tolvin was compiled with CPUS=%d.", kMaxThreads);
    PrintLog(kDisplayAlways, "  mt can not exceed this value.\n");
    limit = kMaxThreads;
  }
  thread_limit.store(limit);
  if (limit == 0) PrintLog(kDisplayGeneral, "parallel threads disabled.\n");
  else PrintLog(kDisplayGeneral, "max threads set to %d.\n", limit);
  // Threads at or above the new limit end now (and are waited for); the next search starts the
  // missing threads below it.
  EndHelperThreads(limit);
  return 1;
}

int SmpgroupCommand(search_block*) {
  int value;
  if (!NumberArgument("usage:  smpgroup <threads>\n", &value)) return 1;
  split_group_limit = static_cast<int32_t>(value);
  PrintLog(kDisplayGeneral, "maximum thread group size set to %d.\n", split_group_limit.load());
  return 1;
}

int SmprootCommand(search_block*) {
  int value;
  if (!NumberArgument("usage:  smproot 0|1\n", &value)) return 1;
  split_at_root = static_cast<int32_t>(value);
  PrintLog(kDisplayGeneral, value ? "SMP search split at ply >= 1.\n" : "SMP search split at ply > 1.\n");
  return 1;
}

int SmpsnCommand(search_block*) {
  int value;
  if (!NumberArgument("usage:  smpsn <nodes>\n", &value)) return 1;
  split_min_nodes = static_cast<int32_t>(value);
  PrintLog(kDisplayGeneral, "minimum nodes before a split %d.\n", split_min_nodes.load());
  return 1;
}

int SmpniceCommand(search_block*) {
  int value;
  if (!NumberArgument("usage:  smpnice 0|1\n", &value)) return 1;
  smpnice_on = value;
  PrintLog(kDisplayGeneral, value ? "SMP terminate extra threads when idle.\n"
                      : "SMP keep extra threads spinning when idle.\n");
  return 1;
}

// cache <size>: the tablebase block cache. The new block is handed to the tablebase services
// before the old one is freed; a size below 32 switches the cache off and allocates nothing.
int CacheCommand(search_block*) {
  int64_t size = word_count > 1 ? ParseSizeText(words[1]) : 0;
  void* block = nullptr;
  if (size >= 32) {
    block = size <= INT32_MAX ? malloc(static_cast<size_t>(size)) : nullptr;
    if (!block) {
      PrintLog(2095, "ERROR:  unable to malloc specified cache size, using default\n");
      block = malloc(1048576);
      size = block ? 1048576 : 0;
    }
  } else if (size < 0) {
    size = 0;
  }
  egtb_cache_size = static_cast<int32_t>(size);
  PrintLog(kDisplayGeneral, "EGTB cache memory = %s bytes.\n", SizeToText(static_cast<uint64_t>(size), 1));
  EGTBSetCache(block, static_cast<size_t>(size));
  free(egtb_cache_memory);
  egtb_cache_memory = block;
  return 1;
}

// egtb [n]: the first use registers the table files on tb_path and gives the services their
// cache; later uses print the tablebase line of the game position or limit the piece count.
int EgtbCommand(search_block*) {
  if (egtb_enabled) {
    if (word_count == 1) {
      ShowTablebaseLine(search_blocks[0], side_to_move);
    } else if (word_count == 2) {
      const int pieces = WordNumber(words[1], INT32_MIN, INT32_MAX);
      if (pieces < 0) return PrintUsage("usage:  egtb [pieces]\n");
      egtb_max_pieces = pieces < 5 ? pieces : 5;
    }
    return 1;
  }
  PrintLog(kDisplayGeneral, "EGTB access enabled\n");
  PrintLog(kDisplayGeneral, "using tbpath=%s\n", tb_path);
  egtb_max_pieces = EGTBInitialize(tb_path);
  PrintLog(kDisplayGeneral, "%d piece tablebase files found\n", egtb_max_pieces);
  if (egtb_ram_used)
    PrintLog(kDisplayGeneral, "%dkb of RAM used for TB indices and decompression tables\n",
             (egtb_ram_used + 1023) / 1024);
  if (!egtb_max_pieces) return 1;
  egtb_enabled = 1;
  if (!egtb_cache_memory && egtb_cache_size >= 32) {
    egtb_cache_memory = malloc(static_cast<size_t>(egtb_cache_size));
    if (!egtb_cache_memory) {
      // The cache stays off until a cache command.
      PrintLog(kDisplayGeneral, "ERROR  EGTB cache malloc failed\n");
      egtb_cache_memory = malloc(1048576);
      return 1;
    }
  }
  EGTBSetCache(egtb_cache_memory, static_cast<size_t>(egtb_cache_size < 0 ? 0 : egtb_cache_size));
  return 1;
}

// ponder on|off|<move>: a move becomes the move to ponder on next.
int PonderCommand(search_block*) {
  if (word_count < 2) return PrintUsage("usage:  ponder off|on|<move>\n");
  const int on = SwitchWord(words[1]);
  if (on >= 0) {
    ponder_enabled = on;
    PrintLog(kDisplayGeneral, on ? "pondering enabled.\n" : "pondering disabled.\n");
    return 1;
  }
  ponder_move = TextToMove(search_blocks[0], words[1], 0, side_to_move, 0);
  previous_variation.pathl = 0;
  previous_variation.path_depth = 0;
  return 1;
}

int HardCommand(search_block*) {
  ponder_enabled = 1;
  PrintLog(kDisplayGeneral, "pondering enabled.\n");
  return 1;
}

int EasyCommand(search_block*) {
  ponder_enabled = 0;
  PrintLog(kDisplayGeneral, "pondering disabled.\n");
  return 1;
}

// skill <1-100>: once per game. The search settings are scaled once; the evaluation reads the
// level itself. All four are personality terms: during a search they wait for its next iteration.
int SkillCommand(search_block*) {
  int level;
  if (!NumberArgument("usage:  skill <1-100>\n", &level)) return 1;
  if (TermValue(skill_level) != 100) {
    printf("ERROR:  skill can only be changed one time in a game\n");
    fflush(stdout);
    return 1;
  }
  if (level < 1 || level > 100) {
    printf("ERROR: skill range is 1-100 only\n");
    fflush(stdout);
    level = 100;
  }
  SetTermValue(skill_level, level);
  PrintLog(kDisplayGeneral, "skill level set to %d%%\n", level);
  SetTermValue(null_move_reduction, level * TermValue(null_move_reduction) / 100);
  SetTermValue(check_extension, level * TermValue(check_extension) / 100);
  SetTermValue(lmr_reduction, level * TermValue(lmr_reduction) / 100);
  return 1;
}

int SwindleCommand(search_block*) {
  const int on = word_count < 2 ? -1 : SwitchWord(words[1]);
  if (on < 0) return PrintUsage("usage:  swindle on|off\n");
  swindle_on = on;
  return 1;
}

int TraceCommand(search_block*) {
  printf("Sorry, but I can't display traces unless compiled with -DTRACE\n");
  if (word_count > 1) {
    trace_depth = WordNumber(words[1], INT32_MIN, INT32_MAX);
    printf("trace=%d\n", trace_depth.load());
  } else {
    printf("usage:  trace <depth>\n");
  }
  fflush(stdout);
  return 1;
}
