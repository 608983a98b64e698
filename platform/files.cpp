/*
 * Answers questions about file kind and identity through stat and fstat, so symbolic links are
 * followed and a failed call counts as no.
 */
#include <sys/stat.h>

#include <cstdio>

#include "platform/platform.h"

int FileExists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

int DirectoryExists(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

int IsSpecialFile(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode);
}

int IsRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

int StreamIsFile(FILE* stream, const char* path) {
  struct stat open_file, named;
  if (fstat(fileno(stream), &open_file) != 0 || stat(path, &named) != 0) return 0;
  // An inode number is unique only within its device, so both must match.
  return open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}
