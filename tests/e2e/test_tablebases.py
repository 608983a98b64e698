"""Tablebases through the program: "egtb" registers the three-man tables that the tests' own
solver wrote (plain and compressed) and reports them; a broken table file ends the program with
its message; and positions at the root are played by the tables: KQK and KRK mated in the
table's number of moves, a KPK draw held."""
import os
import re
import subprocess
import tempfile

import harness

t = harness.Tests()

REPLY = re.compile(r"\n\x07(White|Black)\((\d+)\): (\S+) \n")
KPK_DRAW = "8/8/8/8/8/3k4/3P4/3K4 w - -"


def generate(kind, *fens):
    """The generator's files (name -> bytes) and its report lines."""
    generator = os.environ.get("TOLVIN_TB_GENERATOR")
    t.true("generator given", generator, "TOLVIN_TB_GENERATOR is not set")
    with tempfile.TemporaryDirectory(prefix="tolvin-tb-") as directory:
        done = subprocess.run([generator, directory, kind] + list(fens), capture_output=True,
                              text=True, timeout=120)
        t.equal("generator exit code", done.returncode, 0)
        files = {}
        for name in sorted(os.listdir(directory)):
            with open(os.path.join(directory, name), "rb") as f:
                files[name] = f.read()
    return files, done.stdout.splitlines()


def in_tb(files):
    return {"TB/" + name: data for name, data in files.items()}


def longest(report, table):
    """(moves, fen) of the table's longest win that the generator reported."""
    for line in report:
        name, moves, fen = line.split(" ", 2)
        if name == table:
            return int(moves), fen
    raise AssertionError("no longest win of " + table)


PLAIN, PLAIN_REPORT = generate("plain", KPK_DRAW)
COMPRESSED, _ = generate("compressed")


@t.case
def egtb_reports_the_tables():
    names = sorted(PLAIN)
    t.equal("files written", names,
            ["kpk.nbb", "kpk.nbw", "kqk.nbb", "kqk.nbw", "krk.nbb", "krk.nbw"])
    r = harness.run(t.binary, stdin="egtb\nquit\n", files=in_tb(PLAIN), timeout=60)
    t.equal("exit code", r.returncode, 0)
    t.contains("report", r.stdout,
               "EGTB access enabled\nusing tbpath=./TB\n3 piece tablebase files found\n")
    t.true("no decompression memory for plain files", "kb of RAM" not in r.stdout, r.stdout)

    r = harness.run(t.binary, stdin="egtb\nquit\n", files=in_tb(COMPRESSED), timeout=60)
    t.equal("exit code", r.returncode, 0)
    t.true("compressed files reported with their memory",
           re.search(r"\n3 piece tablebase files found\n\d+kb of RAM used for TB indices and "
                     r"decompression tables\n", r.stdout), r.stdout)
    # No table on the path: nothing found, and a later "egtb" looks again.
    r = harness.run(t.binary, stdin="egtb\ntbpath ./TB\negtb\nquit\n", files=None, timeout=60)
    t.equal("none found, twice", r.stdout.count("0 piece tablebase files found\n"), 2)


@t.case
def a_table_file_one_entry_too_long_ends_the_program():
    files = in_tb(PLAIN)
    files["TB/kqk.nbw"] = PLAIN["kqk.nbw"] + b"\0"
    r = harness.run(t.binary, stdin="egtb\nquit\n", files=files, timeout=60)
    t.equal("exit code", r.returncode, 1)
    t.true("message is the last line",
           r.stdout.endswith("*** ./TB/kqk.nbw corrupted 25629 25629 25630\n"), r.stdout[-300:])


def play(fen, moves, files):
    """The engine playing both sides from the position for up to `moves` replies."""
    lines = "ponder off\nsd 12\negtb\nsetboard %s\n" % fen + "go\n" * moves + "quit\n"
    r = harness.run(t.binary, stdin=lines, files=files, timeout=240)
    t.true("ended in time", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r, REPLY.findall(r.stdout)


@t.case
def kqk_and_krk_mated_in_the_tables_number_of_moves():
    for table, files in (("kqk", in_tb(PLAIN)), ("krk", in_tb(COMPRESSED))):
        moves, fen = longest(PLAIN_REPORT, table)
        t.equal(table + " longest win", moves, {"kqk": 10, "krk": 16}[table])
        r, replies = play(fen, 2 * moves + 2, files)
        white = [move for side, _, move in replies if side == "White"]
        t.equal(table + " white moves to mate", len(white), moves)
        t.true(table + " last move mates", white[-1].endswith("#"), str(white))
        t.equal(table + " black moves", len(replies) - len(white), moves - 1)
        t.contains(table + " result", r.stdout, "1-0 {White mates}\n")


@t.case
def kpk_draw_held():
    t.true("the position is a table draw", KPK_DRAW + ": draw" in PLAIN_REPORT, str(PLAIN_REPORT))
    r, replies = play(KPK_DRAW, 60, in_tb(PLAIN))
    t.true("no mate", "mates" not in r.stdout, r.stdout[-2000:])
    t.true("played on", len(replies) >= 10, str(replies))
    # The pawn may queen only where the tables still call it a draw: a queen that survives with
    # the black king unable to take it would be mate soon after, and none came.
    t.true("a draw at the end or the moves ran out",
           len(replies) == 60 or re.search(r"1/2-1/2", r.stdout), r.stdout[-2000:])


t.main()
