// EPD records, operations and operands: construction, lookup, editing, copying and release.
#include "epdkit/epd_record.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "epdkit/kit_list.h"
#include "epdkit/kit_memory.h"
#include "epdkit/pgn_game.h"

// The order must match EPDOpcodeIndex, because its constants subscript this table directly:
// kOpcodePtp is 29 and entry 29 is "ptp". A new opcode needs its name, its constant and
// kOpcodeCount changed together; a name too few would compile and leave a null entry at the end.
const char* const opcode_names[kOpcodeCount] = {
    "acd",         "acn",        "acs",        "am",          "bm",   "c0",   "c1",   "c2",
    "c3",          "c4",         "c5",         "c6",          "c7",   "c8",   "c9",   "cc",
    "ce",          "dm",         "draw_accept", "draw_claim", "draw_offer", "draw_reject",
    "eco",         "fmvn",       "hmvc",       "id",          "nic",  "noop", "pm",   "ptp",
    "pv",          "rc",         "refcom",     "refreq",      "resign", "sm", "sv",   "tcgs",
    "tcri",        "tcsi",       "ts",         "v0",          "v1",   "v2",   "v3",   "v4",
    "v5",          "v6",         "v7",         "v8",          "v9"};
const char* const refcom_names[kRefcomCount] = {"conclude", "disconnect", "execute", "fault",
                                                "inform",   "respond",    "reset"};
const char* const refreq_names[kRefreqCount] = {"fault", "reply", "sign_on", "sign_off"};

namespace {

// Zeroed memory gives a new node null links, null text and empty lists. No constructor runs, so T
// has to stay a plain struct.
template <typename T>
T* NewCleared() {
  T* item = static_cast<T*>(EPDMemoryGrab(sizeof(T)));
  memset(static_cast<void*>(item), 0, sizeof(T));
  return item;
}

char* IntegerText(int32_t value) {
  // The longest value, -2147483648, takes 11 characters and a terminator, so 16 bytes hold any
  // int32_t.
  char text[16];
  snprintf(text, sizeof text, "%" PRId32, value);
  return EPDStringGrab(text);
}

}  // namespace

EPDRecord* EPDNewRecord() {
  EPDRecord* record = NewCleared<EPDRecord>();
  // This puts code 12 in both nibbles of each byte. DecodePosition writes just the squares that
  // hold a piece and relies on this fill for the others.
  memset(record->packed_board, 0xCC, sizeof record->packed_board);
  // A new record has no side to move; EPDEncode faults until the colour is set to 0 or 1.
  record->active_colour = 2;
  record->castling = 0;
  record->ep_target = -1;
  return record;
}

void EPDReleaseRecord(EPDRecord* record) {
  if (!record) return;
  EPDClearOperations(record);
  EPDMemoryRelease(record);
}

void EPDClearOperations(EPDRecord* record) {
  if (!record) return;
  // The head is read again on each pass, and unlinking moves it on before the node is released, so
  // the loop never follows a link in freed memory.
  while (EPDOperation* operation = record->operation_head) {
    EPDUnlinkOperation(record, operation);
    EPDReleaseOperation(operation);
  }
}

// The operations are left behind, so the copy starts with an empty list; a caller that wants them
// appends the result of EPDCopyOperation for each.
EPDRecord* EPDCopyPosition(const EPDRecord* record) {
  EPDRecord* copy = EPDNewRecord();
  memcpy(copy->packed_board, record->packed_board, sizeof copy->packed_board);
  copy->active_colour = record->active_colour;
  copy->castling = record->castling;
  copy->ep_target = record->ep_target;
  return copy;
}

EPDOperation* EPDNewOperation() { return NewCleared<EPDOperation>(); }

EPDOperation* EPDNewOperationNamed(const char* opcode) {
  EPDOperation* operation = EPDNewOperation();
  operation->opcode = EPDStringGrab(opcode);
  return operation;
}

