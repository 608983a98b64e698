#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

int DescriptorInputWaiting(int fd) {
  pollfd entry = {fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&entry, 1, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return 1;
  if (ready == 0) return 0;
  if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) return 1;
  if (!(entry.revents & POLLIN)) return 0;
  int count = 0;
  if (ioctl(fd, FIONREAD, &count) < 0 || count <= 0) return 1;
  return count;
}

long ReadDescriptor(int fd, char* buffer, long size) {
  for (;;) {
    ssize_t n = read(fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<long>(n);
    if (errno != EINTR) return -1;
  }
}

int StreamDescriptor(FILE* stream) { return fileno(stream); }

// A terminal that has hung up (its other end closed) fails the terminal query with EIO; it is
// still a terminal, so that input polling goes on and the reader sees the end.
int IsTerminal(int fd) { return isatty(fd) || errno == EIO ? 1 : 0; }
