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
// Whether a descriptor is open on a regular file (not a pipe, terminal or device).
int IsRegularFile(int fd);

// Console colour: 7 grey on black (the normal colours), 0xF0 black on white. Written to standard
// output as ANSI sequences, and only when standard output is a terminal.
void SetConsoleColours(int attribute);

// File and directory tests.
int FileExists(const char* path);
int DirectoryExists(const char* path);
// Whether path names the very file open on stream (the same file under another name or link).
int StreamIsFile(FILE* stream, const char* path);

// Files the program writes. OpenPrivateFile opens for writing, creating a missing file with
// mode 0600; with append writes go to the end, else the file is emptied. NULL on failure.
FILE* OpenPrivateFile(const char* path, int append);
// A new file opened for reading and writing that did not exist (a link in its place is never
// followed), mode 0600; NULL when the name is taken or the file cannot be made.
FILE* CreateExclusiveFile(const char* path);
// A new file in the directory of path, for writing, named path + ".tmp" and a number, created
// exclusively with the usual permissions; its name goes into name (size bytes). NULL when none
// can be made.
FILE* CreateFileBeside(const char* path, char* name, int size);
// 1 when both paths name one existing file (also through links or other names).
int SameFile(const char* a, const char* b);
// 1 when path names an existing file that is neither a regular file nor a directory (a FIFO,
// a device or a socket): such a file is written into, never replaced.
int IsSpecialFile(const char* path);

// A pipe-file link to another program: the two ends may be FIFOs (made by the other program) or
// regular files. OpenLinkInput opens the reading end without waiting for a writer (created as
// a regular file with mode 0600 when missing): a descriptor, or -1.
int OpenLinkInput(const char* path);
// Opens the writing end (appending; created with mode 0600 when missing). A FIFO that has no
// reader yet is tried again every few milliseconds until the other program opens it, or until
// the writer of input_fd has come and gone (the other program left). A descriptor, or -1.
int OpenLinkOutput(const char* path, int input_fd);
// Waits until bytes can be read from a link input, then reads up to size of them: the count,
// 0 at the end (end of a regular file, or every writer of a FIFO closed it), -1 on an error.
long ReadLinkInput(int fd, char* buffer, long size);
// Writes all size bytes (a broken pipe fails instead of raising a signal while the signal is
// ignored): 1 done, 0 failed.
int WriteLinkOutput(int fd, const char* data, long size);
void CloseDescriptor(int fd);
// Broken-pipe signals ignored (1) or back to what they were before (0).
void IgnoreBrokenPipeSignal(int ignored);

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

// ---- Threads, pages and processors ----------------------------------------------------------

// A started thread, kept so that it can be joined when it has ended.
typedef uint64_t platform_thread;

// Starts routine(argument) on a new thread with a stack of stack_bytes, bound to the processors
// of cpu_mask (bit n = processor n; 0 leaves it unbound). 0 and the handle, or the error code.
int StartThread(int (*routine)(int), int argument, size_t stack_bytes, uint64_t cpu_mask,
                platform_thread* handle);
// Waits until the thread has ended and releases it; 0, or the error code.
int JoinThread(platform_thread handle);

// Processors the calling thread may run on (the first 64), and binding it to a set of them.
uint64_t CurrentThreadAffinity();
int SetCurrentThreadAffinity(uint64_t cpu_mask);
// The processor the calling thread runs on now, or -1.
int CurrentProcessor();

// Read-write pages, zeroed, page-aligned; NULL and the system's error code when none are had.
void* AllocatePages(size_t bytes, int* error);
// Ends the process at once with code, standard streams flushed, without the usual exit steps.
[[noreturn]] void EndProcessNow(int code);
// The system's text of an error code (a buffer per thread).
const char* SystemErrorText(int error);

// The processor mask (first 64 processors) of each NUMA node found under root (normally
// "/sys/devices/system/node"), nodes 0 to max_nodes - 1; returns the highest node number + 1,
// or 0 when the directory lists no node. A node number without a directory gets an empty mask.
int ReadNumaNodeMasks(const char* root, uint64_t* masks, int max_nodes);
// A processor list such as "0-3,8,10-11" as a mask of the first 64 processors.
uint64_t ParseCpuList(const char* text);
