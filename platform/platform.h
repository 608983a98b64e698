// The operating-system layer: clock, input polling, terminal and colour, files, processes.
// Everything above this directory reaches the system through these functions only.
#pragma once

#include <cstdint>
#include <cstdio>

// Milliseconds from a monotonic clock (never goes back when the wall clock is set).
uint64_t MonotonicMilliseconds();

// Bytes that a read of the descriptor would return at once, without waiting: 0 when nothing
// waits, the count of waiting bytes, or 1 when the count is unknown or the descriptor was hung
// up or failed (so that the next read sees the end or the error instead of waiting forever).
int DescriptorInputWaiting(int fd);

// One read of up to size bytes; an interrupted call is repeated. Returns the byte count, 0 at
// the end of input, -1 on any other error.
long ReadDescriptor(int fd, char* buffer, long size);

// Descriptor of a stream, and whether a descriptor is a terminal.
int StreamDescriptor(FILE* stream);
int IsTerminal(int fd);

// Console colour: 7 grey on black (the normal colours), 0xF0 black on white. Written to standard
// output as ANSI sequences, and only when standard output is a terminal.
void SetConsoleColours(int attribute);

// File and directory tests.
int FileExists(const char* path);
int DirectoryExists(const char* path);

// From now on the interrupt signal (Ctrl-C, or one sent by a graphical interface) is ignored.
void IgnoreInterruptSignal();

// Process id of this program.
int ProcessId();

// Runs a command line through the system shell and waits for it; returns its exit status, or -1.
int RunShellCommand(const char* command);

// Starts a program without a shell (argv[0] looked up on PATH, the list ended by NULL) and waits
// for it; returns its exit status, or -1 when it could not be started or did not exit normally.
int RunProgram(const char* const argv[]);
// The same with standard input, output and error of the program on /dev/null, so that it can
// neither read this program's input nor write into its output.
int RunProgramQuietly(const char* const argv[]);
