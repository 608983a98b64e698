"""A scripted graphical interface: Tolvin started as "tolvin xboard" on pipes and spoken to as
xboard speaks to it (protover, accepted, new, level, post, time/otim, moves in SAN, ping, force,
undo/remove, setboard, draw, result, analyze, quit). Every line it answers is checked: the
protocol lines exactly, the thinking lines by their form, the engine's moves by the form of SAN
(and where the position has one right answer, by that answer). Analyze mode is also driven at
the console."""
import os
import re
import signal
import time

import harness

t = harness.Tests()

SAN = r"(?:[KQRBN][a-h]?[1-8]?x?[a-h][1-8]|[a-h](?:x[a-h])?[1-8](?:=[QRBN])?|O-O(?:-O)?)[+#]?"
MOVE = re.compile("move (%s)" % SAN)
# "\t%2d  %5d %7d %6d %s": depth, score (White's view), centiseconds, nodes, the line.
THINKING = re.compile(r"\t([ \d]\d)  ( *-?\d+) ( *\d+) ( *\d+) (.*)")
STAT01 = re.compile(r"stat01: \d+ \d+ \d+ \d+ \d+")
HINT = re.compile("Hint: (%s)" % SAN)

GREETING = ["feature done=0", "", "tellicsnoalias set 1 Tolvin v23.0 KV (1 cpu)",
            "tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (1 cpu)"]
FEATURES = ["feature ping=1 setboard=1 san=1 time=1 draw=1",
            "feature sigint=0 sigterm=0 reuse=1 analyze=1",
            'feature myname="Tolvin-23.0 KV" name=1',
            "feature playother=1 colors=0",
            'feature variants="normal,nocastle"',
            "feature done=1"]
ACCEPTED = ["accepted " + f for f in ("ping", "setboard", "san", "time", "draw", "sigint",
                                      "sigterm", "reuse", "analyze", "myname", "name",
                                      "playother", "colors", "variants", "done")]
NEW_GAME = "tellicsnoalias set 1 Tolvin v23.0 KV (1 cpu)"
DEPTH = 3  # every search is bounded by this depth, or by a fixed time and a "?"


class Gui:
    """The interface's side of the dialogue."""

    def __init__(self, args=("xboard",), files=None):
        self.p = harness.Pipe(t.binary, args=list(args), files=files, timeout=120)
        self.ping = 0
        self.thinking = []

    def read(self):
        """The next line that is not a thinking line; thinking lines are checked and kept."""
        while True:
            line = self.p.line()
            found = THINKING.fullmatch(line)
            if not found:
                return line
            depth = int(found.group(1))
            t.true("thinking depth", 1 <= depth <= 60, repr(line))
            t.true("thinking line has moves", found.group(5).strip(), repr(line))
            self.thinking.append(line)

    def wait_thinking(self, what, wanted):
        """Reads until a thinking line is one wanted (one seen already counts)."""
        while not any(wanted(line) for line in self.thinking):
            line = self.read()
            t.true("only thinking lines while waiting for %s" % what, False, repr(line))

    def lines(self, count):
        return [self.read() for _ in range(count)]

    def talk(self, *lines):
        """Sends the lines and a ping; returns what came before its pong (the pong checked)."""
        self.ping += 1
        for line in lines:
            self.p.send(line)
        self.p.send("ping %d" % self.ping)
        answer = []
        while True:
            line = self.read()
            if line == "pong %d" % self.ping:
                return answer
            answer.append(line)

    def close(self):
        r = self.p.close()
        t.true("ended in time", not r.timed_out)
        t.equal("exit code", r.returncode, 0)
        t.equal("stderr", r.stderr, "")
        return r


def check(what, got, want):
    """want: texts compared exactly and patterns that must match the whole line. Returns the
    first group of each pattern matched."""
    t.equal("%s: line count of %r" % (what, got), len(got), len(want))
    groups = []
    for line, w in zip(got, want):
        if isinstance(w, str):
            t.equal(what, line, w)
        else:
            found = w.fullmatch(line)
            t.true(what, found, "%r does not match %r" % (line, w.pattern))
            groups.append(found.group(1) if found.groups() else line)
    return groups


