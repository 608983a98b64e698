// The referee link: sign-on, then one reply (or none) to each record of the referee, with the
// link's game kept in the kit (for its PGN archive) and in the engine (for the search), until
// the referee disconnects or the link fails.
#include "epdkit/referee_link.h"

#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "epdkit/engine_transfer.h"
#include "epdkit/epd_files.h"
#include "epdkit/epd_text.h"
#include "epdkit/glue.h"
#include "epdkit/kit_host.h"
#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/legality.h"
#include "epdkit/pgn_game.h"
#include "epdkit/san.h"
#include "platform/platform.h"

namespace {

constexpr int kLinkNameSize = 32;
char history_name[kLinkNameSize];  // the link's game-history file, "h%05hd.pml"
char archive_name[kLinkNameSize];  // the game archive, "c%05hd.pgn"

// Both names carry the process id as a signed 16-bit number, as the referee's file names do.
void SetLinkFileNames() {
  const short process = static_cast<short>(ProcessId());
  snprintf(history_name, sizeof history_name, "h%05hd.pml", process);
  snprintf(archive_name, sizeof archive_name, "c%05hd.pgn", process);
}

// The two ends of the link and the text read from the input and not yet taken as lines.
struct link_pipes {
  int input_fd;
  int output_fd;
  int length;
  char pending[kEPDLineSize];
};

// The next line from the referee, without its line feed: 1, or 0 at the end of the link, on a
// read error or for a line longer than any EPD text.
int ReadLinkLine(link_pipes* link, char* line) {
  for (;;) {
    char* end = static_cast<char*>(memchr(link->pending, '\n', link->length));
    if (end || link->length == kEPDLineSize - 1) {
      if (!end) return 0;
      const int length = static_cast<int>(end - link->pending);
      memcpy(line, link->pending, length);
      line[length] = 0;
      link->length -= length + 1;
      memmove(link->pending, end + 1, link->length);
      return 1;
    }
    const long count = ReadLinkInput(link->input_fd, link->pending + link->length,
                                     kEPDLineSize - 1 - link->length);
    if (count <= 0) {
      // A last line without its line feed is still a line.
      if (count < 0 || link->length == 0) return 0;
      memcpy(line, link->pending, link->length);
      line[link->length] = 0;
      link->length = 0;
      return 1;
    }
    link->length += static_cast<int>(count);
  }
}

// Sends a record as one line: 1, or 0 when the referee's end is gone.
int SendRecord(link_pipes* link, EPDRecord* record) {
  char* text = EPDEncode(record);
  text = EPDAppendChar(text, '\n');
  const int sent = WriteLinkOutput(link->output_fd, text, static_cast<long>(strlen(text)));
  EPDMemoryRelease(text);
  return sent;
}

// A record of the kit position with a refreq value, and an sm move when san is given.
EPDRecord* KitRecordWith(int refreq, const char* san) {
  EPDRecord* record = EPDRecordFromKit();
  EPDSetSymbolOperation(record, kOpcodeRefreq, EPDRefreqName(refreq));
  if (san) EPDSetSymbolOperation(record, kOpcodeSm, san);
  return record;
}

void WriteHistorySlot(const char* san) {
  if (!move_record_file) return;
  const long slot = 2L * (game_move_number - 1) + (side_to_move == kWhite ? 0 : 1);
  if (fseek(move_record_file, slot * 10, SEEK_SET)) return;
  fprintf(move_record_file, "%9.9s\n", san);
  fflush(move_record_file);
}

// Plays a move given as SAN on both boards: decoded on the kit first, handed to the engine as
// the kit's canonical SAN and recorded as that. A move either board refuses leaves both as they
// were: 0.
int PlayLinkMove(const char* text) {
  EPDGenerate();
  const EPDMove* found = EPDSANDecode(text, 0);
  if (!found) {
    EGPrintFormat("EPDCommHandler: illegal move: %s\n", text);
    return 0;
  }
  const EPDMove move = *found;
  char san[kSANSize];
  EPDSANEncode(&move, san);
  char engine_text[kSANSize];
  memcpy(engine_text, san, sizeof engine_text);
  search_block* tree = search_blocks[0];
  const packed_move engine_move = TextToMove(tree, engine_text, 0, side_to_move, 0);
  if (!engine_move) return 0;

  WriteHistorySlot(san);
  MakeGameMove(tree, engine_move, side_to_move);
  side_to_move ^= 1;
  if (side_to_move == kWhite) game_move_number++;

  EPDRecordPlayedMove(glue_game, &move);
  EPDExecuteUpdate(&move);
  EPDClearHistory();
  EPDGenerate();
  return 1;
}

// Plays the move of the record's sm operation: 1, or 0 when there is none or it is refused.
int PlayGivenMove(const EPDRecord* record, int index) {
  const char* text = EPDFirstOperandText(record, kOpcodeSm);
  if (!text) {
    EGPrintFormat("EPDCommHandler: %s without a move\n", EPDRefcomName(index));
    return 0;
  }
  return PlayLinkMove(text);
}

// The link's history file closed and removed (it stays when keep is set), and the link's game
// ended.
void EndLinkGame(int keep_history) {
  if (move_record_file) {
    fclose(move_record_file);
    move_record_file = nullptr;
  }
  if (!keep_history) remove(history_name);
  EPDDestroyGame(glue_game);
  glue_game = nullptr;
}

// The record needs the link's game, which only a reset starts.
int HaveGame(int index, int* ok) {
  if (glue_game) return 1;
  EGPrintFormat("EPDCommHandler: %s before reset\n", EPDRefcomName(index));
  *ok = 0;
  return 0;
}

void ResetLinkGame(int* ok) {
  EPDResetToInitial();
  ponder_enabled = 0;
  ponder_move = 0;
  previous_variation.path_depth = 0;
  previous_variation.pathl = 0;
  search_block* tree = search_blocks[0];
  // The link's start text is empty: the engine starts from the initial array as the kit does.
  SetupStartPosition(tree);
  ClearHashTables();
  ClearRepetitionLists();
  side_to_move = kWhite;
  game_move_number = 1;
  last_mate_score = 0;
  moves_out_of_book = 0;
  game_finished = 0;

  if (move_record_file) fclose(move_record_file);
  remove(history_name);
  move_record_file = CreateExclusiveFile(history_name);
  if (!move_record_file) {
    EGPrintFormat("EPDCommHandler: can't create %s\n", history_name);
    *ok = 0;
  }
  EPDDestroyGame(glue_game);
  glue_game = EPDNewGame();
  EPDGenerate();
}

void ConcludeLinkGame(int* ok) {
  char* text = EPDGameText(glue_game);
  FILE* archive = OpenPrivateFile(archive_name, 1);
  int archived = 0;
  if (archive) {
    archived = fputs(text, archive) >= 0;
    archived = fclose(archive) == 0 && archived;
  }
  EPDMemoryRelease(text);
  if (!archived) *ok = 0;
  // Without the archive the history file keeps the game's moves.
  EndLinkGame(!archived);
}

void SetResultFromTag() {
  const char* result = EPDGameTag(glue_game, EPDTagIndex("Result"));
  if (!result[0] || !strcmp(result, "*")) EPDSetGameResult(glue_game, kResultUnknown);
  else if (!strcmp(result, "1-0")) EPDSetGameResult(glue_game, kResultWhiteWins);
  else if (!strcmp(result, "0-1")) EPDSetGameResult(glue_game, kResultBlackWins);
  else if (!strcmp(result, "1/2-1/2")) EPDSetGameResult(glue_game, kResultDraw);
}

// The engine's move: its search, or the first legal move when the search gave none. The reply
// is the kit position before the move with the move's canonical SAN; both boards then play it.
EPDRecord* RespondWithMove(int* ok) {
  EPDGenerate();
  if (EPDLegalMoveCount() == 0) return KitRecordWith(kRefreqReply, nullptr);

  search_block* tree = search_blocks[0];
  const int16_t halfmove = kit_environment.halfmove_clock;
  const int16_t fullmove = kit_environment.fullmove_number;
  searching_own_move = 1;
  ponder_move = 0;
  previous_variation.path_depth = 0;
  previous_variation.pathl = 0;
  tree->ply_states[1] = tree->ply_states[0];
  EGSearchCurrent(side_to_move);
  searching_own_move = 0;
  // The search keeps the kit position but for its clocks.
  kit_environment.halfmove_clock = halfmove;
  kit_environment.fullmove_number = fullmove;

  char san[kSANSize] = "";
  const packed_move move = previous_variation.pathl >= 1 ? previous_variation.path[1] : 0;
  // Only a legal move is written out (a search that never ran leaves an older line behind).
  const EPDMove kit_move = EGMoveToKit(move);
  if (move && EPDFindMove(&kit_move)) {
    char text[kSANSize];
    snprintf(text, sizeof text, "%s", MoveToText(tree, move, 0, side_to_move));
    if (const EPDMove* found = EPDSANDecode(text, 0)) EPDSANEncode(found, san);
  }
  if (!san[0]) {
    // No move came from the search (it was stopped before its first iteration).
    EPDSANEncode(current_frame.first_move, san);
  }
  EPDRecord* reply = KitRecordWith(kRefreqReply, san);
  if (!PlayLinkMove(san)) {
    EPDReleaseRecord(reply);
    *ok = 0;
    return nullptr;
  }
  return reply;
}

}  // namespace

