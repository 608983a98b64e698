"""The EPD Kit's glue commands at the console: help, the display and tag commands, the PGN
commands, and the EPD file commands (normalise, repair, purge, Bookup copy, enumerate, analyse,
score, locate cooks, load a record) with their refusals and faults."""
import os
import re
import shutil
import stat
import tempfile

import harness
from harness import prompt

t = harness.Tests()
FIXTURES = os.path.join(os.environ["TOLVIN_FIXTURES"], "epd")
SETTINGS = "ponder off\nsd 4\nmt 1\n"  # every search bounded, on one thread


def fixture(name):
    with open(os.path.join(FIXTURES, name)) as f:
        return f.read()


def fault(command):
    return "EG fault: a problem occurred during %s processing\n" % command


def masked(text):
    """Analysis output with its node counts and seconds (which vary) masked; each must be at
    least 1."""
    for kind in ("acn", "acs"):
        for value in re.findall(r"\b%s (\d+);" % kind, text or ""):
            t.true("%s of at least 1" % kind, int(value) >= 1, text)
    return re.sub(r"\b(acn|acs) \d+;", r"\1 ?;", text or "")


@t.case
def interactive_commands_answer_as_the_transcript_shows():
    r = harness.run(t.binary, stdin=fixture("transcript.in"), timeout=60)
    t.equal("stdout", r.stdout, fixture("transcript.out"))
    t.true("the kit's revision line comes first", r.raw_stdout.startswith(harness.KIT_LINE))
    t.equal("exit code", r.returncode, 0)
    # Glue output goes to standard output only, never into the log.
    log = r.text("log.001")
    t.true("no glue output in the log", "Available EPD glue" not in log and "EG fault" not in log,
           log)


@t.case
def the_engines_game_is_shown_and_saved_in_pgn():
    lines = ["ponder off", "sd 1", "e4", "epdstpv White Tester", "epddpgn", "epdspgn g.pgn",
             "epdapgn g.pgn", "epdapgn g.pgn", "epdspgn no/such/dir/g.pgn", "epdshow"]
    r = harness.run(t.binary, stdin="\n".join(lines) + "\n", timeout=60)
    reply = re.search(r"Black\(1\): (\S+) \n", r.stdout)
    t.true("the engine replied", reply, r.stdout[-800:])
    game = ('[Event ""]\n[Site ""]\n[Date ""]\n[Round ""]\n[White "Tester"]\n[Black ""]\n'
            '[Result ""]\n\n1. e4 %s *\n\n' % reply.group(1))
    t.contains("epddpgn", r.stdout, prompt(2) + game + prompt(2))
    t.equal("saved, then appended twice", r.text("g.pgn"), game * 3)
    t.contains("a file that cannot be opened", r.stdout, prompt(2) + fault("epdspgn"))
    t.true("epdshow prints the game position",
           re.search(re.escape(prompt(2)) + r"r\S+/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n" +
                     re.escape(prompt(2)) + "$", r.stdout), r.stdout[-400:])


