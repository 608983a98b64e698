// The EPD file commands: normalisation, repair, operation purge, the Bookup copy, enumeration,
// analysis by the engine, scoring, the search for mating cooks and loading one record.
#include "epdkit/epd_files.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/engine.h"
#include "epdkit/engine_transfer.h"
#include "epdkit/epd_record.h"
#include "epdkit/epd_text.h"
#include "epdkit/glue.h"
#include "epdkit/kit_memory.h"
#include "epdkit/kit_movegen.h"
#include "epdkit/legality.h"
#include "epdkit/san.h"
#include "platform/platform.h"

int EPDOpenLineReader(EPDLineReader* reader, const char* name) {
  reader->file = fopen(name, "r");
  reader->line_number = 0;
  reader->too_long = 0;
  reader->text[0] = 0;
  return reader->file != nullptr;
}

int EPDReadLine(EPDLineReader* reader) {
  reader->too_long = 0;
  if (!fgets(reader->text, sizeof reader->text, reader->file)) return 0;
  reader->line_number++;
  const size_t length = strlen(reader->text);
  if (length == sizeof reader->text - 1 && reader->text[length - 1] != '\n') {
    // A full buffer: the line ends here, or it is longer than any EPD text and is refused
    // whole (its rest is dropped).
    int c = fgetc(reader->file);
    if (c != '\n' && c != EOF) {
      while (c != '\n' && c != EOF) c = fgetc(reader->file);
      reader->too_long = 1;
      reader->text[0] = 0;
    }
  }
  return 1;
}

void EPDCloseLineReader(EPDLineReader* reader) {
  if (reader->file) fclose(reader->file);
  reader->file = nullptr;
}

