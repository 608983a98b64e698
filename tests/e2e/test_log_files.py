"""The log/game-history pairs and the log, logpath, bookpath and tbpath commands."""
import os
import re
import shutil
import tempfile

import harness
from harness import BANNER, prompt, log_lines

t = harness.Tests()


def pair(number, directory=""):
    return ["%sgame.%03d" % (directory, number), "%slog.%03d" % (directory, number)]


def pairs(*names):
    return sorted(sum((pair(*n) if isinstance(n, tuple) else pair(n) for n in names), []))


@t.case
def numbering_takes_the_first_free_log_number():
    cases = [
        ({}, 1),
        ({"log.001": "old"}, 2),
        ({"log.001": "old", "log.003": "old"}, 2),
        ({"log.%03d" % n: "old" for n in range(1, 300)}, 300),
        ({"game.001": "old"}, 1),  # only log files count
    ]
    for existing, number in cases:
        r = harness.run(t.binary, files=existing)
        t.equal("pair for %d existing" % len(existing), r.created,
                [p for p in pair(number) if p not in existing])
        t.equal("log %d" % number, r.text("log.%03d" % number), BANNER + "White(1): \n")


@t.case
def log_on_opens_the_next_number_and_closes_the_pair_before():
    # With 001 and 003 present the first pair is 002 and the next one 003, overwritten.
    r = harness.run(t.binary, stdin="log on\nzz\n", files={"log.001": "old", "log.003": "old"})
    t.equal("files left", r.created, ["game.002", "game.003", "log.002"])
    t.equal("first log", r.text("log.002"), BANNER + log_lines(["log on"]))
    t.equal("next log", r.text("log.003"), log_lines(["zz"]) + "Illegal move (unrecognizable): zz\n" + "White(1): \n")
    t.equal("game file", r.text("game.003"), "")


@t.case
def log_number_word_fixes_the_first_pair():
    r = harness.run(t.binary, args=["log=5"], stdin="log 9\nlog on\n")
    t.equal("files left", r.created, pairs(5, 6))
    r = harness.run(t.binary, args=["log", "7"])
    t.equal("log alone on the command line", r.stdout,
            "usage:  log on|off|n [filename]\n" * 2 + 'ERROR "7" is unknown command-line option\n'
            + BANNER + prompt(1))


@t.case
def log_off_removes_the_current_pair():
    r = harness.run(t.binary, stdin="zz1\nlog off\nzz2\n", files={"log.002": "keep"})
    t.equal("files left", r.created, [])
    t.equal("other logs kept", r.text("log.002"), "keep")
    t.equal("stdout", r.stdout, BANNER + prompt(1) + "Illegal move (unrecognizable): zz1\n" + prompt(1) +
            prompt(1) + "Illegal move (unrecognizable): zz2\n" + prompt(1))
    r = harness.run(t.binary, stdin="log off\nlog off\nlog on\nzz\n")
    t.equal("a new pair after log off", r.created, pair(2))
    t.equal("new log", r.text("log.002"), log_lines(["zz"]) + "Illegal move (unrecognizable): zz\nWhite(1): \n")


@t.case
def log_count_prints_the_last_lines_of_the_log():
    r = harness.run(t.binary, stdin="zz1\nlog +2\nlog -1\nlog x\nlog\n")
    want = (BANNER + prompt(1) + "Illegal move (unrecognizable): zz1\n" + prompt(1) + "Illegal move (unrecognizable): zz1\n" +
            "White(1): log +2\n" + prompt(1) + prompt(1) + prompt(1) +
            "usage:  log on|off|n [filename]\n" + prompt(1))
    t.equal("stdout", r.stdout, want)
    # The file name survives: the line is split at blanks and tabs only.
    r = harness.run(t.binary, stdin="log +3 out/tail=1.txt\n", files={"out": None})
    t.equal("stdout", r.stdout, BANNER + prompt(1) + prompt(1))
    t.equal("tail file", r.text("out/tail=1.txt"), "Tolvin v23.0 KV (1 cpu)\n\nWhite(1): log +3 out/tail=1.txt\n")