// The operation gets its own heap copy of the name, because EPDReleaseOperation releases the
// opcode and a table literal must not be released.
EPDOperation* EPDNewOperationByOpcode(int opcode_index) {
  return EPDNewOperationNamed(EPDOpcodeName(opcode_index));
}

const char* EPDOpcodeName(int opcode_index) {
  if (opcode_index < 0 || opcode_index >= kOpcodeCount) EPDSwitchFault("EPDOpcodeName");
  return opcode_names[opcode_index];
}

// The record owns the operation from here on. The links live in the node itself, so it can be in
// one list at a time. The list stays unsorted until EPDNormalize.
void EPDAppendOperation(EPDRecord* record, EPDOperation* operation) {
  KitListAppend(record->operation_head, record->operation_tail, operation);
}

// Ownership returns to the caller, who must release the operation or append it again.
void EPDUnlinkOperation(EPDRecord* record, EPDOperation* operation) {
  KitListUnlink(record->operation_head, record->operation_tail, operation);
}

// A listed operation must be unlinked first: its neighbours are not touched here and would keep
// pointing at freed memory.
void EPDReleaseOperation(EPDOperation* operation) {
  if (!operation) return;
  EPDMemoryRelease(operation->opcode);
  while (EPDOperand* operand = operation->operand_head) {
    EPDUnlinkOperand(operation, operand);
    EPDReleaseOperand(operand);
  }
  EPDMemoryRelease(operation);
}

// The copy shares no text with the source and belongs to no list yet; the operands keep their
// order.
EPDOperation* EPDCopyOperation(const EPDOperation* operation) {
  EPDOperation* copy = EPDNewOperation();
  if (operation->opcode) copy->opcode = EPDStringGrab(operation->opcode);
  for (const EPDOperand* operand = operation->operand_head; operand; operand = operand->next)
    EPDAppendOperand(copy, EPDCopyOperand(operand));
  return copy;
}

int32_t EPDCountOperations(const EPDRecord* record) {
  int32_t count = 0;
  for (const EPDOperation* operation = record->operation_head; operation;
       operation = operation->next)
    count++;
  return count;
}

EPDOperation* EPDLocateOperation(const EPDRecord* record, const char* opcode) {
  if (!record || !opcode) return nullptr;
  for (EPDOperation* operation = record->operation_head; operation; operation = operation->next)
    if (operation->opcode && !strcmp(operation->opcode, opcode)) return operation;
  return nullptr;
}

EPDOperation* EPDLocateOpcode(const EPDRecord* record, int opcode_index) {
  return EPDLocateOperation(record, EPDOpcodeName(opcode_index));
}

// Only the first match goes. If the opcode occurs twice, the second operation remains and the next
// lookup finds it.
void EPDDeleteOperation(EPDRecord* record, int opcode_index) {
  if (EPDOperation* operation = EPDLocateOpcode(record, opcode_index)) {
    EPDUnlinkOperation(record, operation);
    EPDReleaseOperation(operation);
  }
}

// The text still belongs to the operand, so it is valid until that operand is released or given
// another text. Null can also mean an operand without text.
const char* EPDFirstOperandText(const EPDRecord* record, int opcode_index) {
  const EPDOperation* operation = EPDLocateOpcode(record, opcode_index);
  if (!operation || !operation->operand_head) return nullptr;
  return operation->operand_head->operand_text;
}

void EPDAddIntegerOperation(EPDRecord* record, int opcode_index, int32_t value) {
  EPDOperation* operation = EPDNewOperationByOpcode(opcode_index);
  EPDAppendOperand(operation, EPDNewIntegerOperand(value));
  EPDDeleteOperation(record, opcode_index);
  EPDAppendOperation(record, operation);
}

