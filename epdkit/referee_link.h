// The referee link: the program plays games for a referee program that talks to it through a
// pair of pipe files, one EPD record a line each way.
#pragma once

#include "epdkit/epd_record.h"

// Refcom values by index (refcom_names).
enum : int {
  kRefcomConclude, kRefcomDisconnect, kRefcomExecute, kRefcomFault, kRefcomInform,
  kRefcomRespond, kRefcomReset
};
// Refreq values by index (refreq_names).
enum : int { kRefreqFault, kRefreqReply, kRefreqSignOn, kRefreqSignOff };

// The index of a refcom text (exact), or -1.
int EPDRefcomIndex(const char* text);
// The refcom index of the record's refcom operation (its first operand), or -1 when the record
// has none, the operation has no operand or the text is no refcom value.
int EPDRefcomOf(const EPDRecord* record);

// Answers one record of the referee: the reply to send, or null. Clears *ok when the link is to
// end with failure. The caller releases the reply.
typedef EPDRecord* (*EPDLinkHandler)(const EPDRecord* record, int* ok);
EPDRecord* EPDCommHandler(const EPDRecord* record, int* ok);
// Serves the link of the pipe pair base.pc0 (output) and base.pc1 (input) until the referee
// disconnects (1) or anything goes wrong (0).
int EPDDuplexLoop(EPDLinkHandler handler, const char* base);