int EPDRefcomIndex(const char* text) {
  if (!text) return -1;
  for (int i = 0; i < kRefcomCount; i++)
    if (!strcmp(text, EPDRefcomName(i))) return i;
  return -1;
}

int EPDRefcomOf(const EPDRecord* record) {
  return EPDRefcomIndex(EPDFirstOperandText(record, kOpcodeRefcom));
}

EPDRecord* EPDCommHandler(const EPDRecord* record, int* ok) {
  *ok = 1;
  if (!history_name[0]) SetLinkFileNames();
  const int index = EPDRefcomOf(record);
  switch (index) {
    case kRefcomConclude:
      if (HaveGame(index, ok)) ConcludeLinkGame(ok);
      return nullptr;
    case kRefcomDisconnect:
      EndLinkGame(0);
      return nullptr;
    case kRefcomExecute: {
      if (HaveGame(index, ok) && !PlayGivenMove(record, index)) *ok = 0;
      return nullptr;
    }
    case kRefcomFault:
      EGPrintLine("EPDCommHandler: refcom fault");
      *ok = 0;
      return nullptr;
    case kRefcomInform:
      if (!HaveGame(index, ok)) return nullptr;
      EPDApplyTagPairs(glue_game, record);
      SetResultFromTag();
      return nullptr;
    case kRefcomRespond: {
      if (!HaveGame(index, ok)) return nullptr;
      // The opponent's move may come with the request.
      if (EPDLocateOpcode(record, kOpcodeSm) && !PlayGivenMove(record, index)) {
        *ok = 0;
        return nullptr;
      }
      return RespondWithMove(ok);
    }
    case kRefcomReset:
      ResetLinkGame(ok);
      return nullptr;
    default:
      *ok = 0;
      return nullptr;
  }
}

