# labels: tsan-e2e
"""The thread-count commands and a new game with search threads running."""
import sys

import harness

t = harness.Tests()


@t.case
def threads_follow_mt_and_end_with_new_and_quit():
    script = "ponder off\nmt 4\nsd 7\ngo\nmt 2\ngo\nnew\nmt 8\ngo\nquit\n"
    r = harness.run(t.binary, stdin=script, timeout=120)
    t.true("finished", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    t.contains("mt 4", r.stdout, "max threads set to 4.\n")
    t.contains("mt 2", r.stdout, "max threads set to 2.\n")
    t.contains("new", r.stdout, "parallel threads terminated.\n")
    # Without pondering the helpers end after every search and start again at the next one.
    t.equal("threads started", r.stdout.count("starting thread "), 3 + 1 + 7)
    t.contains("eighth thread", r.stdout, "starting thread 7\n")
    t.equal("threads ended", r.stdout.count("terminating SMP processes.\n"), 3)
    t.true("statistics of a threaded search", "SMP->  splits=" in r.stdout)


@t.case
def kept_threads_end_with_the_program():
    # With pondering on (the default) the helpers stay between searches; the end of the
    # program must still end them.
    r = harness.run(t.binary, stdin="mt 4\nsd 6\ngo\ngo\nquit\n", timeout=60)
    t.true("finished", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    t.equal("threads started once", r.stdout.count("starting thread "), 3)
    t.equal("threads kept", r.stdout.count("terminating SMP processes."), 0)


@t.case
def thread_count_on_the_command_line_shows_in_the_banner():
    r = harness.run(t.binary, args=("mt=4",), stdin="quit\n", timeout=60)
    t.equal("exit code", r.returncode, 0)
    t.contains("banner", r.stdout, "\nTolvin v23.0 KV (4 cpus)\n\n")


t.main()