namespace {

// 1 when the line holds nothing but white space (no record, passed over in silence).
int BlankLine(const char* text) {
  for (const char* c = text; *c; c++)
    if (*c != ' ' && *c != '\t' && *c != '\n' && *c != '\r' && *c != '\v' && *c != '\f') return 0;
  return 1;
}

// The record of a line, or null (with the message for the record skipped).
EPDRecord* DecodeLine(const EPDLineReader* reader) {
  EPDRecord* record = reader->too_long ? nullptr : EPDDecode(reader->text);
  if (!record) EGPrintFormat("Record %ld skipped: not a valid EPD record\n", reader->line_number);
  return record;
}

void ReportIllegal(long line_number) {
  EGPrintFormat("Record %ld skipped: illegal position\n", line_number);
}

// Hands the records of the reader in turn to visit (which returns 0 to stop) and releases each;
// blank lines are passed over, lines that are no EPD text reported. Returns how many of those
// were skipped.
template <typename Visit>
long VisitRecords(EPDLineReader* reader, Visit visit) {
  long skipped = 0;
  while (EPDReadLine(reader)) {
    if (!reader->too_long && BlankLine(reader->text)) continue;
    EPDRecord* record = DecodeLine(reader);
    if (!record) {
      skipped++;
      continue;
    }
    const int go_on = visit(record);
    EPDReleaseRecord(record);
    if (!go_on) break;
  }
  return skipped;
}

void SetCountOperation(EPDRecord* record, int opcode_index, uint64_t value) {
  char text[24];
  snprintf(text, sizeof text, "%" PRIu64, value);
  EPDSetSymbolOperation(record, opcode_index, text);
}

// The temporary output of the copying command that runs: the program may end in the middle of
// the command (a quit read during epdpfga's search ends it inside that search), and then the
// old output stays and the temporary file goes.
struct unfinished_output {
  const char* temporary;  // null while none is being written
  const char* name;
  long written;
};
unfinished_output unfinished = {nullptr, nullptr, 0};

void DropUnfinishedOutput() {
  if (!unfinished.temporary) return;
  remove(unfinished.temporary);
  EGPrintFormat("Writing %s stopped after %ld records; the file is left as it was\n",
                unfinished.name, unfinished.written);
  unfinished.temporary = nullptr;
}

// The work of a copying command on one record: the record to write (the one given or a new
// one), or null when the record's position is illegal (the record is skipped).
typedef EPDRecord* (*record_work)(EPDRecord* record, long line_number, void* context);

struct copy_options {
  int report_open_failures;  // print "Can't open ..." for the files
  int flush_each_record;
};

// The frame of the copying commands: each record of in, worked on, written to out. The output
// is written into a new file beside out that takes its place at the end; a failure leaves out
// as it was. A FIFO or a device named as the output is written into as it stands.
int CopyEPDFile(const char* in, const char* out, record_work work, void* context,
                copy_options options) {
  if (SameFile(in, out)) {
    EGPrintFormat("The output file %s is the input file\n", out);
    return 0;
  }
  EPDLineReader reader;
  if (!EPDOpenLineReader(&reader, in)) {
    if (options.report_open_failures) EGPrintFormat("Can't open %s for reading\n", in);
    return 0;
  }
  // A FIFO or a device cannot be replaced by a renamed file: it is written into directly.
  const int in_place = IsSpecialFile(out);
  char temporary[kEPDLineSize];
  temporary[0] = 0;
  FILE* output = in_place ? fopen(out, "w") : CreateFileBeside(out, temporary, sizeof temporary);
  if (!output) {
    if (options.report_open_failures) EGPrintFormat("Can't open %s for writing\n", out);
    EPDCloseLineReader(&reader);
    return 0;
  }

  long written = 0, illegal = 0;
  int write_failed = 0;
  if (!in_place) {
    static const int registered = atexit(DropUnfinishedOutput) == 0;
    (void)registered;
    unfinished = {temporary, out, 0};
  }
  const long bad_text = VisitRecords(&reader, [&](EPDRecord* record) {
    EPDRecord* result = work(record, reader.line_number, context);
    if (!result) {
      ReportIllegal(reader.line_number);
      illegal++;
      return 1;
    }
    char* text = EPDEncode(result);
    write_failed = fputs(text, output) < 0 || fputc('\n', output) == EOF;
    if (options.flush_each_record && fflush(output)) write_failed = 1;
    EPDMemoryRelease(text);
    if (!write_failed) unfinished.written = ++written;
    if (result != record) EPDReleaseRecord(result);
    return write_failed ? 0 : 1;
  });
  const long skipped = bad_text + illegal;
  unfinished.temporary = nullptr;
  EPDCloseLineReader(&reader);
  if (fclose(output)) write_failed = 1;
  if (in_place && write_failed) {
    EGPrintFormat("Writing %s failed after %ld records\n", out, written);
    return 0;
  }
  if (!in_place && (write_failed || rename(temporary, out))) {
    remove(temporary);
    EGPrintFormat("Writing %s failed after %ld records; the file is left as it was\n", out,
                  written);
    return 0;
  }
  if (skipped) EGPrintFormat("Records written: %ld, skipped: %ld\n", written, skipped);
  return 1;
}

EPDRecord* KeepRecord(EPDRecord* record, long, void*) { return record; }

EPDRecord* RepairRecord(EPDRecord* record, long, void*) {
  return EPDRepairRecord(record) ? record : nullptr;
}

EPDRecord* PurgeRecord(EPDRecord* record, long, void* context) {
  if (EPDOperation* operation = EPDLocateOperation(record, static_cast<const char*>(context))) {
    EPDUnlinkOperation(record, operation);
    EPDReleaseOperation(operation);
  }
  return record;
}

EPDRecord* BookupRecord(EPDRecord* record, long, void*) {
  EPDRecord* fixed = EPDCopyPosition(record);
  if (const EPDOperation* ce = EPDLocateOpcode(record, kOpcodeCe))
    EPDAppendOperation(fixed, EPDCopyOperation(ce));
  if (const EPDOperation* pv = EPDLocateOpcode(record, kOpcodePv))
    EPDAppendOperation(fixed, EPDCopyOperation(pv));
  return fixed;
}

struct enumeration {
  int16_t depth;
  uint64_t total;
};

EPDRecord* EnumerateRecord(EPDRecord* record, long, void* context) {
  enumeration* state = static_cast<enumeration*>(context);
  EPDSetBoardFromRecord(record);
  if (!EPDIsLegalPosition()) return nullptr;
  const int64_t start = EPDTime();
  const uint64_t count = EPDEnumerate(state->depth);
  const int64_t seconds = EPDTime() - start;
  state->total += count;
  EPDAddIntegerOperation(record, kOpcodeAcd, state->depth);
  SetCountOperation(record, kOpcodeAcn, count);
  SetCountOperation(record, kOpcodeAcs, static_cast<uint64_t>(seconds > 0 ? seconds : 0));
  EPDNormalize(record);
  return record;
}

// The record's id, or null.
const char* RecordId(const EPDRecord* record) {
  return EPDFirstOperandText(record, kOpcodeId);
}

// The principal variation of the last search as canonical SAN, played out on the kit and taken
// back. A move the kit cannot find among the legal moves ends the line there.
EPDOperation* VariationOperation() {
  EPDOperation* pv = EPDNewOperationByOpcode(kOpcodePv);
  const variation_record& line = search_blocks[0]->variations[0];
  const int last = line.pathl < kPlySlots ? line.pathl : kPlySlots - 1;
  for (int ply = 1; ply <= last; ply++) {
    EPDGenerate();
    EPDMove move = EGMoveToKit(line.path[ply]);
    const EPDMove* legal = line.path[ply] ? EPDFindMove(&move) : nullptr;
    if (!legal) break;
    move.flags = legal->flags;
    char text[kSANSize];
    EPDSANEncode(&move, text);
    EPDAppendOperand(pv, EPDNewStringOperand(text));
    EPDExecuteUpdate(&move);
  }
  EPDRetractAll();
  EPDGenerate();
  return pv;
}

EPDRecord* AnalyzeRecord(EPDRecord* record, long line_number, void*) {
  EPDSetBoardFromRecord(record);
  if (!EPDIsLegalPosition()) return nullptr;
  const char* id = RecordId(record);
  if (id) EGPrintFormat("PFGA: EPD record: %ld   ID: %s\n", line_number, id);
  else EGPrintFormat("PFGA: EPD record: %ld\n", line_number);
  if (log_stream) {
    fprintf(log_stream, "PFGA: EPD record: %ld", line_number);
    if (id) fprintf(log_stream, "   ID: %s", id);
    fprintf(log_stream, "\n");
    fflush(log_stream);
  }

  EGKitToPosition();
  search_block* tree = search_blocks[0];
  tree->ply_states[1] = tree->ply_states[0];
  iteration_depth = 0;
  ponder_enabled = 0;
  const int64_t start = EPDTime();
  // The engine's own search: lines typed meanwhile are treated as during any search of its own.
  searching_own_move = 1;
  const int value = EGSearchCurrent(side_to_move);
  searching_own_move = 0;
  EGRootToKit();

  const uint64_t nodes = tree->node_count.load(std::memory_order_relaxed);
  const int64_t seconds = EPDTime() - start;
  EPDAddIntegerOperation(record, kOpcodeAcd, iteration_depth > 0 ? iteration_depth : 1);
  SetCountOperation(record, kOpcodeAcn, nodes ? nodes : 1);
  SetCountOperation(record, kOpcodeAcs, static_cast<uint64_t>(seconds > 0 ? seconds : 1));
  EPDAddIntegerOperation(record, kOpcodeCe, EGScoreToCentipawns(value));
  while (EPDLocateOpcode(record, kOpcodePm)) EPDDeleteOperation(record, kOpcodePm);
  while (EPDLocateOpcode(record, kOpcodePv)) EPDDeleteOperation(record, kOpcodePv);
  EPDAppendOperation(record, VariationOperation());
  return record;
}

}  // namespace

