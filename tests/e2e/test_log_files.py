"""The log/game-history pairs and the log, logpath, bookpath and tbpath commands."""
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


t.main()
