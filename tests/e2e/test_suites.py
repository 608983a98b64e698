"""Test suites and measurement at the console: test of EPD files and of title/solution command
files with their exact lines and summary, what the suites leave as they found it, bench, evtest,
perf and debug."""
import os
import re

import harness

t = harness.Tests()
FIXTURES = os.path.join(os.environ.get("TOLVIN_FIXTURES",
                                       os.path.join(os.path.dirname(__file__), "..", "fixtures")),
                        "suites")
PROMPT = re.compile(r"(?:White|Black)\(\d+\): ")
# Only the suites' own lines are left: the search prints nothing else.
QUIET = ["ponder off", "display notime", "display nochanges", "display novariation",
         "display nostats", "display noextstats", "display nogeneral"]
BOX = "=" * 70 + "\n"


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def run(lines, files=None, timeout=120, quiet=True, args=()):
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in (QUIET if quiet else []) + lines),
                    files=files, timeout=timeout, args=args)
    t.true("no time-out", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


def outputs(r, count):
    """What the last count input lines printed, each up to the next prompt."""
    chunks = PROMPT.split(r.stdout)
    return chunks[-count - 1:-1]


def box(title):
    return BOX + "! " + title.ljust(67) + "!\n" + BOX


def summary(positions, right, depth):
    """The summary with its node, rate and time figures masked."""
    wrong = positions - right
    return ("\n\n\ntest results summary:\n\n"
            "total positions searched..........%12d\n"
            "number right......................%12d\n"
            "number wrong......................%12d\n"
            "percentage right..................%12d\n"
            "percentage wrong..................%12d\n"
            "total nodes searched..............NODES\n"
            "average search depth..............%12.1f\n"
            "nodes per second..................RATE\n"
            "total time........................TIME\n"
            % (positions, right, wrong, right * 100 // positions, wrong * 100 // positions, depth))


def mask_figures(text):
    text = re.sub(r"(total nodes searched\.+) *\d+\n", r"\1NODES\n", text)
    text = re.sub(r"(nodes per second\.+) *\d+\n", r"\1RATE\n", text)
    return re.sub(r"(total time\.+) *[\d:.]+\n", r"\1TIME\n", text)


BOARD_AFTER_BLACK_MATE_LINE = """
       +---+---+---+---+---+---+---+---+
    8  |   | . |   | . |   | . |<K>| . |
       +---+---+---+---+---+---+---+---+
    7  | . |   | . |   | . |<P>|<P>|<P>|
       +---+---+---+---+---+---+---+---+
    6  |   | . |   | . |   | . |   | . |
       +---+---+---+---+---+---+---+---+
    5  | . |   | . |   | . |   | . |   |
       +---+---+---+---+---+---+---+---+
    4  |   | . |   | . |   | . |   | . |
       +---+---+---+---+---+---+---+---+
    3  | . |   | . |   | . |   | . |   |
       +---+---+---+---+---+---+---+---+
    2  |   | . |   | . |   |-P-|-P-|-P-|
       +---+---+---+---+---+---+---+---+
    1  |-R-|   | . |   | . |   |-K-|   |
       +---+---+---+---+---+---+---+---+
         a   b   c   d   e   f   g   h

"""


# ---- EPD suites ------------------------------------------------------------------------------

@t.case
def epd_suite_prints_its_exact_lines_and_runs_nothing_from_the_file():
    r = run(["sd 3", "test mates.epd"], files={"mates.epd": fixture("mates.epd")})
    got = mask_figures(outputs(r, 1)[0])
    want = ("\n"
            + box("one best move") + "solution 1. Ra8#  \n"
            "----------------------> solution correct (1/1).\n"
            # id before the move field; two best moves, the engine's choice is one of them
            + box("id before the moves") + "solution 1. Ra8#  2. Rb8#  \n"
            "----------------------> solution correct (2/2).\n"
            # two moves to avoid: the engine mates with one of them
            + box("two moves to avoid") + "solution 1. Ra8#? 2. Rb8#? \n"
            "----------------------> solution incorrect (2/3).\n"
            # the move field ends at its ";": the comment after it is no move
            + box("one move to avoid") + "solution 1. Kf1? \n"
            "----------------------> solution correct (3/4).\n"
            "Error am/bm field missing, input string follows\na line with neither field\n"
            # words after the FEN fields and a "!" after the id are data, never commands
            + box("! touch shell1") + "solution 1. Ra8#  \n"
            "----------------------> solution correct (4/5).\n"
            + box("shell") +
            "Error FEN field missing, input string follows\n! touch shell3\n"
            "Error FEN field missing, input string follows\nsavepos evil2.fen\n"
            # an id without quotes; a move that does not read shows the board
            + box("no quotes") + "solution Illegal move (unrecognizable): Qz9\n"
            + BOARD_AFTER_BLACK_MATE_LINE +
            "\n----------------------> solution incorrect (4/6).\n"
            + summary(6, 4, 3.0))
    t.equal("suite output", got, want)
    t.equal("files left", r.created, ["game.001", "log.001"])
    t.contains("the log has the lines", r.text("log.001"), "solution correct (4/5).\n")


@t.case
def missing_files_and_usage_change_nothing():
    fen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -"
    r = run(["setboard " + fen, "test", "test nofile.epd", "test sub", "evtest", "evtest nofile",
             "evtest sub", "savepos"], files={"sub": None})
    chunks = outputs(r, 7)
    t.equal("test usage", chunks[0], "usage:  test <filename> [exitcnt]\n")
    t.equal("test missing file", chunks[1], "file nofile.epd does not exist.\n")
    t.equal("test directory", chunks[2], "file sub does not exist.\n")
    t.equal("evtest usage", chunks[3], "usage:  evtest <filename>\n")
    t.equal("evtest missing file", chunks[4], "file nofile does not exist.\n")
    t.equal("evtest directory", chunks[5], "file sub does not exist.\n")
    t.equal("position kept", chunks[6], "setboard %s\nFEN save complete.\n" % fen)


# ---- Command-file suites ---------------------------------------------------------------------

@t.case
def command_file_suite_runs_titles_solutions_and_commands_until_end():
    r = run(["sd 4", "test mates.txt"], files={"mates.txt": fixture("mates.txt")})
    got = mask_figures(outputs(r, 1)[0])
    long_title = "aaaaaaaaa bbbbbbbbb ccccccccc ddddddddd eeeeeeeee fffffffff ggggggggg "
    want = ("\n" + box("Mate in one, the best move marked ")
            + "solution 1. Ra8#  \n----------------------> solution correct (1/1).\n"
            # no more words once 66 characters stand, and no filling blanks past 67
            + BOX + "! " + long_title + "!\n" + BOX
            # the last mark decides the kind of the list
            + "solution 1. Kf1? 2. Ra8#? \n----------------------> solution incorrect (1/2).\n"
            + "solution 1. Kf1  2. Ra8#  \n----------------------> solution correct (2/3).\n"
            + "FEN save complete.\n"
            + summary(3, 2, 2.0))
    t.equal("suite output", got, want)
    # Its lines run as the lines of an input file do, "!" included; "end" stops the suite.
    t.equal("files left", r.created, ["game.001", "inside.fen", "log.001", "shell_ran"])


@t.case
def a_command_file_is_refused_the_shell_under_xboard():
    r = run(["xboard", "test mates.txt"], files={"mates.txt": fixture("mates.txt")}, quiet=False)
    t.true("inside.fen written", r.exists("inside.fen"), repr(r.created))
    t.true("no shell escape", not r.exists("shell_ran"), repr(r.created))


@t.case
def a_suite_leaves_limits_and_command_source_as_it_found_them():
    # The input file that runs the suite goes on after it: the suite's "exit" line does not leave
    # it, and the file its "input" line opened is closed unread. The file's "sd 2" ends with it.
    files = {"source.txt": fixture("source.txt"), "mates.epd": fixture("mates.epd"),
             "cmds.txt": "sd 1\ntest source.txt\nsavepos after_suite.fen\nexit\n",
             "other.txt": "savepos other.fen\n",
             "first.epd": fixture("mates.epd").split(b"\n")[0] + b"\n"}
    r = run(["sd 3", "input cmds.txt", "test first.epd"], files=files)
    t.true("in_suite.fen written", r.exists("in_suite.fen"), repr(r.created))
    t.true("the input file went on", r.exists("after_suite.fen"), repr(r.created))
    t.true("the suite's input file never ran", not r.exists("other.fen"), repr(r.created))
    got = mask_figures(outputs(r, 1)[0])
    # sd 1 of the input file stands again, not the title file's sd 2.
    t.contains("depth of the next suite", got, summary(1, 1, 1.0))


# ---- bench -----------------------------------------------------------------------------------

BENCH = re.compile(r"Running benchmark -2\. \. \.\n\.\.\.\.\.\.\nTotal nodes: (\d+)\n"
                   r"Raw nodes per second: \d+\nTotal elapsed time: \d+\.\d\d\n")


@t.case
def bench_twice_on_one_thread_gives_the_same_total_nodes():
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - bm e4 d4 Nf3 c4; id \"start\";\n"
    r = run(["display *", "sd 6", "setboard 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - -",
             "bench-2", "bench-2", "display *", "savepos", "test start.epd"],
            files={"start.epd": start}, timeout=280)
    chunks = outputs(r, 8)
    runs = [BENCH.fullmatch(chunk) for chunk in chunks[3:5]]
    t.true("bench reports", all(runs), repr(chunks[3:5]))
    t.equal("same total nodes", runs[0].group(1), runs[1].group(1))
    t.true("nodes searched", int(runs[0].group(1)) > 100000, runs[0].group(1))
    t.equal("display settings restored", chunks[5], chunks[0])
    t.equal("a new game follows", chunks[6],
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\nFEN save complete.\n")
    t.contains("the depth limit restored", chunks[7],
               "average search depth..............         6.0\n")


# ---- evtest, perf, debug ---------------------------------------------------------------------

@t.case
def evtest_of_symmetric_positions_prints_nothing_and_leaves_the_last_one():
    r = run(["evtest symmetric.epd", "savepos"], files={"symmetric.epd": fixture("symmetric.epd")})
    chunks = outputs(r, 2)
    t.equal("evtest output", chunks[0], "")
    # The last position before "end", castling cleared, starts the game.
    t.equal("position", chunks[1],
            "setboard r1b1k2r/ppp2ppp/2n5/3qp3/1b6/2NP1N2/PPPB1PPP/R2QKB1R b - -\n"
            "FEN save complete.\n")


@t.case
def perf_counts_in_64_bits_and_debug_lists_the_quiet_checks():
    # Bare kings: three moves, so the four million rounds stay quick.
    r = run(["setboard 8/8/8/8/8/8/1k6/7K w - -", "perf",
             "setboard 4k3/8/8/8/8/8/8/3Q3K w - -", "debug"])
    chunks = outputs(r, 4)
    t.true("perf lines", re.fullmatch(
        r"generated 12000000 moves, time=\d+\.\d\d seconds\n"
        r"generated \d+ moves per second\n"
        r"generated/made/unmade 12000000 moves, time=\d+\.\d\d seconds\n"
        r"generated/made/unmade \d+ moves per second\n", chunks[1]), repr(chunks[1]))
    # Worked out by hand: the queen checks along the e-file, the eighth rank and both diagonals.
    t.equal("quiet checks", sorted(chunks[3].split()), ["Qa4+", "Qd7+", "Qd8+", "Qe1+", "Qe2+", "Qh5+"])


t.main()