int EPDNormalizeFile(const char* in, const char* out) {
  return CopyEPDFile(in, out, KeepRecord, nullptr, {0, 0});
}

int EPDRepairFile(const char* in, const char* out) {
  return CopyEPDFile(in, out, RepairRecord, nullptr, {0, 0});
}

int EPDPurgeFile(const char* opcode, const char* in, const char* out) {
  return CopyEPDFile(in, out, PurgeRecord, const_cast<char*>(opcode), {0, 0});
}

int EPDEnumerateFile(int16_t depth, const char* in, const char* out, uint64_t* total) {
  enumeration state = {depth, 0};
  const int done = CopyEPDFile(in, out, EnumerateRecord, &state, {0, 0});
  *total = state.total;
  return done;
}

int EGCmdNormalize(const EGArguments* arguments) {
  return EPDNormalizeFile(arguments->text[1], arguments->text[2]);
}

int EGCmdRepair(const EGArguments* arguments) {
  return EPDRepairFile(arguments->text[1], arguments->text[2]);
}

int EGCmdPurgeOp(const EGArguments* arguments) {
  return EPDPurgeFile(arguments->text[1], arguments->text[2], arguments->text[3]);
}

int EGCmdBookupFix(const EGArguments* arguments) {
  return CopyEPDFile(arguments->text[1], arguments->text[2], BookupRecord, nullptr, {1, 0});
}

