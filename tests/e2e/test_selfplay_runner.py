"""The self-play runner of bench/: its referee against published perft counts and the rules of
move text and game ends, and whole matches of the real program against itself and against
stand-in programs that break the rules (an illegal move, no move at all)."""
import os
import re
import subprocess
import sys
import tempfile

import harness

BENCH = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bench")
sys.path.insert(0, BENCH)
import selfplay_rules as rules  # noqa: E402

t = harness.Tests()

KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
PERFT = [  # published leaf counts
    (rules.START_FEN, 3, 8902),
    (KIWIPETE, 3, 97862),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 4, 43238),
    ("r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 3, 9467),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 3, 62379),
]
SCHOLAR = "r1bqkbnr/pppp1ppp/2n5/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR w KQkq - 4 4"


@t.case
def referee_counts_the_published_perft_leaves():
    for fen, depth, nodes in PERFT:
        t.equal("perft %d of %s" % (depth, fen), rules.perft(rules.Position(fen), depth), nodes)


@t.case
def referee_reads_back_every_move_it_writes():
    for fen, _, _ in PERFT:
        position = rules.Position(fen)
        legal = position.legal_moves()
        texts = [position.san(m, legal) for m in legal]
        t.equal("SAN unique in %s" % fen, len(set(texts)), len(texts))
        for move, text in zip(legal, texts):
            t.equal("SAN %s" % text, position.parse(text), move)
            t.equal("coordinate", position.parse(position.coordinate(move)), move)
        t.equal("FEN written back", position.fen(), fen)


@t.case
def referee_move_text():
    cases = [  # position, coordinate move, SAN
        (KIWIPETE, "e1g1", "O-O"),
        (KIWIPETE, "e1c1", "O-O-O"),
        ("4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1", "b1d2", "Nbd2"),
        ("4k3/8/8/R7/8/8/8/R3K3 w - - 0 1", "a1a3", "R1a3"),
        ("4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1", "a1b2", "Qa1b2"),
        ("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", "bxa8=Q+"),
        ("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "b8=N"),
        ("4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "e5d6", "exd6"),
        (SCHOLAR, "f3f7", "Qxf7#"),
    ]
    for fen, coordinate, san in cases:
        position = rules.Position(fen)
        move = position.parse(coordinate)
        t.true("%s is legal in %s" % (coordinate, fen), move is not None)
        t.equal("SAN of %s" % coordinate, position.san(move), san)
    # Loose forms the engines may write; a text that fits two moves names none.
    position = rules.Position("4k3/8/8/8/8/8/8/1N2KN2 w - - 0 1")
    t.equal("needless hint", position.parse("Nb1c3"), position.parse("b1c3"))
    t.equal("ambiguous", position.parse("Nd2"), None)
    t.equal("not a move", position.parse("Nd4"), None)


@t.case
def referee_ends_games_by_rule():
    cases = [  # position, moves played from it, result
        ("R5k1/5ppp/8/8/8/8/8/6K1 b - - 0 1", [], ("1-0", "White mates")),
        ("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", [], ("1/2-1/2", "Stalemate")),
        ("4k3/8/8/8/8/4B3/8/2b1K3 w - - 0 1", [], ("1/2-1/2", "Insufficient material")),
        ("4k3/8/8/8/8/8/8/1N2K3 w - - 0 1", [], ("1/2-1/2", "Insufficient material")),
        ("4k3/8/8/8/8/8/8/1NN1K3 w - - 0 1", [], None),
        ("4k3/8/8/8/8/8/8/2bBK3 w - - 0 1", [], None),  # bishops on both colours
        ("4k3/8/8/8/8/8/4P3/4K3 w - - 99 80", ["e1d1"], ("1/2-1/2", "Fifty move rule")),
        ("4k3/8/8/8/8/8/4P3/4K3 w - - 99 80", ["e2e3"], None),
        # Mate on the hundredth half-move is mate.
        ("6k1/5ppp/8/8/8/8/8/R5K1 w - - 99 80", ["a1a8"], ("1-0", "White mates")),
        # The position after 1. e4 comes a third time: the en-passant square no pawn can take
        # on does not make it another position.
        ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         ["g8f6", "g1f3", "f6g8", "f3g1"] * 2, ("1/2-1/2", "3-fold repetition")),
        ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         ["g8f6", "g1f3", "f6g8", "f3g1"] + ["g8f6", "g1f3", "f6g8"], None),
    ]
    for fen, moves, want in cases:
        position, history = rules.Position(fen), []
        for text in moves:
            move = position.parse(text)
            t.true("%s is legal" % text, move is not None, fen)
            history.append(position.repetition_key())
            position = position.play(move)
        t.equal("end of %s after %s" % (fen, moves), rules.game_end(position, history), want)


