# labels: tsan-e2e
"""Settings changed on a terminal while four threads search: personality rows (the king-safety
vectors among them), skill, the display switches and the split and output settings while the
engine thinks, while it searches its book moves at the root, and the predicted move while it
ponders. The search goes on and the changes hold afterwards exactly as if they had been made
before the search. Under ThreadSanitizer (the tsan-e2e step) a race ends the program and so
fails the case."""
import re

import bookfile
import harness
from harness import prompt

t = harness.Tests()

SHELTER = "personality 94 " + " ".join(str(3 * i) for i in range(16))
TROPISM = "personality 95 " + " ".join(str(i * i) for i in range(16))
# The king-safety vectors changed again and again, each change read at another input check,
# while the helper threads evaluate kings with the table built from them.
KING_SAFETY = [line for step in range(1, 7) for line in (
    "personality 94 " + " ".join(str(step * i) for i in range(16)),
    "personality 95 " + " ".join(str(i * i // step) for i in range(16)))]
OPEN_FILE = "personality 96 9 8 7 6 6 7 8 9"
HALF_OPEN = "personality 97 5 5 4 4 4 4 5 5"
KNIGHT = "personality 51 " + " ".join(str((i * 7) % 23 - 11) for i in range(256))

# Rows changed more than once and read while earlier changes still wait; the display switches
# and the split and output settings as well.
CHANGES = KING_SAFETY + [
    SHELTER, TROPISM, "personality 12 300", "personality 22 9 4", "skill 70", "display nochanges",
    "display moves", "display nodes", "smpgroup 2", "smpsn 500", "noise 5000", "linelength 60",
    "output long", OPEN_FILE, HALF_OPEN, KNIGHT, "personality 94 " + " ".join(["40"] * 16),
    "personality 2 2", "display changes", "display nomoves", "display ply1", "output short",
    "smpgroup 4", "smproot 0", "smproot 1"]
# After the search: what the changes left, the score in a middlegame with castled kings under
# attack (so that the king-safety table counts).
MIDDLEGAME = "setboard r2q1rk1/pp2bppp/2n1pn2/3p4/3P4/2NBPN2/PP3PPP/R2Q1RK1 w - - 0 10"
QUERIES = ["personality list", "display *", MIDDLEGAME, "score"]

PROMPT = re.compile(r"(?:White|Black)\(\d+\): ")
ENGINE_MOVE = re.compile(r"\n(?:White|Black)\(\d+\): (\S+) \n              time used:")


def answers(text, count):
    """The answers to the count lines before the last one, told apart by the prompts."""
    return PROMPT.split(text)[-count - 1:-1]


def without_total(score):
    """The score report without its total, which a skill below 100 blurs with noise."""
    return "".join(line for line in score.splitlines(True) if not line.startswith("total"))


def started(lines):
    """A terminal session that has been given lines, one at each prompt of the first move."""
    s = harness.Session(t.binary, timeout=240)
    for line in lines:
        s.expect(prompt(1))
        s.send(line)
    return s


def typed(s, line):
    """Types a line during the search and waits until the search has read it."""
    s.send(line)
    s.expect("): " + line[:60])


# Three searches, one for each move, with the same changes: a race is caught on a first chance
# in most runs, not in all.
SEARCHES = 3


@t.case
def changes_during_a_four_thread_search_take_effect_cleanly():
    s = started(["ansi off", "alarm off", "ponder off", "mt 4", "sd 40", "st 200"])
    for search in range(SEARCHES):
        s.expect(": ")
        s.send("go")
        s.expect("starting thread 3\n")
        s.expect("->")  # past the noise level: deep enough that the helpers are mostly busy
        for line in CHANGES:
            typed(s, line)
        s.send("?")
        s.expect("time used:")
    for line in QUERIES:
        s.expect(": ")
        s.send(line)
    s.expect(prompt(1))
    s.send("quit")
    r = s.close()
    t.true("program ends normally", r.returncode == 0 and not r.timed_out, repr(r))
    t.contains("skill", r.stdout, "skill level set to 70%\n")
    t.true("four threads searched", r.stdout.count("SMP->  splits=") == SEARCHES, r.stdout[-2000:])
    t.equal("moves played", len(ENGINE_MOVE.findall(r.stdout)), SEARCHES)

    # The same changes made at the prompt before any search.
    reference = harness.run(t.binary, stdin="\n".join(CHANGES * SEARCHES + QUERIES + ["quit"]) +
                            "\n", timeout=120)
    t.equal("reference exit code", reference.returncode, 0)
    got = answers(r.stdout, len(QUERIES))
    want = answers(reference.stdout, len(QUERIES))
    t.equal("personality list", got[0], want[0])
    t.contains("king safety row as changed last", got[0],
               " 94  king safety pawn-shield vector       \n" + " 40 " * 4 + "\n")
    t.equal("display kinds", got[1], want[1])
    t.contains("display ply1", got[1], "display ply-1 moves and evaluations.\n")
    t.equal("score", without_total(got[3]), without_total(want[3]))
    # The king-safety rows count in this position: their change shows in the kings' line.
    default = harness.run(t.binary, stdin=MIDDLEGAME + "\nscore\nquit\n", timeout=60)
    kings = re.compile(r"^kings\.+.*$", re.M)
    t.true("kings' line changed", kings.search(got[3]) and
           kings.search(got[3]).group(0) != kings.search(default.stdout).group(0), got[3])


@t.case
def changes_while_four_threads_search_the_book_moves():
    made = harness.run(t.binary, stdin="book create openings.pgn 60\nquit\n",
                       files={"openings.pgn": bookfile.fixture("openings.pgn")}, timeout=120)
    t.true("book made", "book.bin" in made.files and made.returncode == 0, repr(made))
    # "book random 0": the book moves are searched by the normal search, inside the search of
    # the move, with all four threads.
    s = harness.Session(t.binary, files={"book.bin": made.files["book.bin"]}, timeout=240)
    for line in ["ansi off", "alarm off", "ponder off", "mt 4", "sd 40", "st 200", "book random 0"]:
        s.expect(prompt(1))
        s.send(line)
    s.expect(prompt(1))
    s.send("go")
    s.expect("book moves {e4, d4}\n")
    s.expect("starting thread 3\n")
    s.expect("->")
    lines = KING_SAFETY + ["skill 70", "display nomoves", "display moves", "personality 12 300",
                           "noise 5000", "output long", "output short"]
    for line in lines:
        typed(s, line)
    s.send("?")
    s.expect("time used:")
    s.expect(": ")
    s.send("personality list")
    s.expect(prompt(1, "Black"))
    s.send("quit")
    r = s.close()
    t.true("program ends normally", r.returncode == 0 and not r.timed_out, repr(r))
    t.true("a book move", re.search(r"\nWhite\(1\): (e4|d4) \n", r.stdout), r.stdout[-2000:])
    reference = harness.run(t.binary, stdin="\n".join(lines + ["personality list", "quit"]) + "\n",
                            timeout=120)
    t.equal("personality list", answers(r.stdout, 1)[0], answers(reference.stdout, 1)[0])


@t.case
def the_predicted_move_and_settings_while_four_threads_ponder():
    s = started(["ansi off", "alarm off", "mt 4", "sd 40", "st 1", "go"])
    s.expect("[pondering]\n")
    expected = re.findall(r"Black\(1\): (\S+) \[pondering\]\n", s.output.decode())[-1]
    s.send(TROPISM)
    s.expect("(1): personality 95")
    s.send("display moves")
    s.expect("display ply-1 moves as they are searched.\n")
    s.send(expected)
    s.expect("predicted move made.\n")
    s.expect("Black(2): ")
    s.send("personality list")
    s.expect("[pondering]\n")
    s.send("quit")
    r = s.close()
    t.true("program ends normally", r.returncode == 0 and not r.timed_out, repr(r))
    t.contains("tropism row as changed", r.stdout,
               " 95  king safety tropism vector           \n  0   1   4   9 \n")


t.main()