def without_hints(lines):
    """The lines without the "Hint:" line that pondering prints as it starts: with pondering on,
    the engine may start to ponder before the next line reaches it, or not."""
    return [line for line in lines if not HINT.fullmatch(line)]


def threads_of(pid):
    """The thread count once ended threads have left: a joined thread can still be listed for
    a moment while the system finishes it."""
    deadline = time.monotonic() + 5
    while True:
        count = len(os.listdir("/proc/%d/task" % pid))
        if count == 1 or time.monotonic() > deadline:
            return count
        time.sleep(0.01)


def start(files=None):
    """A session through the feature negotiation and the settings xboard sends at a new game."""
    g = Gui(files=files)
    t.equal("greeting", g.p.expect(GREETING[-1] + "\n"), "".join(l + "\n" for l in GREETING))
    g.p.send("xboard")
    g.p.send("protover 2")
    check("features", g.lines(len(FEATURES)), FEATURES)
    check("settings", g.talk(*ACCEPTED, "new", "random", "level 40 5 0", "post", "easy",
                             "sd %d" % DEPTH, "noise 0", "computer", "name Zorbel",
                             "rating 2400 2600"),
          [NEW_GAME, "tellicsnoalias kibitz Hello from Tolvin v23.0 KV! (1 cpu)"])
    return g


@t.case
def a_game_as_xboard_plays_it():
    g = start()
    # The engine plays Black; the ping after the move is answered after the engine's reply.
    first = check("reply to e4", g.talk("time 30000", "otim 30000", "e4"), [MOVE])[0]
    t.true("thinking lines of the search", g.thinking)
    # A ping while the engine thinks, then "?" (move now): its pong follows the move. The draw
    # offered meanwhile is declined in silence (an even game before move 40).
    g.p.send("draw")
    g.p.send("sd 40")
    g.p.send("st 600")
    g.p.send("Nf3")
    g.p.send("ping 100")
    g.p.send("?")
    t.equal("move first", MOVE.fullmatch(g.read()) is not None, True)
    t.equal("pong after the move", g.read(), "pong 100")
    # remove takes back both moves; the engine answers the other second move.
    # Replayed moves count towards the time control of 40 moves.
    check("remove", g.talk("st 0", "sd %d" % DEPTH, "remove"),
          ["NOTICE: 39 moves to next time control"])
    check("reply to Nc3", g.talk("Nc3"), [MOVE])
    # force, undo (the engine's move), go: the engine plays Black's second move again.
    check("undo in force mode", g.talk("force", "undo"),
          ["NOTICE: 38 moves to next time control"])
    check("go", g.talk("go"), [MOVE])
    check("bk and result", g.talk("bk", "result 1/2-1/2 {Draw agreed}"), ["\t", ""])
    t.true("one thread", threads_of(g.p.pid) == 1, "threads: %d" % threads_of(g.p.pid))
    g.p.send("quit")
    r = g.close()
    log = r.text("log.001")
    t.contains("engine's move in the log", log, "Black(1): %s\n" % first)


@t.case
def a_game_on_two_threads():
    g = start()
    check("threads", g.talk("mt 2"), [])
    check("reply to e4", g.talk("time 30000", "otim 30000", "e4"), [MOVE])
    # Without pondering the helper ends after each search.
    t.true("helper ended", threads_of(g.p.pid) == 1, "threads: %d" % threads_of(g.p.pid))
    check("reply to Nf3", g.talk("Nf3"), [MOVE])
    # Pondering keeps the helper between searches; quit ends it with the program.
    check("reply to Nc3", without_hints(g.talk("hard", "Nc3")), [MOVE])
    g.p.send("quit")
    g.close()