def run_match(builds, openings, *options, timeout=240):
    with tempfile.TemporaryDirectory(prefix="selfplay-test-") as directory:
        book = os.path.join(directory, "openings.fen")
        with open(book, "w") as f:
            f.write("# test openings\n" + "".join(fen + "\n" for fen in openings))
        pgn = os.path.join(directory, "games.pgn")
        process = subprocess.run([sys.executable, os.path.join(BENCH, "selfplay.py")] + builds +
                                 ["--openings", book, "--pgn", pgn] + list(options),
                                 capture_output=True, text=True, timeout=timeout)
        games = open(pgn).read() if os.path.exists(pgn) else ""
    return process, games


def tally(out):
    found = re.search(r"^games (\d+): A won (\d+), drew (\d+), lost (\d+); score of A ([\d.]+)%$",
                      out, re.M)
    t.true("the W/D/L line", found, out)
    return tuple(int(found.group(i)) for i in range(1, 5))


@t.case
def a_match_of_the_program_against_itself():
    openings = [SCHOLAR, "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2"]
    process, games = run_match([t.binary, t.binary], openings, "--nodes", "3000", "-j", "2",
                               "--max-moves", "40")
    t.equal("exit code", process.returncode, 0)
    t.equal("stderr", process.stderr, "")
    out = process.stdout
    games_count, won, drawn, lost = tally(out)
    t.equal("games", games_count, 4)
    t.equal("W+D+L", won + drawn + lost, 4)
    t.true("Elo line", re.search(r"^Elo A - B: [+-]\d+\.\d \+/- (\d+\.\d|inf) \(95%\)$", out, re.M),
           out)
    t.true("a line per game", len(re.findall(r"^game +\d/4 ", out, re.M)) == 4, out)
    records = re.findall(r'\[FEN "([^"]+)"\]\n\[Termination "([^"]+)"\]\n\n(.*?)\n\n', games, re.S)
    t.equal("games in the PGN file", len(records), 4)
    mates = 0
    for fen, reason, text in records:
        position = rules.Position(fen)
        for word in re.sub(r"\{[^}]*\}", " ", text).split():
            if re.fullmatch(r"\d+\.(\.\.)?|1-0|0-1|1/2-1/2", word):
                continue
            move = position.parse(word)
            t.true("%s legal in the game from %s" % (word, fen), move is not None, text)
            position = position.play(move)
        if fen == SCHOLAR:
            t.true("the mate in one", text.startswith("4. Qxf7# {White mates} 1-0"), text)
            mates += 1
    t.equal("both colours of the mate", mates, 2)
    # A has White once in the mate: one win and one loss there.
    t.true("the mate counted once for each", won >= 1 and lost >= 1, out)


FAKE_ENGINE = """#!/usr/bin/env python3
# Speaks just enough xboard to be started, then %s.
import sys
force = True
for line in sys.stdin:
    word = line.split()[0] if line.split() else ""
    if word == "protover":
        print("feature done=1", flush=True)
    elif word == "ping":
        print("pong " + line.split()[1], flush=True)
    elif word == "force":
        force = True
    elif word == "quit":
        break
    elif word == "go" or (not force and len(word) in (4, 5) and word[1] in "12345678"):
        force = False
        %s
"""


@t.case
def stand_ins_that_break_the_rules_lose():
    cases = [  # what the stand-in does, its Python line on its turn, the ending counted
        ("plays an illegal move", 'print("move Ka5", flush=True)', "forfeit"),
        ("never moves", "pass", "forfeit"),
    ]
    for what, action, ending in cases:
        with tempfile.TemporaryDirectory(prefix="selfplay-fake-") as directory:
            fake = os.path.join(directory, "fake")
            with open(fake, "w") as f:
                f.write(FAKE_ENGINE % (what, action))
            os.chmod(fake, 0o755)
            process, _ = run_match([fake, t.binary], [rules.START_FEN], "--nodes", "2000",
                                   "--move-timeout", "2")
        t.equal("exit code (%s)" % what, process.returncode, 0)
        t.equal("W/D/L (%s)" % what, tally(process.stdout), (2, 0, 0, 2))
        t.true("endings (%s)" % what, re.search(r"^endings: %s 2$" % ending, process.stdout, re.M),
               process.stdout)


t.main()