@t.case
def file_commands_write_their_golden_files():
    lines = ["epdpfdn records.epd n.epd", "epdpfdr records.epd r.epd",
             "epdpfop bm records.epd p.epd", "epdpfop zz records.epd z.epd",
             "epdenum 2 records.epd e.epd", "epdpfga mates.epd a.epd", "epdbfix a.epd b.epd"]
    r = harness.run(t.binary, stdin=SETTINGS + "\n".join(lines) + "\n", timeout=120,
                    files={"records.epd": fixture("records.epd"),
                           "mates.epd": fixture("mates.epd")})
    t.equal("exit code", r.returncode, 0)
    t.equal("normalised", r.text("n.epd"), fixture("records.normalized.epd"))
    t.equal("repaired", r.text("r.epd"), fixture("records.repaired.epd"))
    t.equal("bm purged", r.text("p.epd"), fixture("records.purged.epd"))
    t.equal("an opcode no record has: the canonical form", r.text("z.epd"),
            fixture("records.normalized.epd"))
    t.equal("enumerated to depth 2", r.text("e.epd"), fixture("records.enum2.epd"))
    t.equal("analysed", masked(r.text("a.epd")), fixture("mates.analysis.epd"))
    t.equal("Bookup copy", r.text("b.epd"), fixture("mates.bookup.epd"))
    t.equal("files left", sorted(r.created),
            ["a.epd", "b.epd", "e.epd", "game.001", "log.001", "n.epd", "p.epd", "r.epd",
             "z.epd"])

    # The malformed record in the middle and the illegal position are skipped and counted.
    bad_text = "Record 4 skipped: not a valid EPD record\n"
    illegal = "Record 3 skipped: illegal position\n"
    t.contains("epdpfdn", r.stdout, prompt(1) + bad_text + "Records written: 4, skipped: 1\n")
    t.contains("epdpfdr", r.stdout,
               prompt(1) + illegal + bad_text + "Records written: 3, skipped: 2\n" + prompt(1))
    t.contains("epdenum", r.stdout, illegal + bad_text + "Records written: 3, skipped: 2\n"
               "Enumeration to depth 2 totals 2477\n")
    pfga = ["PFGA: EPD record: 1   ID: smothered white\n",
            "PFGA: EPD record: 2   ID: smothered black\n",
            "Record 3 skipped: not a valid EPD record\n",
            "PFGA: EPD record: 4   ID: stalemate\n", "PFGA: EPD record: 5   ID: scholar\n",
            "Record 6 skipped: illegal position\n", "PFGA: EPD record: 7   ID: back rank\n",
            "Records written: 5, skipped: 2\n"]
    at = 0
    for line in pfga:
        found = r.stdout.find(line, at)
        t.true("epdpfga prints %r in its place" % line, found >= at, r.stdout[-2000:])
        at = found + len(line)
    log = r.text("log.001")
    t.contains("the log holds the record lines", log,
               "PFGA: EPD record: 1   ID: smothered white\n")
    t.true("the log holds no skip lines", "skipped" not in log, log[-500:])


@t.case
def scoring_and_cook_reports():
    with_times = "".join(line + "\n" for line in fixture("scored.epd").splitlines()
                         if '"solved by pv"' in line or '"unsolved"' in line)
    r = harness.run(t.binary, timeout=60,
                    stdin="epdscor scored.epd\nepdscor timed.epd\nepdscor empty.epd\n"
                          "epdpflc cooks.epd\nepdscor none.epd\nepdpflc none.epd\n",
                    files={"scored.epd": fixture("scored.epd"), "timed.epd": with_times,
                           "empty.epd": "", "cooks.epd": fixture("cooks.epd")})
    # Worked out by hand from the fixture: five records count (two have no am/bm or no result
    # move, one is no EPD text); the last lacks acs, so no acs or frequency line is printed.
    scored = ("Record 7 skipped: not a valid EPD record\n"
              "Records skipped: 1\n"
              "total: 5\n"
              "total acd: 30   mean total acd: 6.00\n"
              "total acn: 10000   mean total acn: 2000.00\n"
              "solve: 3   solve percent: 60.00\n"
              "solve acd: 20   mean solve acd: 6.67\n"
              "solve acn: 8600   mean solve acn: 2866.67\n"
              "unsol: 2   unsol percent: 40.00\n"
              "unsol acd: 10   mean unsol acd: 5.00\n"
              "unsol acn: 1400   mean unsol acn: 700.00\n")
    timed = ("total: 2\n"
             "total acd: 16   mean total acd: 8.00\n"
             "total acn: 6000   mean total acn: 3000.00\n"
             "total acs: 5   mean total acs: 2.50\n"
             "total mean node frequency: 1200.00 Hz\n"
             "solve: 1   solve percent: 50.00\n"
             "solve acd: 10   mean solve acd: 10.00\n"
             "solve acn: 5000   mean solve acn: 5000.00\n"
             "solve acs: 2   mean solve acs: 2.00\n"
             "solve mean node frequency: 2500.00 Hz\n"
             "unsol: 1   unsol percent: 50.00\n"
             "unsol acd: 6   mean unsol acd: 6.00\n"
             "unsol acn: 1000   mean unsol acn: 1000.00\n"
             "unsol acs: 3   mean unsol acs: 3.00\n"
             "unsol mean node frequency: 333.33 Hz\n")
    cooks = ("PFLC: record 1:   cook: Rd8#   ID: cook\n"
             "PFLC: record 4:   cook: Rd8#\n")
    t.equal("stdout", r.stdout,
            harness.BANNER + prompt(1) + scored + prompt(1) + timed + prompt(1) + "total: 0\n" +
            prompt(1) + cooks + prompt(1) + fault("epdscor") + prompt(1) +
            "Can't open none.epd for reading\n" + fault("epdpflc") + prompt(1))


