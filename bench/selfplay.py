#!/usr/bin/env python3
"""Self-play match between two builds of Tolvin over the xboard protocol.

    bench/selfplay.py BUILD_A BUILD_B [--nodes N | --tc SECONDS+INC] [-j 4] [--games N]

Each opening of the list (bench/openings.fen by default) is played twice, once with A as White
and once with B as White; games run in parallel (-j, one pair of engine processes per game
slot). The runner referees every move itself: an illegal move loses, and mate, stalemate,
threefold repetition, the fifty-move rule and insufficient material end the game. Long games
are adjudicated from the scores both engines post: a win when both see one side ahead by
--win-score centipawns or more for --win-moves moves each, a draw when both see the game within
--draw-score of equal for --draw-moves moves each from move --draw-from on, and a draw at
--max-moves. An engine's resignation counts; its draw offers and claims are left to the referee.

At the end it prints the games won, drawn and lost by A, A's score, and the Elo difference
A - B with its 95% margin, from single games and from the opening pairs."""
import argparse
import math
import os
import queue
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import selfplay_rules as rules  # noqa: E402

# "\t%2d  %5d %7d %6d %s": depth, score (White's view), centiseconds, nodes, line.
THINKING = re.compile(r"\t *(\d+) +(-?\d+) +(\d+) +(\d+) (.*)")
DEFAULT_OPENINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "openings.fen")
NODES_CLOCK = 60000  # centiseconds shown to both engines in a fixed-node match


class EngineFailure(Exception):
    """The engine ended, said nothing in time, or broke the protocol: its game is lost."""


class VoidGame(Exception):
    """Runner and engine disagree on the game (a move refused, a position refused): the game
    counts for neither side."""


class Engine:
    """One program in xboard mode, in a working directory of its own."""

    def __init__(self, path, name, hash_size=None):
        self.path, self.name = path, name
        self.directory = tempfile.mkdtemp(prefix="selfplay-")
        try:
            self.process = subprocess.Popen([path, "xboard", "log=off"], cwd=self.directory,
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True, bufsize=1,
                                            errors="replace")
        except OSError:
            shutil.rmtree(self.directory, ignore_errors=True)
            raise
        self.lines = queue.Queue()
        self.ping_number = 0
        threading.Thread(target=self._read, daemon=True).start()
        self.send("xboard")
        self.send("protover 2")
        while self.line(30) != "feature done=1":
            pass
        if hash_size:
            self.send("hash " + hash_size)
        self.sync()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def send(self, line):
        try:
            self.process.stdin.write(line + "\n")
            self.process.stdin.flush()
        except (BrokenPipeError, OSError) as e:
            raise EngineFailure("%s: cannot write (%s)" % (self.name, e))

    def line(self, timeout):
        try:
            line = self.lines.get(timeout=max(timeout, 0.001))
        except queue.Empty:
            raise EngineFailure("%s: no answer within %.1f s" % (self.name, timeout))
        if line is None:
            raise EngineFailure("%s: the program ended" % self.name)
        return line

    def sync(self, timeout=30):
        """Sends a ping and reads (and drops) everything up to its pong."""
        self.ping_number += 1
        self.send("ping %d" % self.ping_number)
        deadline = time.monotonic() + timeout
        while True:
            line = self.line(deadline - time.monotonic())
            if line == "pong %d" % self.ping_number:
                return
            if re.match(r"(Illegal|ERROR|Error)", line):
                raise VoidGame("%s: %s" % (self.name, line))

    def close(self):
        try:
            self.send("quit")
            self.process.wait(timeout=5)
        except (EngineFailure, subprocess.TimeoutExpired):
            self.process.kill()
            self.process.wait()
        shutil.rmtree(self.directory, ignore_errors=True)


