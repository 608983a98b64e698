#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

int FileExists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int DirectoryExists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int IsRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

FILE* OpenUnnamedFile() {
  const char* directory = getenv("TMPDIR");
  if (!directory || !*directory) directory = "/tmp";
  char name[4096];
  const int length = snprintf(name, sizeof name, "%s/tolvin-XXXXXX", directory);
  if (length < 0 || length >= static_cast<int>(sizeof name)) return nullptr;
  const int fd = mkstemp(name);
  if (fd < 0) return nullptr;
  unlink(name);
  FILE* file = fdopen(fd, "w+");
  if (!file) close(fd);
  return file;
}
