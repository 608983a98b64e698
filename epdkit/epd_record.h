// EPD records: a position in the four EPD fields and a list of named operations, each with a
// list of operands; the opcode table and the referee value tables.
#pragma once

#include <cstdint>

struct EPDOperand {
  int16_t operand_kind;  // 0 written in double quotes, 1 bare, -1 not given yet
  char* operand_text;    // heap text without the quotes
  EPDOperand* prev;
  EPDOperand* next;
};

struct EPDOperation {
  char* opcode;  // heap text
  EPDOperand* operand_head;
  EPDOperand* operand_tail;
  EPDOperation* prev;
  EPDOperation* next;
};

struct EPDRecord {
  uint8_t packed_board[32];  // square 2k in the low nibble of byte k, 2k+1 in the high nibble
  int16_t active_colour;     // 0 White, 1 Black, 2 none
  int16_t castling;
  int16_t ep_target;         // -1 none
  EPDOperation* operation_head;
  EPDOperation* operation_tail;
};

// Opcode indexes into opcode_names.
enum EPDOpcodeIndex : int16_t {
  kOpcodeAcd, kOpcodeAcn, kOpcodeAcs, kOpcodeAm, kOpcodeBm, kOpcodeC0, kOpcodeC1, kOpcodeC2,
  kOpcodeC3, kOpcodeC4, kOpcodeC5, kOpcodeC6, kOpcodeC7, kOpcodeC8, kOpcodeC9, kOpcodeCc,
  kOpcodeCe, kOpcodeDm, kOpcodeDrawAccept, kOpcodeDrawClaim, kOpcodeDrawOffer, kOpcodeDrawReject,
  kOpcodeEco, kOpcodeFmvn, kOpcodeHmvc, kOpcodeId, kOpcodeNic, kOpcodeNoop, kOpcodePm,
  kOpcodePtp, kOpcodePv, kOpcodeRc, kOpcodeRefcom, kOpcodeRefreq, kOpcodeResign, kOpcodeSm,
  kOpcodeSv, kOpcodeTcgs, kOpcodeTcri, kOpcodeTcsi, kOpcodeTs, kOpcodeV0, kOpcodeV1, kOpcodeV2,
  kOpcodeV3, kOpcodeV4, kOpcodeV5, kOpcodeV6, kOpcodeV7, kOpcodeV8, kOpcodeV9
};
constexpr int kOpcodeCount = 51;
constexpr int kRefcomCount = 7;  // conclude, disconnect, execute, fault, inform, respond, reset
constexpr int kRefreqCount = 4;  // fault, reply, sign_on, sign_off

extern const char* const opcode_names[kOpcodeCount];
extern const char* const refcom_names[kRefcomCount];
extern const char* const refreq_names[kRefreqCount];

// Records. A record owns its operations, an operation its opcode and operands, an operand its
// text; releasing one releases everything below it.
EPDRecord* EPDNewRecord();
void EPDReleaseRecord(EPDRecord* record);
void EPDClearOperations(EPDRecord* record);
EPDRecord* EPDCopyPosition(const EPDRecord* record);

// Operations.
EPDOperation* EPDNewOperation();
EPDOperation* EPDNewOperationNamed(const char* opcode);
EPDOperation* EPDNewOperationByOpcode(int opcode_index);
// The text of an opcode index; an index outside the table is a switch fault.
const char* EPDOpcodeName(int opcode_index);
void EPDAppendOperation(EPDRecord* record, EPDOperation* operation);
void EPDUnlinkOperation(EPDRecord* record, EPDOperation* operation);
void EPDReleaseOperation(EPDOperation* operation);
EPDOperation* EPDCopyOperation(const EPDOperation* operation);
int32_t EPDCountOperations(const EPDRecord* record);
// The first operation whose opcode equals the text exactly, or null.
EPDOperation* EPDLocateOperation(const EPDRecord* record, const char* opcode);
EPDOperation* EPDLocateOpcode(const EPDRecord* record, int opcode_index);
void EPDDeleteOperation(EPDRecord* record, int opcode_index);
// The text of the first operand of the first operation of the opcode, or null.
const char* EPDFirstOperandText(const EPDRecord* record, int opcode_index);
// Replaces the first operation of the opcode (when there is one) by a new one at the tail with
// one bare operand: the value in decimal, or a copy of the text.
void EPDAddIntegerOperation(EPDRecord* record, int opcode_index, int32_t value);
void EPDSetSymbolOperation(EPDRecord* record, int opcode_index, const char* text);

// Operands.
EPDOperand* EPDNewOperand();
EPDOperand* EPDNewStringOperand(const char* text);
EPDOperand* EPDNewIntegerOperand(int32_t value);
EPDOperand* EPDCopyOperand(const EPDOperand* operand);
void EPDAppendOperand(EPDOperation* operation, EPDOperand* operand);
void EPDUnlinkOperand(EPDOperation* operation, EPDOperand* operand);
void EPDReleaseOperand(EPDOperand* operand);
void EPDSetOperandText(EPDOperand* operand, const char* text);
int32_t EPDCountOperands(const EPDOperation* operation);
EPDOperand* EPDLocateOperand(const EPDOperation* operation, const char* text);

// The referee value texts; an index outside a table is a switch fault.
const char* EPDRefcomName(int index);
const char* EPDRefreqName(int index);

struct EPDGame;
// Sets the game's tags from the name/value operand pairs of the record's first ptp operation.
void EPDApplyTagPairs(EPDGame* game, const EPDRecord* record);