@t.case
def path_commands_after_start_up():
    r = harness.run(t.binary, stdin="logpath=other\nlog on\nbookpath b\ntbpath=t\n",
                    files={"other": None})
    error = "ERROR -- this must be used on command line only\n"
    t.equal("stdout", r.stdout, BANNER + prompt(1) + error + prompt(1) + prompt(1) + error +
            prompt(1) + prompt(1))
    t.equal("next pair in the new directory", r.created, pairs(1, (2, "other/")))


@t.case
def path_command_texts():
    r = harness.run(t.binary, args=["logpath", "tbpath=(a"], stdin="tbpath\n")
    t.equal("stdout", r.stdout,
            "usage:  bookpath|perspath|logpath|tbpath <path>\n"
            "ERROR multiple paths must be enclosed in ( and )\n" + BANNER + prompt(1) +
            "usage:  bookpath|perspath|logpath|tbpath <path>\n" + prompt(1))
    # A parenthesised path loses its parentheses; a shortened command word sets nothing.
    r = harness.run(t.binary, args=["logpath=(d1)", "logp=d2"], files={"d1": None, "d2": None})
    t.equal("files left", r.created, pair(1, "d1/"))


# ---- Files that cannot be opened or written -------------------------------------------------

GOING_ON = "going on without log and game-history files\n"
NO_RECORD = "ERROR, no game-history file is open, the moves of the game are not kept\n"


def not_opened(path, reason):
    return "ERROR, unable to open game history file %s (%s), %s" % (path, reason, GOING_ON)


@t.case
def new_game_goes_on_when_the_next_pair_cannot_be_opened():
    # logpath typed after start-up, naming a folder that does not exist: the error of the
    # command, then at the new game the pair cannot be made; the game goes on without a record,
    # and the commands that list and replay it say so.
    r = harness.run(t.binary, stdin="ponder off\nsd 1\nlogpath=gone\ne4\nnew\nd4\nhistory\n"
                    "remove\nNf3\nquit\n")
    t.equal("exit code", r.returncode, 0)
    t.contains("path changed all the same", r.stdout,
               "ERROR -- this must be used on command line only\n")
    t.contains("the new game", r.stdout, prompt(2, "White") + not_opened(
        "gone/game.002", "No such file or directory") + prompt(1))
    t.equal("said once", r.stdout.count("unable to open"), 1)
    t.contains("history and remove refused", r.stdout,
               prompt(2) + NO_RECORD + prompt(2) + NO_RECORD + prompt(2))
    t.equal("two replies after the new game", r.stdout.count("\x07Black(1): "), 2)
    t.equal("and one after the refusals", r.stdout.count("\x07Black(2): "), 1)
    t.equal("files left", r.created, pair(1))


@t.case
def log_on_that_cannot_open_the_pair_keeps_the_game():
    # The game goes on: its record stays in the game file open before, and the moves after the
    # failed log on are still kept there.
    r = harness.run(t.binary, stdin="ponder off\nsd 1\ne4\nlogpath gone\nlog on\nd4\nhistory\nquit\n")
    t.contains("message", r.stdout,
               "ERROR, unable to open game history file gone/game.002 (No such file or directory), "
               "going on with the game-history file open before and without a log\n")
    t.true("the game so far listed", re.search(r"\n  1  e4 +\S+ *\n  2  d4 +\S+ *\n", r.stdout),
           r.stdout[-300:])
    t.equal("files left", r.created, pair(1))
    t.equal("the record kept in game.001", len(r.text("game.001").split()), 4)