@t.case
def refusals_and_failures_keep_the_files_as_they_were():
    old = "4k3/8/8/8/8/8/8/4K3 w - - id \"old\";\n"
    lines = ["epdpfdn records.epd records.epd", "epdpfdn records.epd ./records.epd",
             "epdpfdn records.epd out.epd", "epdpfdr missing.epd out.epd",
             "epdbfix missing.epd out.epd", "epdbfix records.epd no/dir/out.epd",
             "epdpfga missing.epd out.epd", "epdenum -1 records.epd out.epd",
             "epdenum 41 records.epd out.epd", "epdenum two records.epd out.epd",
             "epdenum 0 one.epd zero.epd"]
    r = harness.run(t.binary, stdin=SETTINGS + "\n".join(lines) + "\n", timeout=60,
                    files={"records.epd": fixture("records.epd"), "out.epd": None,
                           "one.epd": old}, keep=True)
    out_is_directory = os.path.isdir(os.path.join(r.dir, "out.epd"))
    shutil.rmtree(r.dir, ignore_errors=True)
    same = "The output file %s is the input file\n"
    depth = "The depth must be a number from 0 to 40\n"
    bad_text = "Record 4 skipped: not a valid EPD record\n"
    want = (prompt(1) + same % "records.epd" + fault("epdpfdn") +
            prompt(1) + same % "./records.epd" + fault("epdpfdn") +
            prompt(1) + bad_text + "Writing out.epd failed after 4 records; the file is left as "
            "it was\n" + fault("epdpfdn") +
            prompt(1) + fault("epdpfdr") +
            prompt(1) + "Can't open missing.epd for reading\n" + fault("epdbfix") +
            prompt(1) + "Can't open no/dir/out.epd for writing\n" + fault("epdbfix") +
            prompt(1) + "Can't open missing.epd for reading\n" + fault("epdpfga") +
            prompt(1) + depth + fault("epdenum") + prompt(1) + depth + fault("epdenum") +
            prompt(1) + depth + fault("epdenum") +
            prompt(1) + "Enumeration to depth 0 totals 1\n" + prompt(1))
    t.true("stdout ends as expected", r.stdout.endswith(want), r.stdout[-1500:])
    t.equal("the input is untouched", r.text("records.epd"), fixture("records.epd"))
    t.equal("depth 0", r.text("zero.epd"), "4k3/8/8/8/8/8/8/4K3 w - - acd 0; acn 1; acs 0; "
            "id \"old\";\n")
    t.equal("files left", sorted(r.created), ["game.001", "log.001", "zero.epd"])
    t.true("the directory in the output's place stays", out_is_directory)


@t.case
def a_loaded_record_becomes_the_engines_position():
    # Line 3 holds an illegal position, line 4 no EPD text, line 5 nothing; there is no line 9.
    lines = ["epdlrec records.epd 6", "epdshow", "epddsml", "epdlrec records.epd 3",
             "epdlrec records.epd 4", "epdlrec records.epd 5", "epdlrec records.epd 9",
             "epdlrec records.epd 0", "epdlrec missing.epd 1", "epdshow", "exd6"]
    r = harness.run(t.binary, stdin=SETTINGS + "\n".join(lines) + "\n", timeout=60,
                    files={"records.epd": fixture("records.epd")})
    position = "4k3/8/8/3pP3/8/8/8/4K3 w - d6\n"
    want = (prompt(1) + prompt(1) + position + prompt(1) + "There are 7 moves available.\n"
            " Kd1 Kd2 Ke2 Kf1 Kf2 e6 exd6\n" +
            prompt(1) + "Record 3 skipped: illegal position\n" + fault("epdlrec") +
            prompt(1) + fault("epdlrec") + prompt(1) + fault("epdlrec") +
            prompt(1) + fault("epdlrec") + prompt(1) + fault("epdlrec") + prompt(1) +
            fault("epdlrec") + prompt(1) + position + prompt(1))
    t.true("stdout", want in r.stdout, r.stdout[-1200:])
    # The engine plays on from the loaded position.
    t.true("the engine replied", re.search(r"\n\x07?Black\(1\): K\S+ \n", r.stdout),
           r.stdout[-800:])
    t.true("the game goes on", r.stdout.endswith(prompt(2)), r.stdout[-300:])