class Settings:
    def __init__(self, args):
        self.nodes = args.nodes
        self.base = self.inc = 0
        if args.tc:
            found = re.fullmatch(r"(\d+)(?:\+(\d+))?", args.tc)
            if not found:
                sys.exit("--tc takes SECONDS or SECONDS+INCREMENT in whole seconds")
            self.base, self.inc = int(found.group(1)), int(found.group(2) or 0)
        self.threads = args.threads
        self.move_timeout = args.move_timeout
        self.win_score, self.win_moves = args.win_score, args.win_moves
        self.draw_score, self.draw_moves, self.draw_from = \
            args.draw_score, args.draw_moves, args.draw_from
        self.max_moves = args.max_moves

    def new_game(self, engine, fen):
        for line in ("new", "force", "easy", "post", "noise 0", "computer",
                     "mt %d" % self.threads):
            engine.send(line)
        if self.nodes:
            engine.send("level 0 %d 0" % (NODES_CLOCK // 6000))
            engine.send("sn %d" % self.nodes)
        else:
            engine.send("level 0 %d:%02d %d" % (self.base // 60, self.base % 60, self.inc))
        engine.send("setboard " + fen)
        engine.sync()


def adjudicate(scores, settings, ply):
    """A result from the scores posted so far (White's view, one per ply), or None."""
    n = 2 * settings.win_moves
    recent = scores[-n:]
    if len(recent) == n and None not in recent:
        if all(s >= settings.win_score for s in recent):
            return "1-0", "adjudicated: both engines see White winning"
        if all(s <= -settings.win_score for s in recent):
            return "0-1", "adjudicated: both engines see Black winning"
    n = 2 * settings.draw_moves
    recent = scores[-n:]
    if ply >= 2 * settings.draw_from and len(recent) == n and None not in recent \
            and all(abs(s) <= settings.draw_score for s in recent):
        return "1/2-1/2", "adjudicated: both engines see a draw"
    if ply >= 2 * settings.max_moves:
        return "1/2-1/2", "adjudicated: game too long"
    return None


def play_game(white, black, fen, settings):
    """Plays one game; returns (result, reason, SAN moves)."""
    for engine in (white, black):
        settings.new_game(engine, fen)
    position = rules.Position(fen)
    engines = {"w": white, "b": black}
    started = {"w": False, "b": False}
    unsent = {"w": [], "b": []}
    clock = {"w": settings.base * 100, "b": settings.base * 100}
    history, scores, moves = [], [], []
    ply = 0
    while True:
        end = rules.game_end(position, history) or adjudicate(scores, settings, ply)
        if end:
            return end[0], end[1], moves
        side = position.side
        other = "b" if side == "w" else "w"
        engine = engines[side]
        try:
            own, theirs = (clock[side], clock[other]) if not settings.nodes \
                else (NODES_CLOCK, NODES_CLOCK)
            if not started[side]:
                for move in unsent[side]:
                    engine.send(move)
                engine.send("time %d" % max(own, 1))
                engine.send("otim %d" % max(theirs, 1))
                engine.send("go")
                started[side] = True
            else:
                engine.send("time %d" % max(own, 1))
                engine.send("otim %d" % max(theirs, 1))
                for move in unsent[side]:
                    engine.send(move)
            unsent[side] = []
            begun = time.monotonic()
            limit = settings.move_timeout if settings.nodes else clock[side] / 100 + 10
            score, resigned, text = None, False, None
            while text is None:
                line = engine.line(limit - (time.monotonic() - begun))
                found = THINKING.fullmatch(line)
                if found:
                    score = int(found.group(2))
                elif line.startswith("move "):
                    text = line[5:].strip()
                elif line == "resign":
                    resigned = True
                elif re.match(r"(Illegal|ERROR|Error)", line):
                    raise VoidGame("%s: %s" % (engine.name, line))
            used = round((time.monotonic() - begun) * 100)
        except EngineFailure as e:
            return ("0-1" if side == "w" else "1-0"), "forfeit: %s" % e, moves
        if resigned:
            if side == "w":
                return "0-1", "White resigns", moves
            return "1-0", "Black resigns", moves
        if not settings.nodes:
            clock[side] -= used
            if clock[side] < 0:
                return ("0-1" if side == "w" else "1-0"), "forfeit on time", moves
            clock[side] += settings.inc * 100
        move = position.parse(text)
        if move is None:
            return ("0-1" if side == "w" else "1-0"), \
                "forfeit: %s played the illegal move %s" % (engine.name, text), moves
        moves.append(position.san(move))
        scores.append(score)
        unsent[other].append(position.coordinate(move))
        history.append(position.repetition_key())
        if position.board[move[0]].upper() == "P" or position.board[move[1]] != ".":
            history = []  # no position before a capture or a pawn move can come again
        position = position.play(move)
        ply += 1


def read_openings(path):
    openings = []
    with open(path) as f:
        for number, line in enumerate(f, 1):
            text = line.split("#", 1)[0].strip()
            if not text:
                continue
            fields = text.split()
            fen = " ".join(fields[:6] if len(fields) >= 6 else fields[:4] + ["0", "1"])
            try:
                rules.Position(fen)
            except ValueError as e:
                sys.exit("%s:%d: %s" % (path, number, e))
            openings.append(fen)
    if not openings:
        sys.exit("%s: no opening positions" % path)
    return openings


def elo_of(score):
    if score <= 0:
        return -math.inf
    if score >= 1:
        return math.inf
    return -400 * math.log10(1 / score - 1)


def interval(mean, variance, count):
    """Elo of the mean score and half the width of its 95% interval in Elo."""
    if count < 2:
        return elo_of(mean), math.inf
    spread = 1.959964 * math.sqrt(variance / count)
    width = (elo_of(min(mean + spread, 1)) - elo_of(max(mean - spread, 0))) / 2
    return elo_of(mean), width if math.isfinite(width) else math.inf


def summary(results, name_a, name_b):
    """The closing lines: W/D/L and score of A, Elo A - B with the 95% margins."""
    played = [r for r in results if r is not None and r["score"] is not None]
    w = sum(r["score"] == 1 for r in played)
    d = sum(r["score"] == 0.5 for r in played)
    l_ = sum(r["score"] == 0 for r in played)
    n = w + d + l_
    out = ["A: %s" % name_a, "B: %s" % name_b]
    if not n:
        return out + ["no games completed"]
    mean = (w + d / 2) / n
    variance = (w * (1 - mean) ** 2 + d * (0.5 - mean) ** 2 + l_ * mean ** 2) / n
    elo, margin = interval(mean, variance, n)
    out.append("games %d: A won %d, drew %d, lost %d; score of A %.1f%%"
               % (n, w, d, l_, 100 * mean))
    out.append("Elo A - B: %+.1f +/- %.1f (95%%)" % (elo, margin))
    pairs = {}
    for r in played:
        pairs.setdefault(r["opening"], []).append(r["score"])
    pair_scores = [sum(p) / 2 for p in pairs.values() if len(p) == 2]
    if len(pair_scores) >= 2:
        m = sum(pair_scores) / len(pair_scores)
        v = sum((x - m) ** 2 for x in pair_scores) / len(pair_scores)
        elo, margin = interval(m, v, len(pair_scores))
        out.append("by opening pairs (%d): Elo A - B: %+.1f +/- %.1f (95%%)"
                   % (len(pair_scores), elo, margin))
    if w + l_:
        los = 0.5 * (1 + math.erf((w - l_) / math.sqrt(2 * (w + l_))))
        out.append("likelihood that A is stronger: %.1f%%" % (100 * los))
    reasons = {}
    for r in played:
        key = r["reason"].split(":")[0] if r["reason"].startswith("forfeit") else r["reason"]
        reasons[key] = reasons.get(key, 0) + 1
    ordered = sorted(reasons.items(), key=lambda kv: -kv[1])
    out.append("endings: " + ", ".join("%s %d" % kv for kv in ordered))
    void = sum(1 for r in results if r is not None and r["score"] is None)
    if void:
        out.append("void games (not counted): %d" % void)
    return out


def pgn_text(r, name_a, name_b):
    white, black = (name_a, name_b) if r["a_white"] else (name_b, name_a)
    position = rules.Position(r["fen"])
    number, text = position.fullmove, []
    for i, san in enumerate(r["moves"]):
        if i == 0 or position.side == "w":
            text.append("%d.%s" % (number, "" if position.side == "w" else ".."))
        text.append(san)
        if position.side == "b":
            number += 1
        position = position.play(position.parse(san))
    tags = [("Event", "self-play"), ("Round", str(r["game"] + 1)), ("White", white),
            ("Black", black), ("Result", r["result"]), ("SetUp", "1"), ("FEN", r["fen"]),
            ("Termination", r["reason"])]
    lines = ['[%s "%s"]' % tag for tag in tags] + [""]
    body, row = "", ""
    for word in text + ["{%s}" % r["reason"], r["result"]]:
        if len(row) + len(word) + 1 > 79:
            body += row + "\n"
            row = word
        else:
            row = word if not row else row + " " + word
    return "\n".join(lines) + "\n" + body + row + "\n\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("build_a", help="the first program (A)")
    parser.add_argument("build_b", help="the second program (B)")
    limit = parser.add_mutually_exclusive_group()
    limit.add_argument("--nodes", type=int, help="nodes per move (sn); the default, 30000")
    limit.add_argument("--tc", help="time per game: SECONDS or SECONDS+INCREMENT")
    parser.add_argument("-j", "--jobs", type=int, default=1, help="games at once (default 1)")
    parser.add_argument("--openings", default=DEFAULT_OPENINGS, help="FEN or EPD list")
    parser.add_argument("--games", type=int, help="games (two per opening, from the first on)")
    parser.add_argument("--threads", type=int, default=1, help="search threads per engine (mt)")
    parser.add_argument("--hash", help="transposition table size of each engine, e.g. 16M")
    parser.add_argument("--pgn", help="write the games to this file")
    parser.add_argument("--move-timeout", type=float, default=60,
                        help="seconds without a move that forfeit a fixed-node game")
    parser.add_argument("--win-score", type=int, default=1000)
    parser.add_argument("--win-moves", type=int, default=4)
    parser.add_argument("--draw-score", type=int, default=10)
    parser.add_argument("--draw-moves", type=int, default=8)
    parser.add_argument("--draw-from", type=int, default=40)
    parser.add_argument("--max-moves", type=int, default=200)
    parser.add_argument("-q", "--quiet", action="store_true", help="no line per game")
    args = parser.parse_args()
    if not args.tc and not args.nodes:
        args.nodes = 30000
    for path in (args.build_a, args.build_b):
        if not os.access(path, os.X_OK):
            sys.exit("%s: not an executable program" % path)
    if args.jobs < 1:
        sys.exit("-j takes a number from 1 on")
    settings = Settings(args)
    openings = read_openings(args.openings)
    games = 2 * len(openings) if args.games is None else args.games
    if games < 1 or games > 2 * len(openings):
        sys.exit("--games: 1 to %d with %d openings" % (2 * len(openings), len(openings)))
    args.build_a, args.build_b = os.path.abspath(args.build_a), os.path.abspath(args.build_b)
    name_a, name_b = args.build_a, args.build_b

    jobs = queue.Queue()
    for game in range(games):
        jobs.put(game)
    results = [None] * games
    lock = threading.Lock()
    tally = {"w": 0, "d": 0, "l": 0, "done": 0}
    failures = []

    def worker(slot):
        engines = {}
        try:
            while True:
                try:
                    game = jobs.get_nowait()
                except queue.Empty:
                    return
                opening, a_white = game // 2, game % 2 == 0
                fen = openings[opening]
                try:
                    for key, path in (("a", args.build_a), ("b", args.build_b)):
                        if key not in engines:
                            engines[key] = Engine(path, "%s%d" % (key.upper(), slot), args.hash)
                except (EngineFailure, VoidGame, OSError) as e:
                    # A program that cannot even start ends the match.
                    with lock:
                        failures.append("cannot start %s: %s" % (path, e))
                    while True:
                        try:
                            jobs.get_nowait()
                        except queue.Empty:
                            return
                white, black = engines["a"], engines["b"]
                if not a_white:
                    white, black = black, white
                try:
                    result, reason, moves = play_game(white, black, fen, settings)
                    score = {"1-0": 1, "0-1": 0, "1/2-1/2": 0.5}[result]
                    score = score if a_white else 1 - score
                except (VoidGame, EngineFailure) as e:
                    result, reason, moves, score = "*", "void: %s" % e, [], None
                except Exception as e:  # a fault of the runner: shown, and the match goes on
                    traceback.print_exc()
                    result, reason, moves, score = "*", "void: runner fault %r" % e, [], None
                if reason.startswith(("forfeit", "void")):
                    # A failed engine starts afresh for the next game.
                    for key in ("a", "b"):
                        engines.pop(key).close()
                for engine in engines.values():
                    try:
                        engine.send("result %s {%s}" % (result, reason))
                    except EngineFailure:
                        pass
                record = {"game": game, "opening": opening, "a_white": a_white, "fen": fen,
                          "result": result, "reason": reason, "moves": moves, "score": score}
                with lock:
                    results[game] = record
                    tally["done"] += 1
                    if score is not None:
                        tally["w" if score == 1 else "d" if score == 0.5 else "l"] += 1
                    if not args.quiet:
                        print("game %4d/%d  opening %3d  A %s  %-7s %3d moves  %-45s  "
                              "A: +%d =%d -%d"
                              % (tally["done"], games, opening + 1, "white" if a_white else "black",
                                 result, (len(moves) + 1) // 2, reason[:45], tally["w"], tally["d"],
                                 tally["l"]), flush=True)
        finally:
            for engine in engines.values():
                engine.close()

    begun = time.monotonic()
    threads = [threading.Thread(target=worker, args=(slot + 1,)) for slot in range(args.jobs)]
    try:
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
    except KeyboardInterrupt:
        # Games already finished still count; the engines end with the program.
        print("interrupted", flush=True)
    for failure in failures:
        print(failure, file=sys.stderr)
    limit = "%d nodes per move" % args.nodes if args.nodes else "%s s per game" % args.tc
    print("%s, %d at once, %.0f s" % (limit, args.jobs, time.monotonic() - begun))
    for line in summary(results, name_a, name_b):
        print(line)
    if failures:
        sys.exit(1)
    if args.pgn:
        with open(args.pgn, "w") as f:
            for r in results:
                if r is not None and r["score"] is not None:
                    f.write(pgn_text(r, name_a, name_b))


if __name__ == "__main__":
    main()
