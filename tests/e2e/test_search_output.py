"""What a search prints at the console: setboard, then a bounded search. The depth, score and
variation lines, mate scores from White's point of view, move numbers, wrapping, the status
lines, "(no moves)" and the statistics block are compared exactly, times and speeds masked."""
import re

import harness

t = harness.Tests()

# The time column of a variation line: "%6.2f" seconds or "%3u:%02u" minutes.
VARIATION_TIME = re.compile(r"(^|\r)( {15}[ \d]\d(?:   |-> ))[ \d]{2}\d[.:]\d\d", re.M)
# The current-move status line ends in a carriage return, the next line follows it at once.
STATUS_TIME = re.compile(r"( {15}[ \d]\d   )[ \d]{2}\d[.:]\d\d( {0,6}\d+/\d+[*?]  )")
STATUS_SPEED = re.compile(r"\((\d+|\d+K|\d+\.\dM)nps\) {13}\r")
COUNT = r"(\d+|\d+K|\d+\.\dM)"
TIME = r"(\d+\.\d\d|\d+:\d\d)"
STATISTICS = re.compile(
    r" {14}time=%s  mat=(-?\d+)  n=(\d+)  fh=(\d+)%%  nps=%s\n"
    r" {14}ext-> check=%s qcheck=%s reduce=%s/%s\n"
    r" {14}predicted=0  evals=%s  50move=0  EGTBprobes=0  hits=0\n"
    r" {14}SMP->  splits=0  aborts=0  data=0/1024  elap=%s\n"
    % (TIME, COUNT, COUNT, COUNT, COUNT, COUNT, COUNT, TIME))
HEADER = "              depth   time  score   variation (1)\n"


def search(fen, *commands):
    """Searches the position after the commands; returns the search's printed text from the
    depth header up to the end of its statistics (times shown as T.TT, speeds as S) and the
    statistics' material and node figures."""
    lines = ["ponder off", "setboard " + fen] + list(commands) + ["go", "quit"]
    r = harness.run(t.binary, stdin="".join(line + "\n" for line in lines), timeout=60)
    t.true("ended in time", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    start = r.stdout.find("              depth   time  score   variation")
    t.true("depth header", start >= 0, r.stdout)
    text = r.stdout[start:]
    stats = STATISTICS.search(text)
    if stats is None:
        return text, None
    shown = text[:stats.start()]
    shown = VARIATION_TIME.sub(r"\1\2  T.TT", shown)
    shown = STATUS_TIME.sub(r"\1  T.TT\2", shown)
    shown = STATUS_SPEED.sub("(Snps)             \r", shown)
    return shown, stats


@t.case
def mates_in_two_end_the_search_at_iteration_four():
    # A queen sacrifice and a smothered mate, found at once: each iteration's line is printed
    # although the search stays below the noise level, and the search ends after iteration 4.
    # With the colours exchanged Black mates: the score reads -Mat02 (White's side) and the line
    # begins "1. ..." (the move numbers of display bit 64).
    for fen, line, material in [
            ("4r2k/6pp/7N/3Q4/8/8/8/6K1 w - -", "  Mat02    1. Qg8+ Rxg8 2. Nf7#", "5"),
            ("6k1/8/8/8/3q4/7n/6PP/4R2K b - -", " -Mat02    1. ... Qg1+ 2. Rxg1 Nf2#", "-5")]:
        text, stats = search(fen, "sd 8")
        t.true("statistics", stats is not None, text)
        t.equal("lines", text,
                HEADER + "".join("               %2d->   T.TT%s\n" % (d, line) for d in range(1, 5)))
        t.equal("material in pawns", stats.group(2), material)


@t.case
def mated_side_below_the_noise_level_with_status_lines():
    # Black's only move walks into a mate in one: an odd mate score (32765 for White), not
    # printed before the noise level; with noise 0 every new best move, every iteration's end
    # and each root move's status line are shown, and the single root move ends the search
    # after iteration 4 whatever the depth limit.
    quiet, stats = search("7k/R7/8/8/8/8/8/1R4K1 b - -", "sd 8")
    t.true("statistics", stats is not None, quiet)
    t.equal("nothing below the noise level", quiet, HEADER)
    text, stats = search("7k/R7/8/8/8/8/8/1R4K1 b - -", "noise 0", "sd 8")
    t.true("statistics", stats is not None, text)
    want = HEADER
    for d in range(1, 5):
        want += ("               %2d     T.TT    1/1*  1. ... Kg8     (Snps)             \r" % d +
                 "               %2d     T.TT  Mat01    1. ... Kg8 2. Rb8#\n" % d +
                 "               %2d->   T.TT  Mat01    1. ... Kg8 2. Rb8#\n" % d)
    t.equal("lines", text, want)


@t.case
def lines_wrap_at_the_line_length():
    # linelength 60 leaves 14 characters for the moves: the line is cut at the first blank from
    # there and goes on under the moves, 36 blanks in.
    text, stats = search("4r2k/6pp/7N/3Q4/8/8/8/6K1 w - -", "linelength 60", "sd 2")
    t.true("statistics", stats is not None, text)
    line = "   T.TT  Mat02    1. Qg8+ Rxg8 2.\n" + " " * 36 + " Nf7#\n"
    t.equal("lines", text, HEADER + "".join("               %2d->" % d + line for d in range(1, 3)))


@t.case
def roots_without_moves():
    for fen, after in [("7k/5Q2/6K1/8/8/8/8/8 b - -", "stalemate\n"),
                       ("R5k1/5ppp/8/8/8/8/8/6K1 b - -", "1-0 {White mates}\n")]:
        text, stats = search(fen, "sd 8")
        t.true("no statistics", stats is None, text)
        t.true("(no moves) " + fen,
               text.startswith("              depth   time  score   variation\n"
                               "                                    (no moves)\n" + after),
               text)


@t.case
def middle_game_search_reports_every_iteration():
    # A fixed-depth search of a middle-game position with noise 0: every iteration from 1 to the
    # depth limit ends in its line, and the statistics' node count and cutoff share are in range.
    text, stats = search("r1bq1rk1/pp2bppp/2n2n2/3p4/3P4/2NBPN2/PP3PPP/R2QBRK1 w - -",
                         "noise 0", "sd 9")
    t.true("statistics", stats is not None, text)
    ends = [int(d) for d in re.findall(r"(?:^|\r) {15}([ \d]\d)-> ", text, re.M)]
    t.equal("iteration ends", ends, list(range(1, 10)))
    t.true("nodes", int(stats.group(3)) > 10000, stats.group(0))
    t.true("cutoff share", 0 < int(stats.group(4)) <= 100, stats.group(0))


t.main()
