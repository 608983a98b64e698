"""Start-up: environment, the two passes over the command line and tolvin.rc, the banner."""
import os
import shutil
import tempfile

import harness
from harness import BANNER, prompt

t = harness.Tests()


def unknown_word(word):
    return 'ERROR "%s" is unknown command-line option\n' % word


def unknown_rc_line(line):
    return 'ERROR "%s" is unknown rc-file option\n' % line


@t.case
def empty_input_prints_banner_and_ends():
    r = harness.run(t.binary, stdin="")
    t.equal("stdout", r.stdout, BANNER + prompt(1))
    t.equal("exit code", r.returncode, 0)
    t.equal("files left", r.created, ["game.001", "log.001"])
    t.equal("log", r.text("log.001"), BANNER + "White(1): \n")
    t.equal("game file", r.text("game.001"), "")


@t.case
def processor_report_once_before_the_banner():
    # Thread 0's split blocks are allocated at start-up, which looks at the machine's processors
    # once: the report goes to standard output only, after the first pass and before the banner.
    r = harness.run(t.binary, stdin="", args=["zzpath", "zz1"])
    reports = list(harness.THREADS_REPORT.finditer(r.raw_stdout))
    t.equal("reports", len(reports), 1)
    report = reports[0]
    t.true("after the first pass", r.raw_stdout.find('"zzpath"') < report.start(), r.raw_stdout)
    t.true("before the second pass", report.end() <= r.raw_stdout.find('"zz1"'), r.raw_stdout)
    if os.path.isdir("/sys/devices/system/node/node0") and not os.path.isdir("/sys/devices/system/node/node1"):
        t.equal("one node", report.group(0), "\nInitializing multiple threads.\nSystem is SMP, not NUMA.\n")
    t.true("not in the log", "Initializing" not in r.text("log.001"), r.text("log.001"))


@t.case
def passes_over_command_line_and_rc_file():
    # Pass 1 takes words holding "path" or "log", and rc lines holding "path"; pass 2 takes the
    # other words (but a lone "c") and the other rc lines up to "exit".
    r = harness.run(t.binary, args=["zz1", "zzpath", "zzlog", "c"],
                    rc="zzrcpath\nzzrc\n\n#comment\nexit\nzzafter\nzzafterpath\n")
    want = (unknown_word("zzpath") + unknown_word("zzlog") + unknown_rc_line("zzrcpath") +
            unknown_rc_line("zzafterpath") + unknown_word("zz1") + unknown_word("zzlog") +
            unknown_rc_line("zzrc") + "\n" + BANNER + prompt(1))
    t.equal("stdout", r.stdout, want)
    t.equal("log (opened between the passes)", r.text("log.001"), "\n" + BANNER + "White(1): \n")


@t.case
def path_lines_run_before_the_first_log_opens():
    r = harness.run(t.binary, args=["logpath=argdir"], rc="logpath=rcdir\n",
                    files={"argdir": None, "rcdir": None})
    t.equal("stdout", r.stdout, BANNER + prompt(1))
    t.equal("files left", r.created, ["rcdir/game.001", "rcdir/log.001"])


@t.case
def rc_directory_from_environment():
    r = harness.run(t.binary, env={"TOLVIN_RC_PATH": "conf"}, files={"conf/tolvin.rc": "zzrc"},
                    rc="zznotread\n")
    t.equal("stdout", r.stdout, unknown_rc_line("zzrc") + BANNER + prompt(1))


@t.case
def environment_path_is_cut_to_127_characters():
    directory = "d" * 100 + "/" + "e" * 26
    t.equal("length", len(directory), 127)
    r = harness.run(t.binary, env={"TOLVIN_RC_PATH": directory + "xyz"},
                    files={directory + "/tolvin.rc": "zzcut\n"})
    t.equal("stdout", r.stdout, unknown_rc_line("zzcut") + BANNER + prompt(1))


@t.case
def log_directory_from_environment():
    r = harness.run(t.binary, env={"TOLVIN_LOG_PATH": "logs"}, files={"logs": None})
    t.equal("files left", r.created, ["logs/game.001", "logs/log.001"])


@t.case
def log_directory_not_writable_at_start_up():
    # The program runs without files and says so once: a directory that does not exist, one
    # whose parent is a regular file, and (not as root, where modes do not stop writes) one
    # without write permission.
    cases = [({}, "missing", "No such file or directory"),
             ({"plain": "a file"}, "plain/logs", "Not a directory")]
    locked = None
    if os.geteuid() != 0:
        locked = tempfile.mkdtemp(prefix="tolvin-locked-")
        os.chmod(locked, 0o555)
        cases.append(({}, locked, "Permission denied"))
    try:
        for files, directory, reason in cases:
            r = harness.run(t.binary, env={"TOLVIN_LOG_PATH": directory}, files=files,
                            stdin="ponder off\nsd 1\ne4\nquit\n")
            message = ("ERROR, unable to open game history file %s/game.001 (%s), going on "
                       "without log and game-history files\n" % (directory, reason))
            t.true("message, then the banner", r.stdout.startswith(message + BANNER),
                   repr(r.stdout[:300]))
            t.equal("said once", r.stdout.count("ERROR"), 1)
            t.contains("the game goes on", r.stdout, "\x07Black(1): ")
            t.equal("exit code", r.returncode, 0)
            t.equal("files left", r.created, [])
    finally:
        if locked:
            os.chmod(locked, 0o755)
            shutil.rmtree(locked)


@t.case
def xboard_announces_feature_done_0():
    # The word "xboard" also enters xboard mode before the banner, which that mode keeps off the
    # screen; the variable alone only announces.
    greeting = ("\ntellicsnoalias set 1 Tolvin v23.0 KV (1 cpu)\n"
                "tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (1 cpu)\n")
    for args, env, after in ((["xboard"], {}, greeting), ([], {"TOLVIN_XBOARD": "1"}, BANNER)):
        r = harness.run(t.binary, args=args, env=env)
        t.true("feature line first", r.stdout.startswith("feature done=0\n" + after), repr(r.stdout))
        t.true("feature line logged only from the log's opening on",
               r.text("log.001").startswith(BANNER), repr(r.text("log.001")))
    r = harness.run(t.binary, args=["zz", "xboard"])
    t.true("only as the first word", not r.stdout.startswith("feature"), repr(r.stdout))


@t.case
def default_personality_file_is_announced():
    r = harness.run(t.binary, files={"tolvin.cpf": ""})
    t.equal("stdout", r.stdout,
            BANNER + 'using default personality file "tolvin.cpf"\n' +
            "Loading personality file tolvin.cpf\n" + prompt(1))


t.main()
