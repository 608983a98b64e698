#!/usr/bin/env python3
"""Writes the opening positions of the self-play runner: short random move sequences from the
start position, kept when a shallow search of Tolvin scores them close to equal.

    bench/make_openings.py build/tolvin --count 1000 --plies 8 --depth 8 --margin 40 \
        --seed 1 > bench/openings.fen

Every move is drawn uniformly from the legal moves; a sequence that ends the game, leaves the
side to move in check, or repeats a position already kept is drawn again."""
import argparse
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import selfplay  # noqa: E402
import selfplay_rules as rules  # noqa: E402


def score_of(engine, fen, depth):
    """The score of the engine's last completed iteration (White's view) at the given depth."""
    for line in ("new", "force", "easy", "post", "noise 0", "mt 1", "level 0 10 0",
                 "sd %d" % depth, "setboard " + fen):
        engine.send(line)
    engine.sync()
    engine.send("go")
    score = None
    while True:
        line = engine.line(120)
        found = selfplay.THINKING.fullmatch(line)
        if found:
            score = int(found.group(2))
        elif line.startswith("move "):
            return score


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("program", help="the Tolvin build that scores the positions")
    parser.add_argument("--count", type=int, default=1000, help="positions to write")
    parser.add_argument("--plies", type=int, default=8, help="random half-moves from the start")
    parser.add_argument("--depth", type=int, default=8, help="depth of the scoring search")
    parser.add_argument("--margin", type=int, default=40, help="largest |score| kept (cp)")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    generator = random.Random(args.seed)
    engine = selfplay.Engine(os.path.abspath(args.program), "scorer")
    kept, seen, tried = [], set(), 0
    try:
        while len(kept) < args.count:
            tried += 1
            position, line = rules.Position(), []
            for _ in range(args.plies):
                moves = position.legal_moves()
                if not moves:
                    break
                move = generator.choice(moves)
                line.append(position.san(move, moves))
                position = position.play(move)
            key = " ".join(position.fen().split()[:4])
            if (len(line) < args.plies or key in seen or position.in_check()
                    or rules.game_end(position, []) or not position.legal_moves()):
                continue
            seen.add(key)
            score = score_of(engine, position.fen(), args.depth)
            if score is None or abs(score) > args.margin:
                continue
            kept.append((position.fen(), score, line))
            print("%d/%d kept of %d tried" % (len(kept), args.count, tried), file=sys.stderr)
    finally:
        engine.close()
    print("# Opening positions of bench/selfplay.py: %d random half-moves from the start, each"
          % args.plies)
    print("# scored within %d centipawns of equal by a depth-%d search (make_openings.py, seed %d)."
          % (args.margin, args.depth, args.seed))
    for fen, score, line in kept:
        print("%s  # %+d %s" % (fen, score, " ".join(line)))


if __name__ == "__main__":
    main()
