"""The referee link (epdcomm): a scripted link over regular files, failures of the link, and a
link over FIFOs with a fake referee that plays to the end or is killed mid-game."""
import ctypes
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile

import harness
from harness import prompt

t = harness.Tests()
HERE = os.path.dirname(os.path.abspath(__file__))
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"
SETTINGS = ["ponder off", "sd 2", "mt 1"]  # every search bounded, on one thread
BEGIN = "Duplex slave mode begin\n"
END = "Duplex slave mode end\n"
FAULT = "EG fault: a problem occurred during epdcomm processing\n"
SIGN_ON = START + " refreq sign_on;\n"


def script(*operations):
    """Referee records, each on the initial position (the program reads only the operations)."""
    return "".join("%s %s\n" % (START, o) for o in operations)


def names(pid):
    """The archive and history file names of a program's process id, as a signed 16-bit
    number."""
    number = ctypes.c_short(pid).value
    return "c%05d.pgn" % number, "h%05d.pml" % number


def link_run(referee_script, after=()):
    """The program run over a regular input file holding the referee's records; returns the
    result (directory kept), the archive and the history file names."""
    p = harness.Pipe(t.binary, files={"link.pc1": referee_script}, timeout=120, keep=True)
    for line in SETTINGS + ["epdcomm link"] + list(after):
        p.send(line)
    archive, history = names(p.pid)
    r = p.close()
    return r, archive, history


def mode(r, name):
    return stat.S_IMODE(os.stat(os.path.join(r.dir, name)).st_mode)


def done(r):
    shutil.rmtree(r.dir, ignore_errors=True)


def replies(text):
    return re.findall(r"refreq reply; sm (\S+);", text)


@t.case
def a_scripted_link_over_regular_files():
    r, archive, history = link_run(script(
        "refcom reset;", "refcom execute; sm e4;", "refcom respond;",
        "refcom execute; sm Nf3;", "refcom respond;",
        'ptp Event "Test Match" White "Opponent" Black "Tolvin" Result "0-1"; refcom inform;',
        "refcom conclude;",
        # A second game: the opponent mates in two, and the program has no move to answer with.
        "refcom reset;", "refcom execute; sm f3;", "refcom execute; sm e5;",
        "refcom execute; sm g4;", "refcom execute; sm Qh4#;", "refcom respond;",
        "refcom conclude;", "refcom disconnect;"), after=["epdshow"])
    try:
        t.equal("exit code", r.returncode, 0)
        t.contains("the link begins", r.stdout, prompt(1) + BEGIN)
        t.true("no fault", FAULT not in r.stdout, r.stdout[-800:])
        out = r.text("link.pc0")
        moves = replies(out)
        t.equal("two moves", len(moves), 2)
        t.equal("the output file", out,
                SIGN_ON +
                "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 refreq reply; sm %s;\n"
                % moves[0] +
                "%s refreq reply; sm %s;\n" % (out.splitlines()[2].split(" refreq")[0], moves[1]) +
                "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - refreq reply;\n")
        t.true("the second reply's position: after 2. Nf3 with Black to move",
               re.match(r"\S+/5N2/PPPP1PPP/RNBQKB1R b KQkq - refreq", out.splitlines()[2]),
               out)
        tags = '[Event "%s"]\n[Site ""]\n[Date ""]\n[Round ""]\n[White "%s"]\n[Black "%s"]\n' \
               '[Result "%s"]\n\n'
        t.equal("the archive", r.text(archive),
                tags % ("Test Match", "Opponent", "Tolvin", "0-1") +
                "1. e4 %s 2. Nf3 %s 0-1\n\n" % tuple(moves) +
                tags % ("", "", "", "") + "1. f3 e5 2. g4 Qh4# *\n\n")
        t.true("the history file is gone", not r.exists(history), r.created)
        t.equal("archive mode", mode(r, archive), 0o600)
        t.equal("output mode", mode(r, "link.pc0"), 0o600)
        # Afterwards the engine stands at the last game's position, and the program goes on.
        t.contains("epdshow", r.stdout,
                   END + prompt(3) + "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq -\n")
        t.equal("the program's own game file is back, untouched", r.text("game.001"), "")
    finally:
        done(r)


@t.case
def a_first_respond_is_answered_with_the_first_move_and_recorded():
    # The input ends without disconnect: the link fails and its history file stays.
    r, archive, history = link_run(script("refcom reset;", "refcom respond;"))
    try:
        move = replies(r.text("link.pc0"))
        t.equal("one reply", len(move), 1)
        t.equal("the output", r.text("link.pc0"),
                SIGN_ON + "%s refreq reply; sm %s;\n" % (START, move[0]))
        t.equal("the history slot", r.text(history), "%9s\n" % move[0])
        t.equal("history mode", mode(r, history), 0o600)
        t.contains("failure at the end of input", r.stdout, BEGIN)
        t.contains("failure at the end of input", r.stdout, END + FAULT + prompt(1, "Black"))
        t.true("no archive", not r.exists(archive), r.created)
    finally:
        done(r)


