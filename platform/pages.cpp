/*
 * Maps anonymous memory, which arrives zeroed, and ends the process.
 */
#include <sys/mman.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

void* AllocatePages(size_t bytes, int* error) {
  void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) {
    *error = errno ? errno : ENOMEM;
    return nullptr;
  }
  *error = 0;
  return memory;
}

void EndProcessNow(int code) {
  fflush(nullptr);
  // _Exit runs no atexit handlers and no static destructors.
  _Exit(code);
}
