"""The program on a terminal: prompts, lines typed one by one, help paging, end of input."""
import re

import harness
from harness import BANNER, prompt

t = harness.Tests()


@t.case
def typed_lines_and_end_of_input():
    s = harness.Session(t.binary)
    t.equal("banner", s.expect(prompt(1)), BANNER + prompt(1))
    s.send("zz1")
    t.equal("answer", s.expect(prompt(1)), "Illegal move (unrecognizable): zz1\n" + prompt(1))
    s.send("")
    t.equal("empty line", s.expect(prompt(1)), prompt(1))
    r = s.close()
    t.equal("exit code", r.returncode, 0)
    t.equal("log", r.text("log.001"),
            BANNER + "White(1): zz1\nIllegal move (unrecognizable): zz1\nWhite(1): \nWhite(1): \n")


@t.case
def help_pauses_until_return_is_typed():
    text = "<long>\n" + "".join("line %d\n" % i for i in range(1, 31)) + "<end>\n"
    s = harness.Session(t.binary, files={"tolvin.hlp": text})
    s.expect(prompt(1))
    s.send("help long")
    first = s.expect("<return> for more...")
    t.equal("first page", first, "".join("line %d\n" % i for i in range(1, 24)) +
            "<return> for more...")
    s.send("")
    t.equal("rest", s.expect(prompt(1)), "".join("line %d\n" % i for i in range(24, 31)) +
            prompt(1))
    t.equal("exit code", s.close().returncode, 0)


@t.case
def input_file_lines_wait_for_the_search():
    # At a terminal the lines of an input file still run one after another: the search started
    # by "go" is not cut short by the file's next line, which is read once the move is played.
    s = harness.Session(t.binary, files={"f": "ponder off\nst 1\ngo\nzz\nexit\n"})
    s.expect(prompt(1))
    s.send("input f")
    out = s.expect("Illegal move (unrecognizable): zz\n")
    t.true("the move is played before the next line runs",
           re.search(r"time used: +\d+\.\d\d\n" + re.escape(prompt(1, "Black")) +
                     r"Illegal move \(unrecognizable\): zz\n$", out), out[-600:])
    t.true("the line was not taken by the search", "unrecognized/illegal" not in out, out[-600:])
    s.expect(prompt(1, "Black"))
    t.equal("exit code", s.close().returncode, 0)


t.main()
