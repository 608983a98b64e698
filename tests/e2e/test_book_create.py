"""Book creation from PGN files: the files it writes, read back by the test's own reader of the
layout; the report lines; the merge of several run files; the rules that drop moves; and the
old book left byte for byte when a creation fails or is interrupted."""
import os
import re
import resource
import shutil
import signal
import subprocess
import tempfile
import time

import bookfile
import harness
from bookfile import fixture

t = harness.Tests()
PROMPT = "White(1): "


def run(lines, files=None, env=None, timeout=60):
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in lines), files=files, env=env,
                    timeout=timeout)
    t.true("no time-out", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


def report(moves, games, maxply, discarded_maxply=0, minplay=0, discarded_minplay=0, winlose="0.0",
           discarded_winlose=0, unique=0, deepest=0, longest=0, errors=0, runs=1):
    return ("parsing pgn move file (100k moves/dot)\nend-of-file reached\nS  <done>\n"
            "merging sorted files (%d) (100k/dot)\n\n\n"
            "parsed %d moves (%d games).\nfound %d errors during parsing.\n"
            "discarded %d moves (maxply=%d).\ndiscarded %d moves (minplayed=%d).\n"
            "discarded %d moves (win/lose=%s%%).\nbook contains %d unique positions.\n"
            "deepest book line was %d plies.\nlongest cluster of moves was %d.\n" % (
                runs, moves, games, errors, discarded_maxply, maxply, discarded_minplay, minplay,
                discarded_winlose, winlose, unique, deepest, longest))


TIME_LINE = re.compile(r"time used:  +\d+\.\d\d elapsed\.\n")


def command_output(stdout, number):
    """What the number-th command line printed (the text between two prompts)."""
    return stdout.split(PROMPT)[number]


def without_time(text):
    t.true("a time line", TIME_LINE.search(text) is not None, text)
    return TIME_LINE.sub("", text)


def statuses(data):
    return sorted((e.count, e.flags) for e in bookfile.entries(data))


def longest_cluster(data):
    _, clusters, _ = bookfile.read(data)
    return max(len(c) for c in clusters.values())


# The openings fixture: six games (one from a FEN position with Black to move), 43 moves, 35
# distinct moves. By hand: (count, flags) of every entry in count mode.
OPENINGS_STATUSES = sorted(
    [(3, 0xA0), (2, 0xE0)] + [(2, 0x80)] * 3 + [(2, 0x20)] * 2 + [(1, 0x80)] * 9 + [(1, 0x88)] +
    [(1, 0x20)] * 8 + [(1, 0x40)] * 5 + [(1, 0xA0)] * 4 + [(1, 0xA1)])


@t.case
def count_book_read_back_by_its_layout():
    r = run(["book create openings.pgn 60"], files={"openings.pgn": fixture("openings.pgn")})
    data = r.files["book.bin"]
    index, clusters, version = bookfile.read(data)
    t.equal("version bytes", data[-4:], b"\x00\x00\x17\x00")
    t.equal("version", version, 0x170000)
    t.equal("statuses", statuses(data), OPENINGS_STATUSES)
    t.true("learned values 0", all(e.learn == 0.0 for e in bookfile.entries(data)))
    t.equal("empty slots", sum(1 for s in index if s == bookfile.EMPTY), 32768 - len(clusters))
    t.equal("report", without_time(command_output(r.stdout, 1)),
            report(43, 6, 60, unique=35, deepest=10, longest=longest_cluster(data)))
    t.equal("files left", r.created, ["book.bin", "game.001", "log.001"])
    t.contains("report in the log", r.text("log.001"), "book contains 35 unique positions.\n")


@t.case
def merge_of_many_run_files_gives_the_same_book():
    files = {"openings.pgn": fixture("openings.pgn")}
    one = run(["book create openings.pgn 60"], files=files)
    # Five records per run: 43 moves in nine run files.
    many = run(["book create openings.pgn 60"], files=files, env={"TOLVIN_BOOK_RUN_RECORDS": "5"})
    t.equal("book", many.files["book.bin"], one.files["book.bin"])
    t.equal("report", without_time(command_output(many.stdout, 1)).replace("S.", "S"),
            report(43, 6, 60, unique=35, deepest=10, longest=longest_cluster(one.files["book.bin"]),
                   runs=9))
    t.equal("no run file left", [p for p in many.created if p.startswith("sort.")], [])


def run_in(directory, stdin, env=None, file_size_limit=None):
    """The program in a directory the test prepared, optionally with a file size limit (writes
    past it fail instead of ending the program)."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C", "HOME": directory}
    environment.update({k: os.environ[k] for k in harness.SANITIZER_SETTINGS if k in os.environ})
    environment.update(env or {})
    p = subprocess.run([t.binary], input=stdin.encode(), cwd=directory, env=environment,
                       capture_output=True, timeout=60,
                       preexec_fn=limit if file_size_limit else None)
    t.equal("exit code", p.returncode, 0)
    return p.stdout.decode()


def write_file(directory, name, data):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def read_file(directory, name):
    with open(os.path.join(directory, name), "rb") as f:
        return f.read()


@t.case
def run_files_never_take_a_name_already_there():
    # Another program's run file and a planted link stand where the first run files would go.
    directory = tempfile.mkdtemp(prefix="tolvin-e2e-")
    try:
        write_file(directory, "openings.pgn", fixture("openings.pgn"))
        write_file(directory, "sort.1", b"another program's run")
        write_file(directory, "victim", b"keep me")
        os.symlink(os.path.join(directory, "victim"), os.path.join(directory, "sort.2"))
        out = run_in(directory, "book create openings.pgn 60\n", env={"TOLVIN_BOOK_RUN_RECORDS": "10"})
        t.contains("five runs", out, "merging sorted files (5) (100k/dot)\n")
        t.equal("the other run file", read_file(directory, "sort.1"), b"another program's run")
        t.true("the link stays", os.path.islink(os.path.join(directory, "sort.2")))
        t.equal("the link's target", read_file(directory, "victim"), b"keep me")
        t.equal("run files left", sorted(n for n in os.listdir(directory) if n.startswith("sort.")),
                ["sort.1", "sort.2"])
        t.equal("statuses", statuses(read_file(directory, "book.bin")), OPENINGS_STATUSES)
    finally:
        shutil.rmtree(directory, ignore_errors=True)


@t.case
def percentage_book_with_the_win_lose_rule():
    r = run(["books create openings.pgn 60 0 50"], files={"openings.pgn": fixture("openings.pgn")})
    data = r.files["books.bin"]
    t.true("no book.bin", "book.bin" not in r.files)
    # The moves of the side that lost every game with them are gone; the play comment of 4. c3
    # is the one percentage; no count is kept.
    got = sorted(((e.status & 0xFFFFFF), e.flags) for e in bookfile.entries(data))
    want = sorted([(0, 0xE0), (0, 0x88), (40, 0x80), (0, 0xA1)] + [(0, 0xA0)] * 5 +
                  [(0, 0x80)] * 4 + [(0, 0x20)] * 6 + [(0, 0x40)] * 5)
    t.equal("statuses", got, want)
    t.equal("report", without_time(command_output(r.stdout, 1)),
            report(43, 6, 60, winlose="50.0", discarded_winlose=11, unique=24, deepest=10,
                   longest=longest_cluster(data)))


@t.case
def ply_limit_and_minimum_played():
    r = run(["book create openings.pgn 4 2"], files={"openings.pgn": fixture("openings.pgn")})
    data = r.files["book.bin"]
    t.equal("statuses", statuses(data),
            sorted([(3, 0xA0), (2, 0xE0), (2, 0x80), (2, 0x80), (2, 0x80), (2, 0x20), (2, 0x20)]))
    t.equal("report", without_time(command_output(r.stdout, 1)),
            report(23, 6, 4, discarded_maxply=20, minplay=2, discarded_minplay=8, unique=7,
                   deepest=4, longest=longest_cluster(data)))


@t.case
def an_illegal_move_skips_the_rest_of_its_game():
    r = run(["book create illegal.pgn 60"], files={"illegal.pgn": fixture("illegal.pgn")})
    out = without_time(command_output(r.stdout, 1))
    t.true("error line", out.startswith("parsing pgn move file (100k moves/dot)\n"
                                        "ERROR!  move 2: Ke3 is illegal (line 5)\n"), out)
    t.contains("board", out, "    5  | . |   | . |   |<P>|   | . |   |\n")
    t.true("report", out.endswith(report(4, 2, 60, errors=1, unique=4, deepest=2,
                                         longest=longest_cluster(r.files["book.bin"]))[
        len("parsing pgn move file (100k moves/dot)\n"):]), out)
    t.equal("statuses", statuses(r.files["book.bin"]), [(1, 0x20), (1, 0x20), (1, 0x80), (1, 0x80)])


@t.case
def usage_missing_file_and_empty_input():
    old = fixture("openings.pgn")
    first = run(["book create openings.pgn 60"], files={"openings.pgn": old})
    book = first.files["book.bin"]
    r = run(["book create openings.pgn", "book create nothing.pgn 60", "book create openings.pgn 0",
             "mybook create empty.pgn 10", "book create dir 60"],
            files={"openings.pgn": old, "book.bin": book, "empty.pgn": "", "dir": None})
    t.equal("usage", command_output(r.stdout, 1), "usage:  <binfile> create <pgn-filename> maxply [minplay] [win/lose %]\n")
    t.equal("missing", command_output(r.stdout, 2), "file nothing.pgn does not exist.\n")
    t.equal("maxply 0", command_output(r.stdout, 3),
            "parsing pgn move file (100k moves/dot)\nend-of-file reached\nS  <done>\n"
            "ERROR - empty input PGN file\n")
    t.equal("empty file", command_output(r.stdout, 4),
            "parsing pgn move file (100k moves/dot)\nend-of-file reached\nend-of-file reached\n"
            "S  <done>\nERROR - empty input PGN file\n")
    t.equal("directory", command_output(r.stdout, 5), "file dir does not exist.\n")
    t.equal("old book", r.files["book.bin"], book)
    t.true("no new book", "mybook.bin" not in r.files)
    t.equal("nothing else left", r.created, ["game.001", "log.001"])


@t.case
def a_failed_write_leaves_the_old_book():
    old = run(["book create play.pgn 60"], files={"play.pgn": fixture("play.pgn")}).files["book.bin"]
    # The new book's clusters, the only run file, or the fourth of many run files fail to write.
    for limit, runs in ((len(old) + 64, "4000000"), (300, "4000000"), (200, "10")):
        directory = tempfile.mkdtemp(prefix="tolvin-e2e-")
        try:
            write_file(directory, "openings.pgn", fixture("openings.pgn"))
            write_file(directory, "book.bin", old)
            out = run_in(directory, "book create openings.pgn 60\n", env={"TOLVIN_BOOK_RUN_RECORDS": runs},
                         file_size_limit=limit)
            t.contains("message", out, "ERROR!  write failed, disk probably full.\n")
            t.contains("old book kept", out,
                       "ERROR.  book.bin was not created; any book of that name is left as it was.\n")
            t.equal("old book (limit %d)" % limit, read_file(directory, "book.bin"), old)
            t.equal("files left", sorted(os.listdir(directory)),
                    ["book.bin", "game.001", "log.001", "openings.pgn"])
        finally:
            shutil.rmtree(directory, ignore_errors=True)


@t.case
def an_interrupted_creation_leaves_the_old_book():
    old = run(["book create play.pgn 60"], files={"play.pgn": fixture("play.pgn")}).files["book.bin"]
    session = harness.Pipe(t.binary, files={"book.bin": old})
    fifo = os.path.join(session.directory, "games.pgn")
    os.mkfifo(fifo)
    session.send("book create games.pgn 60")
    writer = os.open(fifo, os.O_WRONLY)
    try:
        os.write(writer, fixture("openings.pgn"))
        session.expect("parsing pgn move file (100k moves/dot)\n")
        deadline = time.monotonic() + 30
        while not any(n.startswith("book.bin.new") for n in os.listdir(session.directory)):
            t.true("the new book is begun", time.monotonic() < deadline)
            time.sleep(0.01)
        session.process.kill()
        session.process.wait()
    finally:
        os.close(writer)
    os.remove(fifo)  # the result's reading of every file left would wait on it
    with open(os.path.join(session.directory, "book.bin"), "rb") as f:
        t.equal("old book", f.read(), old)
    session.close()


t.main()
