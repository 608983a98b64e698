/*
 * Creates files by opening a descriptor with the wanted flags and mode, then wrapping it in a
 * stream that takes it over; if fdopen fails, the descriptor is closed here. SameFile compares
 * device and inode.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/platform.h"

FILE* OpenPrivateFile(const char* path, int append) {
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  const int fd = open(path, flags, 0600);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, append ? "a" : "w");
  if (!file) close(fd);
  return file;
}

FILE* CreateExclusiveFile(const char* path) {
  const int fd = open(path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "w+");
  if (!file) close(fd);
  return file;
}

FILE* CreateFileBeside(const char* path, char* name, int size) {
  for (int attempt = 0; attempt < 100; attempt++) {
    const int n = snprintf(name, static_cast<size_t>(size), "%s.tmp%d-%d", path,
                           static_cast<int>(getpid()), attempt);
    // A cut-off name would point to a different file, so the search ends.
    if (n < 0 || n >= size) break;
    const int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      // Only a taken name is worth another number: after "a.tmp42-0" comes "a.tmp42-1".
      if (errno == EEXIST) continue;
      break;
    }
    FILE* file = fdopen(fd, "w");
    if (file) return file;
    close(fd);
    // The empty file was just created here, so it is removed again.
    unlink(name);
    break;
  }
  if (size > 0) name[0] = 0;
  return nullptr;
}

int SameFile(const char* a, const char* b) {
  struct stat first, second;
  if (stat(a, &first) != 0 || stat(b, &second) != 0) return 0;
  return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}