@t.case
def faults_end_the_link_and_leave_both_boards_alike():
    cases = [
        # (records, message, epdshow afterwards)
        (("refcom execute; sm e4;",), "EPDCommHandler: execute before reset\n", START),
        (("refcom respond;",), "EPDCommHandler: respond before reset\n", START),
        (("refcom reset;", "refcom execute; sm Ke5;"), "EPDCommHandler: illegal move: Ke5\n",
         START),
        (("refcom reset;", "refcom execute;"), "EPDCommHandler: execute without a move\n", START),
        (("refcom reset;", "refcom execute; sm e4;", "refcom fault;"),
         "EPDCommHandler: refcom fault\n",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"),
        (("refcom reset;", "refcom dance;"), "", START),
        (("refcom reset;", "refcom conclude;", "refcom inform;"),
         "EPDCommHandler: inform before reset\n", START),
    ]
    for records, message, position in cases:
        r, archive, history = link_run(script(*records), after=["epdshow", "e4"])
        try:
            t.contains("%r: the fault" % (records,), r.stdout, BEGIN)
            t.contains("%r: the fault" % (records,), r.stdout, message + END + FAULT)
            side = "Black" if " b " in position else "White"
            t.contains("%r: epdshow" % (records,), r.stdout,
                       FAULT + prompt(1, side) + position + "\n")
            t.equal("%r: the sign-on only" % (records,), r.text("link.pc0"), SIGN_ON)
            if side == "White":
                t.true("%r: the engine plays on" % (records,),
                       re.search(r"\n\x07?Black\(1\): \S+ \n", r.stdout), r.stdout[-600:])
        finally:
            done(r)


def fifo_run(hang):
    """The program and the fake referee over a FIFO pair made here."""
    directory = tempfile.mkdtemp(prefix="tolvin-fifo-")
    base = os.path.join(directory, "duplex")
    os.mkfifo(base + ".pc0", 0o600)
    os.mkfifo(base + ".pc1", 0o600)
    referee = subprocess.Popen([sys.executable, os.path.join(HERE, "fake_referee.py"), base] +
                               (["hang"] if hang else []), stdout=subprocess.PIPE, text=True)
    p = harness.Pipe(t.binary, timeout=60, keep=True)
    for line in SETTINGS + ["epdcomm " + base]:
        p.send(line)
    return directory, referee, p


@t.case
def a_link_over_fifos_to_the_end():
    directory, referee, p = fifo_run(hang=False)
    try:
        p.expect(BEGIN)
        p.expect(END, timeout=30)
        archive, history = names(p.pid)
        p.send("epdshow")
        p.expect("KQkq -\n", timeout=10)
        lines = referee.communicate(timeout=30)[0].splitlines()
        t.equal("the referee's end", referee.returncode, 0)
        t.equal("the sign-on", lines[0], "got " + SIGN_ON.rstrip("\n"))
        moves = [re.search(r"sm (\S+);", line).group(1) for line in lines[1:3]]
        t.equal("the referee saw two replies and finished", lines[3:], ["done"])
        r = p.close()
        t.true("no fault", FAULT not in r.stdout, r.stdout[-600:])
        t.equal("exit code", r.returncode, 0)
        with open(os.path.join(r.dir, archive)) as f:
            pgn = f.read()
        t.contains("the archive", pgn, '[Event "Pipe Match"]\n')
        t.contains("the archive", pgn, "\n\n1. %s Nc6 2. %s Nf6 1/2-1/2\n\n" % tuple(moves))
        t.true("the history file is gone", not os.path.exists(os.path.join(r.dir, history)))
        done(r)
    finally:
        if referee.poll() is None:
            referee.kill()
        shutil.rmtree(directory, ignore_errors=True)


@t.case
def a_killed_referee_ends_the_link_and_the_program_goes_on():
    directory, referee, p = fifo_run(hang=True)
    try:
        p.expect(BEGIN)
        t.equal("sign-on", referee.stdout.readline(), "got " + SIGN_ON)
        t.true("a reply", referee.stdout.readline().startswith("got " + START + " refreq reply;"))
        t.equal("the referee waits", referee.stdout.readline(), "hanging\n")
        referee.send_signal(signal.SIGKILL)
        referee.wait(timeout=10)
        # The writer's end closed: the link ends at once, with failure.
        p.expect(END + FAULT, timeout=10)
        p.send("epdshow")
        t.equal("the position of the link's game",
                p.expect(" -\n", timeout=10).startswith(prompt(2)), True)
        p.send("new")
        p.send("e4")
        p.expect("Black(1): ", timeout=30)
        r = p.close()
        t.equal("exit code", r.returncode, 0)
        archive, history = names(p.pid)
        t.true("no archive of the unfinished game", not r.exists(archive), r.created)
        t.contains("the unfinished game's history stays", r.text(history), "      Nc6\n")
        done(r)
    finally:
        if referee.poll() is None:
            referee.kill()
        shutil.rmtree(directory, ignore_errors=True)


t.main()
