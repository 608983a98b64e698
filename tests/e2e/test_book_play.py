"""Playing from the book at the console: the selection tables of show book, the book commands and
their messages, damaged book files met at start-up, and a whole game that plays its first moves
from a book and learns its result into it."""
import os
import re
import struct

import bookfile
import harness
from bookfile import fixture

t = harness.Tests()
PROMPT = re.compile(r"(?:White|Black)\(\d+\): ")


def run(lines, files=None, timeout=120):
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in ["ponder off", "sd 2"] + lines),
                    files=files, timeout=timeout)
    t.true("no time-out", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


def outputs(stdout):
    """What each line printed, in order (the texts between prompts)."""
    return PROMPT.split(stdout)


_book_cache = {}


def book_of(pgn):
    """book.bin made by the program from a fixture."""
    if pgn not in _book_cache:
        r = run(["book create %s 60" % pgn], files={pgn: fixture(pgn)})
        _book_cache[pgn] = r.files["book.bin"]
    return _book_cache[pgn]


FIRST_TABLE = (
    "  after screening, the following moves can be played\n"
    "  move     played    %  score    learn    sortv   P%  P\n"
    "    e4          3   60   0.44     0.00     751.0   0  Y\n"
    "    d4          2   40   0.44     0.00     501.0   0  Y\n"
    "               book moves {e4, d4}\n"
    "               moves considered {e4, d4}\n"
    "  move     played    %  score     sortv  P%  P\n"
    "    e4          3   60   0.44     751.0   0  Y\n"
    "    d4          2   40   0.44     501.0   0  Y\n")


@t.case
def show_book_tables_of_the_start_position():
    r = run(["show book", "go", "show book", "quit"], files={"book.bin": book_of("openings.pgn")})
    out = outputs(r.stdout)
    t.equal("switch on", out[3], "show book statistics\n")
    # The start position's two book moves, both won by White: weights 3/4 and 2/4 of 1000 (+1).
    t.true("tables", out[4].startswith(FIRST_TABLE), out[4])
    t.true("the draw", re.fullmatch(r"               book   0\.0s    ( 60%    e4 (c5|e5)| 40%    d4 (d5|Nf6))\n\n\x07",
                                    out[4][len(FIRST_TABLE):]) is not None, repr(out[4][len(FIRST_TABLE):]))
    t.true("the move", re.fullmatch(r"(e4|d4) \n              time used: +\d+\.\d\d\n", out[5]) is not None, out[5])
    t.equal("switch off", out[6], "don't show book statistics\n")


@t.case
def book_commands_and_their_messages():
    r = run(["bookw", "bookw freq 0.5", "bookw eval 2", "bookw learn x", "bookw", "bookw size 3",
             "book random 0", "book random 2", "book random 1", "book random", "book trigger 7",
             "book trigger", "book width 3", "book width", "book mask", "book mask accept ?",
             "book mask other !", "book nothing", "book", "show", "show b", "show b", "show other",
             "book off", "book on", "book on", "quit"],
            files={"book.bin": book_of("openings.pgn")})
    out = outputs(r.stdout)[3:]
    weights = ("frequency (freq)..............%s\nstatic evaluation (eval)......%s\n"
               "learning (learn)..............%s\n")
    want = [
        weights % ("1.00", "0.10", "1.00"), "", "", "", weights % ("0.50", "2.00", "0.00"), "",
        "play best book line after search.\n", "valid options are 0-1.\n",
        "choose from book moves randomly (using weights.)\n", "usage:  book random <n>\n",
        "search book moves if the most popular was not played\nat least 7 times.\n",
        "usage:  book trigger <n>\n", "choose from 3 best moves.\n", "usage:  book width <n>\n",
        "usage:  book mask accept|reject value\n", "", "usage:  book mask accept|reject value\n",
        "usage:  book [option] [filename] [maxply] [minplay]\n",
        "usage:  book [option] [filename] [maxply] [minplay]\n",
        "usage:  show book\n", "show book statistics\n", "don't show book statistics\n", "",
        "book file disabled.\n", "book file enabled.\n", "", "",
    ]
    t.equal("messages", out, want)


@t.case
def book_off_and_on_between_moves():
    r = run(["book off", "go", "new", "book on", "go", "quit"], files={"book.bin": book_of("openings.pgn")})
    off, on = r.stdout.split("book file enabled.\n")
    t.true("searched without the book", "book moves {" not in off and "depth" in off, off)
    t.contains("from the book again", on, "               book moves {e4, d4}\n")


@t.case
def damaged_book_files_at_start_up():
    good = book_of("openings.pgn")
    version = struct.pack("<I", 0x170000)
    index_past_end = struct.pack("<32768I", *([0x7FFFFFF0] * 32768)) + version
    huge_counts = struct.pack("<32768I", *([4 * 32768] * 32768)) + struct.pack("<I", 0xFFFFFFFF) + version
    state = 12345
    noise = bytearray()
    for _ in range(4 * 32768 + 3000):
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        noise.append(state >> 24)
    cases = [
        ("random bytes", bytes(noise) + version, None),
        ("offsets past the end", index_past_end, None),
        ("huge counts", huge_counts, None),
        ("cut after the index", good[:4 * 32768 + 10] + version, None),
        ("empty", b"", "\nERROR!  book.bin not made by version 23.0 or later\n"),
        ("an older version", good[:-4] + struct.pack("<I", 0x160000),
         "\nERROR!  book.bin not made by version 23.0 or later\n"),
        ("shorter than a word", b"\x01\x02", "\nERROR!  book.bin not made by version 23.0 or later\n"),
    ]
    for name, data, message in cases:
        r = run(["go", "quit"], files={"book.bin": data, "books.bin": data})
        t.true("%s: no book move" % name, "book moves {" not in r.stdout, r.stdout[-2000:])
        t.true("%s: searched and moved" % name,
               re.search(r"White\(1\): [a-hNBRQKO][a-h1-8x=O\-+#]* \n", r.raw_stdout) is not None,
               r.raw_stdout[-2000:])
        if message:
            t.contains("%s: message" % name, r.raw_stdout, message)
        t.equal("%s: book unchanged" % name, r.files["book.bin"], data)


def changed_learn_values(before, after):
    """The learned values that changed, and whether anything else changed."""
    old = bookfile.entries(before)
    new = bookfile.entries(after)
    t.equal("same entries", [(e.key, e.status, e.offset) for e in new], [(e.key, e.status, e.offset) for e in old])
    learned = sorted(n.learn for o, n in zip(old, new) if n.learn != o.learn)
    mask = bytearray(len(after))
    for e in new:
        mask[e.offset + 12:e.offset + 16] = b"\x01" * 4
    others_same = len(after) == len(before) and all(
        a == b for i, (a, b) in enumerate(zip(after, before)) if not mask[i])
    return learned, others_same


@t.case
def a_game_from_the_book_learns_its_result():
    # Four games all won by White: 1. e4 or 1. d4, each answered one way, each with two second
    # moves. The engine plays White from the book twice, then Black resigns.
    book = book_of("play.pgn")
    session = harness.Pipe(t.binary, files={"book.bin": book})
    for line in ("ponder off", "sd 2", "go"):
        session.send(line)
    first = session.expect(" \n")
    move = re.search(r"White\(1\): (e4|d4) \n$", first)
    t.true("first move from the book", move is not None and "book moves {e4, d4}" in first, first)
    session.send("e5" if move.group(1) == "e4" else "d5")
    second = session.expect("White(2): ")
    second += session.expect(" \n")
    want = {"e4": "Nf3|Bc4", "d4": "c4|Nf3"}[move.group(1)]
    t.true("second move from the book", re.search(r"White\(2\): (%s) \n$" % want, second) is not None, second)
    t.true("book line", "               book moves {" in second, second)
    session.send("resign")
    session.expect("Updating book database\n")
    session.send("quit")
    r = session.close()
    t.equal("exit code", r.returncode, 0)
    # The value of the win (300) in two shares, one per move with a real choice: 1.5 and 3.0.
    learned, others_same = changed_learn_values(book, r.files["book.bin"])
    t.equal("learned values", learned, [1.5, 3.0])
    t.true("only learned values changed", others_same)


@t.case
def learn_clear_resets_the_learned_values():
    book = book_of("play.pgn")
    _, clusters, _ = bookfile.read(book)
    learned = {b: [(e.key, e.status, 2.5) for e in c] for b, c in clusters.items()}
    data = bookfile.write(learned)
    r = run(["learn c", "quit"], files={"book.bin": data})
    t.equal("book", r.files["book.bin"], book)


t.main()
