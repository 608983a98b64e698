/*
 * Runs child programs to their end and reduces each outcome to one int: the exit code, or -1 when
 * starting or waiting fails or a signal ends the child. Both argv runners share one spawn-and-wait
 * path; the quiet one adds file actions for descriptors 0 to 2.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

extern char** environ;

int ProcessId() { return static_cast<int>(getpid()); }

static int WaitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    // An interrupted wait leaves the child unreaped, so EINTR means wait again.
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int RunShellCommand(const char* command) {
  // Text still in the stdio buffer would otherwise appear after the child's output.
  fflush(stdout);
  int status = system(command);
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static int SpawnAndWait(const char* const argv[], const posix_spawn_file_actions_t* actions) {
  if (!argv || !argv[0]) return -1;
  fflush(stdout);
  pid_t child;
  if (posix_spawnp(&child, argv[0], actions, nullptr, const_cast<char* const*>(argv), environ) != 0)
    return -1;
  return WaitForChild(child);
}

int RunProgram(const char* const argv[]) { return SpawnAndWait(argv, nullptr); }

int RunProgramQuietly(const char* const argv[]) {
  posix_spawn_file_actions_t actions;
  if (posix_spawn_file_actions_init(&actions) != 0) return -1;
  int ready = 1;
  for (int fd = 0; fd <= 2 && ready; fd++)
    ready = posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd ? O_WRONLY : O_RDONLY,
                                             0) == 0;
  const int status = ready ? SpawnAndWait(argv, &actions) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return status;
}