int EGCmdAnalyze(const EGArguments* arguments) {
  return CopyEPDFile(arguments->text[1], arguments->text[2], AnalyzeRecord, nullptr, {1, 1});
}

int EGCmdEnumerate(const EGArguments* arguments) {
  const char* text = arguments->text[1];
  char* end = nullptr;
  const long depth = strtol(text, &end, 10);
  if (end == text || *end || depth < 0 || depth > kMaxEnumerationDepth) {
    EGPrintFormat("The depth must be a number from 0 to %d\n", kMaxEnumerationDepth);
    return 0;
  }
  uint64_t total = 0;
  if (!EPDEnumerateFile(static_cast<int16_t>(depth), arguments->text[2], arguments->text[3],
                        &total))
    return 0;
  EGPrintFormat("Enumeration to depth %ld totals %" PRIu64 "\n", depth, total);
  return 1;
}

int EPDScoreFile(const char* name, EPDScoreStats* stats) {
  memset(stats, 0, sizeof *stats);
  stats->has_acd = stats->has_acn = stats->has_acs = 1;
  EPDLineReader reader;
  if (!EPDOpenLineReader(&reader, name)) return 0;
  const long skipped = VisitRecords(&reader, [stats](EPDRecord* record) {
    const EPDOperation* am = EPDLocateOpcode(record, kOpcodeAm);
    const EPDOperation* bm = EPDLocateOpcode(record, kOpcodeBm);
    const char* result = nullptr;
    static const int kResultOpcodes[4] = {kOpcodePv, kOpcodePm, kOpcodeSv, kOpcodeSm};
    for (int opcode : kResultOpcodes)
      if (!result) result = EPDFirstOperandText(record, opcode);
    if ((am || bm) && result) {
      const int solved =
          (!am || !EPDLocateOperand(am, result)) && (!bm || EPDLocateOperand(bm, result));
      int16_t* flags[3] = {&stats->has_acd, &stats->has_acn, &stats->has_acs};
      const int opcodes[3] = {kOpcodeAcd, kOpcodeAcn, kOpcodeAcs};
      int64_t* totals[3] = {&stats->total_acd, &stats->total_acn, &stats->total_acs};
      int64_t* solves[3] = {&stats->solve_acd, &stats->solve_acn, &stats->solve_acs};
      int64_t* unsols[3] = {&stats->unsol_acd, &stats->unsol_acn, &stats->unsol_acs};
      stats->total++;
      for (int i = 0; i < 3; i++) {
        const char* value = EPDFirstOperandText(record, opcodes[i]);
        if (!value) *flags[i] = 0;
        if (!*flags[i]) continue;
        const int64_t number = strtoll(value, nullptr, 10);
        *totals[i] += number;
        *(solved ? solves[i] : unsols[i]) += number;
      }
      if (solved) stats->solve++;
      else stats->unsol++;
    }
    return 1;
  });
  EPDCloseLineReader(&reader);
  if (skipped) EGPrintFormat("Records skipped: %ld\n", skipped);
  return 1;
}

