"""Lines typed on a terminal while the engine thinks or ponders: the predicted move, another
move, the status request, move now, a refused command, and the end of input while pondering."""
import os
import re
import shutil
import time

import harness
from harness import prompt

t = harness.Tests()

PONDERING = re.compile(r"(White|Black)\((\d+)\): (\S+) \[pondering\]\n")


def start():
    """A session at the first prompt with one second a move; the ponder searches are bounded by
    depth alone and last until a line comes."""
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 1")
    s.expect(prompt(1))
    s.send("sd 40")
    s.expect(prompt(1))
    return s


def pondered(s):
    """Waits for the engine to ponder; returns the move it expects."""
    s.expect("[pondering]\n")
    found = PONDERING.findall(s.output.decode("utf-8", "replace"))
    t.true("ponder line", found)
    return found[-1][2]


def other_move(expected):
    return "a3" if expected != "a3" else "h3"


def closed(s):
    r = s.close()
    t.true("ended in time", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


@t.case
def refused_command_while_thinking():
    # Both lines come at once: the second is read by the search for Black's reply, which has
    # time enough to look at its input (the first search does so only after many nodes).
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 600\nsd 40\ne4\nhash")
    s.expect("Black(1): hash\n")  # echoed for the side to move, the engine
    s.expect("command not legal now.\n")
    s.send("?")
    s.expect("\x07Black(1): ")
    closed(s)


def thinking(lines):
    """A session whose first search (for Black, after e4) lasts until "?" is typed."""
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 600\nsd 40\ne4\n" + lines)
    return s


@t.case
def history_while_thinking_as_black():
    s = thinking("history")
    t.contains("listing", s.expect("  ...\n"), "    white       black\n  1  e4          ...\n")
    s.send("?")
    s.expect("\x07Black(1): ")
    closed(s)


@t.case
def history_while_pondering_on_blacks_move():
    # The engine plays White and ponders on Black's first move; the lines typed then, also once
    # the predicted move has come and the same search goes on, belong to Black's move 1.
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 600\nsd 40\ngo\n?")
    first = s.expect("[pondering]\n")
    white = re.search(r"\x07White\(1\): (\S+) ", first).group(1)
    expected = re.search(r"Black\(1\): (\S+) \[pondering\]\n$", first).group(1)
    listed = "    white       black\n  1  %-10s  ...\n" % white
    s.send("history")
    listing = s.expect("  ...\n")
    t.contains("echo", listing, "Black(1): history\n")
    t.contains("listing", listing, listed)
    s.send(expected)
    t.contains("echo", s.expect("predicted move made.\n"), "Black(1): %s\n" % expected)
    s.send("history")
    listing = s.expect("  ...\n")
    t.contains("echo after the predicted move", listing, "Black(1): history\n")
    t.contains("listing after the predicted move", listing, listed)
    s.send("?")
    t.contains("echo", s.expect("\x07White(2): "), "Black(1): ?\n")
    r = closed(s)
    t.equal("log", r.text("log.001").count("Black(1): history\n"), 2)


@t.case
def force_while_thinking_runs_after_the_search_stops():
    # The search for Black's reply to e4 stops; the engine does not play its move, the line
    # puts d4 in place of e4, and the engine then answers d4.
    s = thinking("force d4")
    s.expect("Black(1): force d4\n")
    s.expect("NOTICE: 60 moves to next time control\n")
    s.send("?")
    s.expect("\x07Black(1): ")
    r = closed(s)
    record = r.text("game.001").split("\n")
    t.equal("record", record[0].strip(), "d4")
    t.true("reply recorded", record[1].strip() != "", r.text("game.001"))
    t.equal("one reply", r.stdout.count("\x07Black(1): "), 1)


@t.case
def new_while_thinking_starts_a_new_game_without_a_reply():
    s = thinking("new")
    s.expect("Black(1): new\n")
    s.expect(prompt(1))
    r = closed(s)
    t.equal("the old game", r.text("game.001"), "       e4\n")
    t.equal("the new pair", (r.exists("log.002"), r.exists("game.002")), (True, True))
    t.true("no reply", "\x07Black(1): " not in r.stdout, r.stdout[-500:])


@t.case
def move_now_while_thinking():
    # Ten minutes a move: only "?" makes the engine move within the session's time.
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 600\nsd 40\ne4\n?")
    s.expect("Black(1): ?\n")
    s.expect("\x07Black(1): ")
    s.expect("              time used:")
    closed(s)


STATUS_TIME = re.compile(r"time: *(\d+)\.(\d\d) nodes:\d+\n1:$")


def status_centiseconds(s):
    """Asks for the status of the running search; returns its time in centiseconds."""
    s.send(".")
    status = s.expect("\n1:")
    found = STATUS_TIME.search(status)
    t.true("status line", found, status)
    return int(found.group(1)) * 100 + int(found.group(2))


@t.case
def a_search_stopped_and_run_again_charges_both_parts():
    # "mt" stops the search for Black's reply, runs, and the engine searches again; the clock
    # is charged from the start of the first search to the end of the second.
    s = harness.Session(t.binary, timeout=120)
    s.expect(prompt(1))
    s.send("st 600\nsd 40\nponder off\ne4")
    time.sleep(1.0)
    first = status_centiseconds(s)
    s.send("mt 1")
    s.expect("max threads set to 1.\n")
    second = status_centiseconds(s)
    s.send("?")
    s.expect("\x07Black(1): ")
    used = re.search(r"time used: *(\d+)\.(\d\d)\n", s.expect("White(2): "))
    t.true("time used", used)
    charged = int(used.group(1)) * 100 + int(used.group(2))
    t.true("both parts charged", charged >= first + second, (first, second, charged))
    # The 30 minutes of the first control less the time used, in whole seconds.
    s.send("clock")
    left = (180000 - charged) // 100
    s.expect("time remaining (black): ")
    t.equal("black's clock", s.line(), "  0:%02d:%02d  (59 more moves)" % (left // 60, left % 60))
    closed(s)


@t.case
def predicted_move_becomes_the_search():
    s = start()
    s.send("e4")
    expected = pondered(s)
    s.send(expected)
    t.contains("echo", s.expect("predicted move made.\n"), "White(2): %s\n" % expected)
    # The search goes on as the engine's own and ends with its reply.
    s.expect("\x07Black(2): ")
    s.expect("              time used:")
    pondered(s)
    r = closed(s)
    game = r.text("game.001")
    t.equal("record", game.split("\n")[2].strip(), expected)


@t.case
def another_move_stops_pondering_and_is_played():
    s = start()
    s.send("e4")
    expected = pondered(s)
    move = other_move(expected)
    s.send(move)
    s.expect("White(2): %s\n" % move)
    s.expect("              time used:")
    s.expect("\x07Black(2): ")
    r = closed(s)
    t.equal("record", r.text("game.001").split("\n")[2].strip(), move)


@t.case
def status_move_now_and_commands_while_pondering():
    s = start()
    s.send("e4")
    pondered(s)
    s.send(".")
    status = s.expect("\n1:")
    t.true("time and nodes", re.search(r"time: *\d+\.\d\d nodes:\d+\n1:$", status), status)
    # "?" has no effect while pondering: the search still answers the next status request.
    s.send("?")
    s.expect("White(2): ?\n")
    s.send(".")
    s.expect("nodes:")
    # display runs at once and shows the game position, not the one searched.
    s.send("display")
    board = s.expect("a   b   c   d   e   f   g   h\n")
    t.contains("board", board, "    4  |   | . |   | . |-P-| . |   | . |\n")
    # An empty line is answered at once.
    s.send("")
    s.expect("ok.\n")
    closed(s)


@t.case
def move_number_typed_while_pondering_stays():
    # The engine plays Black (pondering on White's move 2) or White (pondering on Black's move 1,
    # which the ponder search counts ahead); the number typed is the one the game goes on with.
    for first, moves, reply in (("e4", ("a3", "h3"), "\x07Black(10): "),
                                ("go\n?", ("a6", "h6"), "\x07White(11): ")):
        s = start()
        s.send(first)
        expected = pondered(s)
        s.send("mn 10")
        s.expect("move number set to 10\n")
        s.send(moves[0] if expected != moves[0] else moves[1])
        s.expect(reply)
        s.expect("              time used:")
        closed(s)


@t.case
def end_of_input_while_pondering_ends_the_program():
    s = start()
    s.send("e4")
    pondered(s)
    r = closed(s)
    t.contains("reply before", r.stdout, "\x07Black(1): ")



@t.case
def terminal_hanging_up_while_pondering_ends_the_program():
    # The other end of the terminal goes away without an end-of-file character: the terminal
    # query then fails, but the pondering search must still see the end of its input.
    s = start()
    s.send("e4")
    pondered(s)
    os.close(s.master)
    deadline = time.monotonic() + 20
    while s.process.poll() is None and time.monotonic() < deadline:
        time.sleep(0.05)
    ended = s.process.poll() is not None
    if not ended:
        s.process.kill()
    s.process.wait()
    shutil.rmtree(s.directory, ignore_errors=True)
    t.true("ended in time", ended)


t.main()