@t.case
def under_an_interface_the_log_directory_goes_away_between_games():
    p = harness.Pipe(t.binary, args=["xboard"], env={"TOLVIN_LOG_PATH": "logs"},
                     files={"logs": None})
    p.expect("tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (1 cpu)\n")
    for line in ("protover 2", "easy", "sd 2", "e4", "ping 1"):
        p.send(line)
    p.expect("pong 1\n")
    shutil.rmtree(os.path.join(p.directory, "logs"))
    for line in ("new", "d4", "ping 2"):
        p.send(line)
    after = p.expect("pong 2\n")
    t.true("the engine plays on", after.startswith(
        "tellicsnoalias set 1 Tolvin v23.0 KV (1 cpu)\n" +
        not_opened("logs/game.002", "No such file or directory") + "move "), repr(after))
    p.send("quit")
    r = p.close()
    t.equal("exit code", r.returncode, 0)
    t.equal("files left", r.created, [])


@t.case
def without_any_record_the_commands_that_need_one_say_so():
    # No game file from the start: the commands that replay or list the game refuse, and the
    # game stands as it was.
    r = harness.run(t.binary, env={"TOLVIN_LOG_PATH": "gone"},
                    stdin="ponder off\nsd 1\ne4\nhistory\nundo\nremove\nreset 1\n"
                    "force Nf6\nsavegame g.pgn\nlog +2\nNf3\nquit\n")
    t.equal("exit code", r.returncode, 0)
    t.true("start-up message", r.stdout.startswith(
        not_opened("gone/game.001", "No such file or directory") + BANNER), r.stdout[:300])
    refused = prompt(2) + (NO_RECORD + prompt(2)) * 6 + "ERROR.  no log file is open\n"
    t.contains("refused", r.stdout, refused + prompt(2) + "              time used:")
    t.equal("the second reply", r.stdout.count("\x07Black(2): "), 1)
    t.equal("files left", r.created, [])


@t.case
def failed_writes_of_the_game_record_are_reported_once_per_game():
    if not os.path.exists("/dev/full"):
        return  # no device that is always full
    directory = tempfile.mkdtemp(prefix="tolvin-full-")
    try:
        # The first two games write into a device that is always full, the third into a file.
        for n in (1, 2):
            os.symlink("/dev/full", os.path.join(directory, "game.%03d" % n))
        r = harness.run(t.binary, env={"TOLVIN_LOG_PATH": directory},
                        stdin="ponder off\nsd 1\ne4\nd4\nnew\ne4\nd4\nnew\ne4\nquit\n")
        t.equal("exit code", r.returncode, 0)
        failed = "ERROR, unable to write game history file %s/game.%03d (No space left on device)\n"
        t.equal("reports", re.findall(r"ERROR.*\n", r.stdout),
                [failed % (directory, 1), failed % (directory, 2)])
        t.contains("first report at the first move", r.stdout,
                   prompt(1) + failed % (directory, 1) + "              time used:")
        with open(os.path.join(directory, "log.001")) as log:
            t.contains("in the log as well", log.read(), failed % (directory, 1))
        with open(os.path.join(directory, "game.003")) as game:
            t.equal("the third game kept", len(game.read().split()), 2)
    finally:
        shutil.rmtree(directory)


@t.case
def log_tail_that_cannot_be_written():
    lines = "log +2 nowhere/tail.txt\nlog +2 plain/tail.txt\n"
    if os.path.exists("/dev/full"):
        lines += "log +2 /dev/full\n"
    r = harness.run(t.binary, stdin=lines + "log off\nlog +2\n", files={"plain": "a file"})
    want = (BANNER + prompt(1) +
            "ERROR.  Unable to open nowhere/tail.txt for writing (No such file or directory)\n" +
            prompt(1) + "ERROR.  Unable to open plain/tail.txt for writing (Not a directory)\n")
    if os.path.exists("/dev/full"):
        want += prompt(1) + "ERROR.  Unable to write /dev/full (No space left on device)\n"
    want += prompt(1) + prompt(1) + "ERROR.  no log file is open\n" + prompt(1)
    t.equal("stdout", r.stdout, want)


t.main()
