"""Reading lines: standard input, input files, exit, help and the end of input."""
import os

import harness
from harness import BANNER, prompt, log_lines

t = harness.Tests()
P = prompt(1)


def illegal(word):
    return "Illegal move (unrecognizable): %s\n" % word


@t.case
def input_file_with_exit_returns_to_standard_input():
    r = harness.run(t.binary, stdin="input f\nzzs\n", files={"f": "zzf1\nexit\nzzf2\n"})
    t.equal("stdout", r.stdout, BANNER + P + P + illegal("zzf1") + P + "\n" + P + illegal("zzs") + P)
    t.equal("log", r.text("log.001"),
            BANNER + log_lines(["input f", "zzf1"]) + illegal("zzf1") + log_lines(["exit"]) + "\n" +
            log_lines(["zzs"]) + illegal("zzs") + log_lines([""]))


@t.case
def input_file_without_exit_ends_the_program_at_its_end():
    # The last line has no line feed and still runs; the lines after "input" never run.
    r = harness.run(t.binary, stdin="input=f\nzzs\n", files={"f": "zzf1\nzzf2"})
    t.equal("stdout", r.stdout, BANNER + P + P + illegal("zzf1") + P + illegal("zzf2") + P)
    t.equal("exit code", r.returncode, 0)


@t.case
def input_file_replaced_by_another_is_closed():
    r = harness.run(t.binary, stdin="input f\nzzs\n",
                    files={"f": "input g\nzzf\n", "g": "zzg\nexit\n"})
    t.equal("stdout", r.stdout, BANNER + P + P + P + illegal("zzg") + P + "\n" + P + illegal("zzs") + P)


@t.case
def input_errors():
    r = harness.run(t.binary, stdin="input\ninput nofile\ninput dir\nzz\n", files={"dir": None})
    t.equal("stdout", r.stdout, BANNER + P + "usage:  input <filename>\n" + P +
            "file does not exist.\n" + P + "file does not exist.\n" + P + illegal("zz") + P)
    t.equal("exit code", r.returncode, 0)


@t.case
def input_in_rc_file_runs_during_the_pass():
    r = harness.run(t.binary, rc="input f\nzzrc\n", files={"f": "zzf\nexit\nzzf2\n"})
    t.equal("stdout", r.stdout, 'ERROR "zzf" is unknown rc-file option\n\n' + BANNER + P)


@t.case
def exit_at_the_console_keeps_lines_already_sent():
    r = harness.run(t.binary, stdin="exit\nzz1\nzz2\n")
    t.equal("stdout", r.stdout, BANNER + P + "\n" + P + illegal("zz1") + P + illegal("zz2") + P)


@t.case
def line_forms():
    cases = [
        ("zz1\r\n", "zz1 ", illegal("zz1")),            # carriage return becomes a blank
        ("zz1", "zz1", illegal("zz1")),                 # last line without a line feed
        ("\n", "", ""),                                 # empty line: a comment
        ("#zz x\n", "#zz x", ""),                       # comment line
        ("zz\x00y\n", "zz y", illegal("zz")),           # NUL byte read as a blank
        ("quit\nzz\n", "quit", None),                   # quit ends at once
        ("end\nzz\n", "end", None),
    ]
    for stdin, logged, printed in cases:
        r = harness.run(t.binary, stdin=stdin)
        t.equal("exit code for %r" % stdin, r.returncode, 0)
        if printed is None:
            t.equal("stdout for %r" % stdin, r.stdout, BANNER + P)
            t.equal("log for %r" % stdin, r.text("log.001"), BANNER + log_lines([logged]))
        else:
            t.equal("stdout for %r" % stdin, r.stdout, BANNER + P + printed + P)
            t.equal("log for %r" % stdin, r.text("log.001"),
                    BANNER + log_lines([logged]) + printed + log_lines([""]))


@t.case
def unreadable_input_ends_with_code_1():
    # A directory as standard input: the read fails with an error other than an interruption.
    descriptor = os.open("/", os.O_RDONLY)
    try:
        r = harness.run(t.binary, stdin=descriptor)
    finally:
        os.close(descriptor)
    error = "ERROR!  input I/O stream is unreadable, exiting.\n"
    t.equal("stdout", r.stdout, BANNER + P + error)
    t.equal("exit code", r.returncode, 1)
    t.equal("log", r.text("log.001"), BANNER + error)


@t.case
def over_long_line_is_cut():
    long_line = "z" * 5000
    r = harness.run(t.binary, stdin=long_line + "\nzz2\n")
    t.equal("stdout", r.stdout, BANNER + P + illegal("z" * 127) + P + illegal("zz2") + P)
    t.equal("log", r.text("log.001"), BANNER + log_lines(["z" * 4094]) + illegal("z" * 127) +
            log_lines(["zz2"]) + illegal("zz2") + log_lines([""]))


@t.case
def many_lines_in_one_pipe():
    lines = ["zz%d" % i for i in range(3000)]
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in lines))
    t.equal("stdout", r.stdout, BANNER + "".join(P + illegal(l) for l in lines) + P)


HELP = ("general one\ngeneral two\n<end>\n<log>\nlog help\n<end>\n<logpath>\npath help\n<end>\n"
        "<long>\n" + "".join("line %d\n" % i for i in range(1, 31)) + "<end>\n")


@t.case
def help_sections():
    cases = [
        ("help", "general one\ngeneral two\n"),
        ("help lo", "log help\n"),
        ("help path", "path help\n"),
        ("help zz", 'Sorry, no help available for "zz"\n'),
    ]
    for line, text in cases:
        r = harness.run(t.binary, stdin=line + "\n", files={"tolvin.hlp": HELP})
        t.equal("stdout of %r" % line, r.stdout, BANNER + P + text + P)
    r = harness.run(t.binary, stdin="help\n")
    t.equal("without help file", r.stdout,
            BANNER + P + 'ERROR.  Unable to open "tolvin.hlp" -- help unavailable\n' + P)


@t.case
def help_waits_after_23_lines():
    r = harness.run(t.binary, stdin="help long\nzzskipped\nzzafter\n", files={"tolvin.hlp": HELP})
    body = "".join("line %d\n" % i for i in range(1, 24)) + "<return> for more..." + \
        "".join("line %d\n" % i for i in range(24, 31))
    t.equal("stdout", r.stdout, BANNER + P + body + P + illegal("zzafter") + P)


t.main()