@t.case
def set_up_positions_mate_and_draw_offers():
    g = start()
    # Scholar's mate: the one mating move, then the result line.
    mate = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4"
    check("mate", g.talk("new", "force", "setboard " + mate, "go"),
          [NEW_GAME, "move Qxf7#", "1-0 {White mates}"])
    check("result", g.talk("result 1-0 {White mates}"), [])
    # A queen down before move 40, the engine takes the draw offered.
    lost = "4k3/8/8/8/8/8/8/3QK3 b - - 0 1"
    check("draw accepted", g.talk("new", "force", "setboard " + lost, "time 30000", "otim 30000",
                                  "draw", "go"),
          [NEW_GAME, "offer draw", "1/2-1/2 {Draw agreed}", re.compile("move (K[ef][78])")])
    check("result", g.talk("result 1/2-1/2 {Draw agreed}"), [])
    # Against a computer one more lost search makes the engine resign: the resignation and its
    # result come before the move (which the interface no longer takes).
    queens = "4k3/8/8/8/8/8/8/2QQK3 b - - 0 1"
    check("resign", g.talk("new", "computer", "force", "setboard " + queens, "time 30000",
                           "otim 30000", "go"),
          [NEW_GAME, "resign", "1-0 {Black resigns}", MOVE])
    check("result", g.talk("result 1-0 {Black resigns}"), [])
    # Bare kings, both sides played by the engine: its fifth drawn search after four moves
    # out of book offers a draw before its move; the claim on the position after the move
    # follows the move.
    check("bare kings", g.talk("new", "force", "setboard 4k3/8/8/8/8/8/8/4K3 w - - 0 1",
                               "time 30000", "otim 30000"), [NEW_GAME])
    claim = "1/2-1/2 {Insufficient material}"
    for search in range(1, 10):
        got = g.talk("go", "force")
        offers = ["offer draw"] if search == 9 else []
        check("search %d" % search, got, offers + [MOVE] + ([claim] if search > 1 else []))
    g.p.send("quit")
    g.close()


@t.case
def repetition_claims_and_the_move_they_follow():
    # Black's king has one legal move each time (a8 and b8 in turn) while White's rook goes to
    # and fro: White's fourth rook move and then the engine's answer each bring a position for
    # the third time. The engine's own claim comes after its move, on the position the
    # interface has.
    g = start()
    check("set up", g.talk("new", "force", "setboard k7/7R/2K1B3/8/8/8/8/8 b - - 0 1", "go"),
          [NEW_GAME, "move Kb8"])
    for rook, king in (("Rg7", "Ka8"), ("Rh7", "Kb8"), ("Rg7", "Ka8")):
        check(rook, g.talk(rook), ["move " + king])
    claim = "1/2-1/2 {Drawn by 3-fold repetition}"
    check("third time", g.talk("Rh7"), [claim, "move Kb8", claim])
    g.p.send("quit")
    g.close()


# A speech program that talks on its standard output: in xboard mode none of it may show.
SPEAKER = "#!/bin/sh\necho SPOKEN\nprintf '%s\\n' \"$1\" >> spoken.txt\n"


@t.case
def analyze_with_status_moves_and_undo():
    g = start(files={"Speak.exe": SPEAKER})
    os.chmod(os.path.join(g.p.directory, "Speak.exe"), 0o755)
    check("speech and bell", g.talk("speech on", "alarm on"), ["Audio output enabled"])
    # The analysis goes on while pings and status requests are answered, so its lines may come
    # before or after them.
    check("analyze", g.talk("new", "force", "analyze"),
          [NEW_GAME, 'Analyze Mode: type "exit" to terminate.'])
    check("status", g.talk("."), [STAT01])
    g.wait_thinking("White's analysis", lambda line: " 1. " in line and " 1. ..." not in line)
    check("a move", g.talk("e4"), [])
    g.wait_thinking("Black's analysis", lambda line: " 1. ... " in line)
    check("undo", g.talk("undo"), ["NOTICE: 40 moves to next time control"])
    check("exit", g.talk("exit"), ["analyze complete."])
    # Out of analyze mode in force mode: moves are taken, the engine plays on "go".
    check("go", g.talk("d4", "go"), [MOVE])
    g.p.send("quit")
    r = g.close()
    t.equal("moves spoken, silently", r.text("spoken.txt"), "e4\n")