void EPDSetSymbolOperation(EPDRecord* record, int opcode_index, const char* text) {
  EPDOperation* operation = EPDNewOperationByOpcode(opcode_index);
  EPDAppendOperand(operation, EPDNewStringOperand(text));
  // The old operation is deleted after the new operand has copied the text, since the text may
  // come from EPDFirstOperandText for this same opcode and would otherwise be freed before it is
  // read.
  EPDDeleteOperation(record, opcode_index);
  EPDAppendOperation(record, operation);
}

EPDOperand* EPDNewOperand() {
  EPDOperand* operand = NewCleared<EPDOperand>();
  // Zero would already mean a quoted operand, so the cleared value is replaced. EPDEncode faults
  // on -1, which makes a forgotten kind show up.
  operand->operand_kind = -1;
  return operand;
}

// The operand is bare and is written without quotes, so text with a space or semicolon needs
// operand_kind 0 to read back as one operand.
EPDOperand* EPDNewStringOperand(const char* text) {
  EPDOperand* operand = EPDNewOperand();
  operand->operand_kind = 1;
  operand->operand_text = EPDStringGrab(text);
  return operand;
}

EPDOperand* EPDNewIntegerOperand(int32_t value) {
  EPDOperand* operand = EPDNewOperand();
  operand->operand_kind = 1;
  operand->operand_text = IntegerText(value);
  return operand;
}

EPDOperand* EPDCopyOperand(const EPDOperand* operand) {
  EPDOperand* copy = EPDNewOperand();
  copy->operand_kind = operand->operand_kind;
  if (operand->operand_text) copy->operand_text = EPDStringGrab(operand->operand_text);
  return copy;
}

void EPDAppendOperand(EPDOperation* operation, EPDOperand* operand) {
  KitListAppend(operation->operand_head, operation->operand_tail, operand);
}

void EPDUnlinkOperand(EPDOperation* operation, EPDOperand* operand) {
  KitListUnlink(operation->operand_head, operation->operand_tail, operand);
}

void EPDReleaseOperand(EPDOperand* operand) {
  if (!operand) return;
  EPDMemoryRelease(operand->operand_text);
  EPDMemoryRelease(operand);
}

void EPDSetOperandText(EPDOperand* operand, const char* text) {
  // The copy is made before the old text is released, so text may point into the operand's own
  // text. Null leaves the operand without text.
  char* copy = text ? EPDStringGrab(text) : nullptr;
  EPDMemoryRelease(operand->operand_text);
  operand->operand_text = copy;
}

int32_t EPDCountOperands(const EPDOperation* operation) {
  int32_t count = 0;
  for (const EPDOperand* operand = operation->operand_head; operand; operand = operand->next)
    count++;
  return count;
}

// The kind is not compared: a quoted "e4" and a bare e4 both match e4.
EPDOperand* EPDLocateOperand(const EPDOperation* operation, const char* text) {
  if (!operation || !text) return nullptr;
  for (EPDOperand* operand = operation->operand_head; operand; operand = operand->next)
    if (operand->operand_text && !strcmp(operand->operand_text, text)) return operand;
  return nullptr;
}

const char* EPDRefcomName(int index) {
  if (index < 0 || index >= kRefcomCount) EPDSwitchFault("EPDRefcomName");
  return refcom_names[index];
}

const char* EPDRefreqName(int index) {
  if (index < 0 || index >= kRefreqCount) EPDSwitchFault("EPDRefreqName");
  return refreq_names[index];
}

void EPDApplyTagPairs(EPDGame* game, const EPDRecord* record) {
  const EPDOperation* operation = EPDLocateOpcode(record, kOpcodePtp);
  if (!game || !operation) return;
  // Each step moves over a name and its value, so with five operands two tags are set and the
  // fifth, a name without a value, is ignored.
  for (const EPDOperand* name = operation->operand_head; name && name->next;
       name = name->next->next) {
    const int tag = EPDTagIndex(name->operand_text);
    // A negative index means the name has no tag slot; that pair is skipped and the rest still
    // apply.
    if (tag >= 0) EPDSetGameTag(game, tag, name->next->operand_text);
  }
}