int EPDDuplexLoop(EPDLinkHandler handler, const char* base) {
  int ok = 1;
  EPDSetInitialPosition();
  SetLinkFileNames();
  char* output_name = EPDStringAppend(EPDStringGrab(base), ".pc0");
  char* input_name = EPDStringAppend(EPDStringGrab(base), ".pc1");

  // The input is opened first and without waiting: a referee that opens its end of either pipe
  // first, and then waits for the sign-on, finds this end open.
  link_pipes* link = static_cast<link_pipes*>(EPDMemoryGrab(sizeof(link_pipes)));
  link->length = 0;
  link->output_fd = -1;
  link->input_fd = OpenLinkInput(input_name);
  if (link->input_fd < 0) ok = 0;
  if (ok) link->output_fd = OpenLinkOutput(output_name, link->input_fd);
  if (link->output_fd < 0) ok = 0;

  if (ok) {
    EPDRecord* sign_on = KitRecordWith(kRefreqSignOn, nullptr);
    ok = SendRecord(link, sign_on);
    EPDReleaseRecord(sign_on);
  }
  char* line = static_cast<char*>(EPDMemoryGrab(kEPDLineSize));
  int done = 0;
  while (ok && !done) {
    if (!ReadLinkLine(link, line)) {
      ok = 0;
      break;
    }
    EPDRecord* record = EPDDecode(line);
    const int index = record ? EPDRefcomOf(record) : -1;
    if (index < 0) {
      ok = 0;
    } else {
      EPDRecord* reply = handler(record, &ok);
      if (ok && reply) ok = SendRecord(link, reply);
      if (reply) EPDReleaseRecord(reply);
      if (ok && index == kRefcomDisconnect) done = 1;
    }
    if (record) EPDReleaseRecord(record);
  }
  EPDMemoryRelease(line);
  CloseDescriptor(link->input_fd);
  CloseDescriptor(link->output_fd);
  EPDMemoryRelease(link);
  EPDMemoryRelease(output_name);
  EPDMemoryRelease(input_name);
  return ok;
}

int EGCmdDuplex(const EGArguments* arguments) {
  // The program's game is put aside for the link: its history file, the glue's game and the
  // start text of the engine's game (the link's games start from the initial position).
  FILE* saved_history = move_record_file;
  EPDGame* saved_game = glue_game;
  char saved_start[kStartTextSize];
  memcpy(saved_start, start_position_text, sizeof saved_start);
  move_record_file = nullptr;
  glue_game = nullptr;
  start_position_text[0] = 0;
  IgnoreBrokenPipeSignal(1);

  EGPrintLine("Duplex slave mode begin");
  const int result = EPDDuplexLoop(EPDCommHandler, arguments->text[1]);
  EGPrintLine("Duplex slave mode end");

  IgnoreBrokenPipeSignal(0);
  searching_own_move = 0;
  // A history file left open by a failed link stays on disk with the unfinished game.
  if (move_record_file) fclose(move_record_file);
  EPDDestroyGame(glue_game);
  glue_game = saved_game;
  move_record_file = saved_history;
  memcpy(start_position_text, saved_start, sizeof saved_start);
  return result;
}