@t.case
def analyze_mode_at_the_console():
    # Input from a pipe: each search runs to its depth, then the next line is read. The search's
    # own report lines (indented) are left out of the comparison.
    lines = ["sd 2", "analyze", "e4", "ba", "b 0", "back 3", "zz", "timeleft 5 5", "Nf3", "exit",
             "history"]
    r = harness.run(t.binary, stdin="".join(line + "\n" for line in lines), timeout=60)
    shown = "".join(line for line in r.stdout.splitlines(True) if not line.startswith(" " * 14))
    t.equal("stdout", shown, harness.BANNER +
            "White(1): search depth set to 2.\n"
            'White(1): Analyze Mode: type "exit" to terminate.\n'
            "analyze.White(1): e4\nWhite(1): e4\n"
            "analyze.Black(1): ba\nNOTICE: 60 moves to next time control\n"
            "analyze.White(1): b 0\nNOTICE: 60 moves to next time control\n"
            "analyze.White(1): back 3\nNOTICE: 60 moves to next time control\n"
            "analyze.White(1): zz\nillegal move: zz\n"
            "analyze.White(1): timeleft 5 5\n"
            "analyze.White(1): Nf3\nWhite(1): Nf3\n"
            "analyze.Black(1): exit\nanalyze complete.\n"
            "Black(1):     white       black\n  1  Nf3         ...\nBlack(1): ")
    t.equal("exit code", r.returncode, 0)
    t.equal("game record", r.text("game.001"), "      Nf3\n")


@t.case
def pondering_with_hint_and_the_predicted_move():
    g = start()
    check("hard", g.talk("hard"), [])
    g.p.send("e4")
    reply = g.read()
    t.true("a move", MOVE.fullmatch(reply), reply)
    # Pondering starts on the move the engine expects, and says which.
    expected = HINT.fullmatch(g.read())
    t.true("hint line", expected)
    predicted = expected.group(1)
    check("hint", g.talk("hint"), ["Hint: " + predicted])
    # The ponder search becomes the engine's own (or has already found its move).
    # The next pondering may start (with its hint) before the ping arrives.
    check("predicted move", without_hints(g.talk(predicted)), [MOVE])
    g.p.send("quit")
    g.close()


@t.case
def a_chess_server_interface():
    # "ics" on the command line: a greeting, no prompts, each engine move as "*move" and the
    # analysis sent as kibitz, whisper or tell lines by the levels set.
    r = harness.run(t.binary, args=("ics",), timeout=60,
                    stdin="ponder off\nkibitz 3\nsd 2\ne4\nwhisper 2\nchannel 7 x*y\nd4\nquit\n")
    t.equal("exit code", r.returncode, 0)
    shown = [line for line in r.stdout.splitlines() if not line.startswith(" ")]
    eval_line = r"ply=2; eval=[+-]\d+\.\d\d; nps=\d+(?:\.\d)?[KM]?; time=\d+\.\d\d; egtb=0"
    check("server lines", shown,
          ["", "Tolvin v23.0 KV (1 cpu)", "", "*whisper Hello from Tolvin v23.0 KV! (1 cpu)",
           "pondering disabled.", "search depth set to 2.",
           re.compile(r"\*(%s)" % SAN), re.compile(r"\*kibitz " + eval_line),
           re.compile(r"\*kibitz  1\. \.\.\. (%s) 2\. %s" % (SAN, SAN)),
           re.compile(r"\*(%s)" % SAN), re.compile(r"\*tell 7 \(xy\)  " + eval_line)])


@t.case
def protocol_words_without_a_game():
    g = Gui(args=())
    g.p.expect("White(1): ")  # the console prompt, before the interface says "xboard"
    g.p.send("xboard")
    check("greeting", g.lines(3), GREETING[1:])
    os.kill(g.p.pid, signal.SIGINT)  # ignored from now on
    check("versions", g.talk("protover 1", "protover 4", "protover x"),
          ["ERROR, bogus xboard protocol version received."] * 2)
    check("words", g.talk("rejected usermove", "beep", "bogus", "random", "accepted x",
                          "ping 0", "ping -3", "!echo no shell > shell.txt", "winboard",
                          ".", "ics", "name", "rating 1"),
          ["ERROR.  feature usermove rejected by xboard", "pong 0", "pong -3",
           "stat01: 0 0 0 0 0", "usage:  name <name>", "usage:  rating <Tolvin> <opponent>"])
    g.p.send("quit")
    r = g.close()
    t.true("no shell escape", not r.exists("shell.txt"))


t.main()
