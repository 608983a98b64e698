"""A fixed time per move under a graphical interface ("st"): the interface allows exactly the
time it gave, from sending the line that starts the engine's turn to receiving its move, so
every move must arrive within it. The engine's own measure of its searches (the statistics and
"time used" in the log) stays below the limit as a rule: a search that stopped only at the
limit would be at or above it every time. Each single time, the engine's and the one the test
measures, gets a margin for a loaded machine, where a process may wait for the processor."""
import re
import statistics
import time

import harness

t = harness.Tests()

SAN = r"(?:[KQRBN][a-h]?[1-8]?x?[a-h][1-8]|[a-h](?:x[a-h])?[1-8](?:=[QRBN])?|O-O(?:-O)?)[+#]?"
MOVE = re.compile("move (%s)" % SAN)
HINT = re.compile("Hint: (%s)" % SAN)
THINKING = re.compile(r"\t([ \d]\d)  ( *-?\d+) ( *\d+) ( *\d+) (.*)")
LOAD_MARGIN = 0.5  # seconds the test allows beyond the limit for a machine busy with other work


class Gui:
    def __init__(self, *settings):
        self.p = harness.Pipe(t.binary, args=["xboard"], timeout=120)
        self.p.expect("tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (1 cpu)\n")
        for line in ("protover 2",) + settings + ("post", "new", "ping 1"):
            self.p.send(line)
        while self.p.line() != "pong 1":
            pass
        self.thinking = []  # the time field of every thinking line, in centiseconds

    def turn(self, line, limit):
        """Sends the line that starts the engine's turn; returns the engine's move, checking
        that it came within the limit (seconds) as the test measures it."""
        sent = time.monotonic()
        self.p.send(line)
        while True:
            answer = self.p.line()
            found = THINKING.fullmatch(answer)
            if found:
                self.thinking.append((int(found.group(3)), limit))
                continue
            move = MOVE.fullmatch(answer)
            if move:
                took = time.monotonic() - sent
                t.true("move within %s s (+%s s for load)" % (limit, LOAD_MARGIN),
                       took < limit + LOAD_MARGIN, "%s after %.3f s" % (answer, took))
                return move.group(1)
            t.true("only thinking lines before the move", HINT.fullmatch(answer), repr(answer))

    def hint(self):
        """The move the engine ponders on, from the line it prints as it starts."""
        while True:
            answer = self.p.line()
            found = HINT.fullmatch(answer)
            if found:
                return found.group(1)
            t.true("thinking lines while pondering", THINKING.fullmatch(answer), repr(answer))

    def close(self):
        self.p.send("quit")
        r = self.p.close()
        t.true("ended in time", not r.timed_out)
        t.equal("exit code", r.returncode, 0)
        for centiseconds, limit in self.thinking:
            t.true("thinking line within the limit", centiseconds < (limit + LOAD_MARGIN) * 100,
                   "%d cs of %s s" % (centiseconds, limit))
        return r


def within(name, times, limit):
    """Every time within the limit and the margin for load, and their median below the limit."""
    t.true("%s within %s s (+%s s for load)" % (name, limit, LOAD_MARGIN),
           times and all(x < limit + LOAD_MARGIN for x in times), repr(times))
    t.true("%s below %s s as a rule" % (name, limit), times and statistics.median(times) < limit,
           repr(times))


def engine_times(log, name):
    """The values (seconds) of the log's "time used: x" or statistics "time=x" lines."""
    pattern = r"time used: +([\d.]+)\n" if name == "time used" else r"  time=([\d.]+)  "
    return [float(x) for x in re.findall(pattern, log)]


@t.case
def every_move_within_a_fixed_time():
    g = Gui("easy")
    g.p.send("st 1")
    moves = [g.turn("e4", 1)]
    # "go" makes the engine play the side to move: it plays both sides from here on.
    moves += [g.turn("go", 1) for _ in range(5)]
    g.p.send("st 2")
    moves += [g.turn("go", 2) for _ in range(2)]
    r = g.close()
    log = r.text("log.001")
    # The engine's own measure: under one second for the first six moves, under two after.
    searches = engine_times(log, "time=")
    t.equal("one search per move", len(searches), len(moves))
    within("searches", searches[:6], 1)
    within("searches", searches[6:], 2)
    # Every move's time used as charged to the clock (the opponent's "e4" first).
    used = engine_times(log, "time used")
    t.equal("time used lines", len(used), len(moves) + 1)
    within("time used", used[1:7], 1)
    within("time used", used[7:], 2)
    # The limit is still the fixed time itself.
    t.contains("time limit shown", log, "time limit 1.00 (+0.00) (1.00)\n")
    t.contains("time limit shown", log, "time limit 2.00 (+0.00) (2.00)\n")


@t.case
def a_predicted_move_answered_within_a_fixed_time():
    # Pondering on: the interface plays the move the engine ponders on, so the search that began
    # on the opponent's time goes on, and the time counts from the move.
    g = Gui("hard")
    g.p.send("st 1")
    move = "e4"
    for _ in range(4):
        g.turn(move, 1)
        move = g.hint()
    r = g.close()
    used = engine_times(r.text("log.001"), "time used")
    # The interface's moves and the engine's take turns: the engine's come second.
    t.equal("time used lines", len(used), 8)
    within("time used", used[1::2], 1)


t.main()