namespace {

// The lines of one group of the report (total, solve or unsol).
void ReportGroup(const char* name, int64_t count, int64_t total, const int64_t* sums,
                 const EPDScoreStats& stats, int with_count_line) {
  if (with_count_line)
    EGPrintFormat("%s: %" PRId64 "   %s percent: %.2f\n", name, count, name,
                  100.0 * static_cast<double>(count) / static_cast<double>(total));
  if (count == 0) return;
  const int16_t flags[3] = {stats.has_acd, stats.has_acn, stats.has_acs};
  const char* const kinds[3] = {"acd", "acn", "acs"};
  for (int i = 0; i < 3; i++)
    if (flags[i])
      EGPrintFormat("%s %s: %" PRId64 "   mean %s %s: %.2f\n", name, kinds[i], sums[i], name,
                    kinds[i], static_cast<double>(sums[i]) / static_cast<double>(count));
  if (stats.has_acn && stats.has_acs && sums[2] != 0)
    EGPrintFormat("%s mean node frequency: %.2f Hz\n", name,
                  static_cast<double>(sums[1]) / static_cast<double>(sums[2]));
}

}  // namespace

int EGCmdScore(const EGArguments* arguments) {
  EPDScoreStats stats;
  if (!EPDScoreFile(arguments->text[1], &stats)) return 0;
  EGPrintFormat("total: %" PRId64 "\n", stats.total);
  if (stats.total == 0) return 1;
  const int64_t totals[3] = {stats.total_acd, stats.total_acn, stats.total_acs};
  const int64_t solves[3] = {stats.solve_acd, stats.solve_acn, stats.solve_acs};
  const int64_t unsols[3] = {stats.unsol_acd, stats.unsol_acn, stats.unsol_acs};
  ReportGroup("total", stats.total, stats.total, totals, stats, 0);
  ReportGroup("solve", stats.solve, stats.total, solves, stats, 1);
  ReportGroup("unsol", stats.unsol, stats.total, unsols, stats, 1);
  return 1;
}

int EGCmdLocateCooks(const EGArguments* arguments) {
  EPDLineReader reader;
  if (!EPDOpenLineReader(&reader, arguments->text[1])) {
    EGPrintFormat("Can't open %s for reading\n", arguments->text[1]);
    return 0;
  }
  const long skipped = VisitRecords(&reader, [&reader](EPDRecord* record) {
    const char* ce = EPDFirstOperandText(record, kOpcodeCe);
    const char* pv = EPDFirstOperandText(record, kOpcodePv);
    const EPDOperation* bm = EPDLocateOpcode(record, kOpcodeBm);
    if (ce && strtol(ce, nullptr, 10) >= 30720 && pv && bm && !EPDLocateOperand(bm, pv)) {
      const char* id = RecordId(record);
      if (id) EGPrintFormat("PFLC: record %ld:   cook: %s   ID: %s\n", reader.line_number, pv, id);
      else EGPrintFormat("PFLC: record %ld:   cook: %s\n", reader.line_number, pv);
    }
    return 1;
  });
  EPDCloseLineReader(&reader);
  if (skipped) EGPrintFormat("Records skipped: %ld\n", skipped);
  return 1;
}

int EGCmdLoadRecord(const EGArguments* arguments) {
  EPDLineReader reader;
  if (!EPDOpenLineReader(&reader, arguments->text[1])) return 0;
  const long wanted = strtol(arguments->text[2], nullptr, 10);
  int found = 0;
  while (wanted >= 1 && !found && EPDReadLine(&reader)) found = reader.line_number == wanted;
  EPDCloseLineReader(&reader);
  if (!found) return 0;
  EPDRecord* record = reader.too_long ? nullptr : EPDDecode(reader.text);
  if (!record) return 0;
  EPDSetBoardFromRecord(record);
  EPDReleaseRecord(record);
  // The engine holds only positions that pass the legality test (one king each and the rest).
  if (!EPDIsLegalPosition()) {
    ReportIllegal(wanted);
    return 0;
  }
  EGKitToPosition();
  return 1;
}
