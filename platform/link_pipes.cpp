/*
 * Opens, reads and writes the two ends of a link over raw descriptors. The input end is opened
 * first, because OpenLinkOutput polls it between its own tries to learn whether the other side has
 * gone.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/platform.h"

int OpenLinkInput(const char* path) {
  // O_NONBLOCK stays set on this descriptor, so a read may fail with EAGAIN; ReadLinkInput then
  // polls again.
  return open(path, O_RDONLY | O_NONBLOCK | O_CREAT | O_CLOEXEC, 0600);
}

// 1 when the writer of a FIFO opened without waiting has come and gone.
static int WriterLeft(int fd) {
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISFIFO(info.st_mode)) return 0;
  pollfd entry = {fd, POLLIN, 0};
  if (poll(&entry, 1, 0) <= 0) return 0;
  // Unread bytes keep POLLIN set beside POLLHUP, so a writer that left data behind does not count
  // as gone.
  return (entry.revents & POLLHUP) && !(entry.revents & POLLIN);
}

int OpenLinkOutput(const char* path, int input_fd) {
  for (;;) {
    const int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd >= 0) {
      // Writes wait for room from here on, as on any file.
      const int flags = fcntl(fd, F_GETFL);
      if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        close(fd);
        return -1;
      }
      return fd;
    }
    // ENXIO: a FIFO without a reader yet.
    if (errno != ENXIO && errno != EINTR) return -1;
    if (WriterLeft(input_fd)) return -1;
    usleep(5000);
  }
}

long ReadLinkInput(int fd, char* buffer, long size) {
  for (;;) {
    pollfd entry = {fd, POLLIN, 0};
    const int ready = poll(&entry, 1, -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (entry.revents & POLLNVAL) return -1;
    // A hang-up is not tested beforehand: read still delivers the remaining bytes, then 0.
    const ssize_t n = read(fd, buffer, static_cast<size_t>(size));
    if (n >= 0) return static_cast<long>(n);
    if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
    return -1;
  }
}

int WriteLinkOutput(int fd, const char* data, long size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, static_cast<size_t>(size));
    if (n < 0) {
      if (errno == EINTR) continue;
      return 0;
    }
    // A write may take only a part: 60 of 100 bytes leave size at 40.
    data += n;
    size -= n;
  }
  return 1;
}

void CloseDescriptor(int fd) {
  if (fd >= 0) close(fd);
}

void IgnoreBrokenPipeSignal(int ignored) {
  static struct sigaction before;
  static int saved = 0;
  if (ignored) {
    // A second call would store SIG_IGN in before and lose the handler to restore.
    if (saved) return;
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    if (sigaction(SIGPIPE, &ignore, &before) == 0) saved = 1;
  } else if (saved) {
    sigaction(SIGPIPE, &before, nullptr);
    saved = 0;
  }
}