@t.case
def help_pauses_at_a_terminal_and_keeps_typed_ahead_lines():
    s = harness.Session(t.binary, timeout=60)
    s.expect(prompt(1))
    s.send("epdhelp")
    s.expect("epdenum: Enumerate to <depth> from <file1> to <file2>\n\n"
             "Press <return> for more command help\n")
    # The line typed at the pause answers it and runs as nothing else.
    s.send("zz")
    s.expect("\nAvailable EPD glue command list\n")
    s.expect("Press <return> for more command help\n")
    s.send("")
    s.expect("epdtest: EPD glue developer testing\n" + prompt(1))
    # Lines typed ahead of the help are not taken by its pauses.
    s.send("epdhelp\nepdshow")
    out = s.expect("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n")
    t.true("both pages before the position", "epdtest: EPD glue developer testing\n" + prompt(1)
           in out, out[-300:])
    r = s.close()
    t.true("the answer to a pause ran as nothing", "zz" not in r.stdout, r.stdout[-500:])
    t.equal("exit code", r.returncode, 0)


@t.case
def glue_commands_are_refused_while_the_engine_thinks():
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 600\nsd 40\ne4\nepdshow")
    s.expect("Black(1): epdshow\n")
    s.expect("command not legal now.\n")
    s.send("?")
    out = s.expect("\x07Black(1): ")
    r = s.close()
    t.true("epdshow did not run", "KQkq" not in r.stdout, r.stdout[-500:])
    t.equal("exit code", r.returncode, 0)


@t.case
def a_quit_during_the_analysis_leaves_the_old_output_and_nothing_beside_it():
    # Under an interface the search reads input: a quit sent during epdpfga's search ends the
    # program from inside that search.
    start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - id \"start\";\n"
    p = harness.Pipe(t.binary, files={"in.epd": start * 2, "out.epd": "old\n"}, timeout=60)
    for line in ["xboard", "ponder off", "mt 1", "st 30", "epdpfga in.epd out.epd"]:
        p.send(line)
    p.expect("PFGA: EPD record: 1   ID: start\n")
    p.send("quit")
    r = p.close()
    t.equal("exit code", r.returncode, 0)
    t.contains("the records written so far are reported", r.stdout,
               "Writing out.epd stopped after 0 records; the file is left as it was\n")
    t.equal("the old output", r.text("out.epd"), "old\n")
    t.equal("files left", sorted(r.created), ["game.001", "log.001"])


@t.case
def an_output_that_is_a_fifo_is_written_into_and_stays_a_fifo():
    directory = tempfile.mkdtemp(prefix="tolvin-fifo-")
    try:
        fifo = os.path.join(directory, "out.epd")
        os.mkfifo(fifo, 0o600)
        # A reader that never waits: the program's open finds it, and what it wrote stays in the
        # pipe until read here.
        reader = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        try:
            r = harness.run(t.binary, stdin="epdpfdn records.epd %s\n" % fifo, timeout=60,
                            files={"records.epd": fixture("records.epd")})
            written = b""
            while True:
                try:
                    chunk = os.read(reader, 65536)
                except BlockingIOError:
                    break
                if not chunk:
                    break
                written += chunk
        finally:
            os.close(reader)
        t.equal("exit code", r.returncode, 0)
        t.true("still a FIFO", stat.S_ISFIFO(os.lstat(fifo).st_mode))
        t.equal("nothing beside it", sorted(os.listdir(directory)), ["out.epd"])
        t.equal("the records went through it", written.decode(),
                fixture("records.normalized.epd"))
    finally:
        shutil.rmtree(directory, ignore_errors=True)


t.main()
