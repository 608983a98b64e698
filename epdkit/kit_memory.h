// EPD Kit heap blocks and heap strings, and the kit's fatal-error path.
#pragma once

#include <cstddef>

// A new heap block of size bytes (0 asks for 1); an allocation failure is fatal.
void* EPDMemoryGrab(size_t size);
// Releases a block from EPDMemoryGrab; nothing for null.
void EPDMemoryRelease(void* block);

// A heap copy of text (null reads as the empty text).
char* EPDStringGrab(const char* text);
// A new heap text a followed by b; releases a.
char* EPDStringAppend(char* a, const char* b);
// A new heap text s followed by c; releases s.
char* EPDAppendChar(char* s, char c);

// Prints "EPD Fatal error: <text>." on standard error, flushes every open stream and ends the
// process with exit code 1 at once: no exit handlers, no static or thread destructors run, so
// search threads that may still be running never see their globals torn down.
[[noreturn]] void EPDFatal(const char* text);
// A value outside its known set reached a selection: "Switch fault detected." and then the fatal
// line naming the operation.
[[noreturn]] void EPDSwitchFault(const char* name);

// The allocation EPDMemoryGrab takes its blocks from: NULL is malloc. Tests may install one of
// their own (blocks are released with free).
extern void* (*epd_allocation_override)(size_t bytes);
