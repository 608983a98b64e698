"""setboard, a bare FEN line, display, perft and perf driven through the console."""
import re

import harness
from harness import BANNER, prompt

t = harness.Tests()
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
KIWIPETE = "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"
RULE = "       +---+---+---+---+---+---+---+---+\n"


def diagram(placement):
    """The board diagram of a FEN placement, built here from the placement text alone."""
    board = {}
    rank, file = 7, 0
    for c in placement:
        if c == "/":
            rank, file = rank - 1, 0
            if rank < 0:
                break
        elif c.isdigit():
            file += int(c)
        else:
            if c != "*":
                board[rank * 8 + file] = c
            file += 1
    text = "\n" + RULE
    for r in range(7, -1, -1):
        text += "   %2d  " % (r + 1)
        for f in range(8):
            c = board.get(r * 8 + f)
            if c is None:
                cell = " . " if r % 2 == f % 2 else "   "
            elif c.isupper():
                cell = "-%s-" % c
            else:
                cell = "<%s>" % c.upper()
            text += "|" + cell
        text += "|\n" + RULE
    return text + "         a   b   c   d   e   f   g   h\n\n"


def side_prompt(fen):
    return prompt(1, "Black" if fen.split()[1] == "b" else "White")


@t.case
def setboard_and_a_bare_fen_line_set_the_position_display_shows():
    cases = [
        "setboard " + KIWIPETE,
        KIWIPETE,  # the whole line is the FEN
        "setboard r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1",
        "setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8;w;-;-",  # ";" separates fields too
        "setboard 4k/5ppp/////PPP/3K/ w",  # short ranks, an eighth "/" ends the placement
        "setboard 4k3/8/8/8/8/4K1*R w",  # fewer than seven "/" and a "*" (an empty square)
    ]
    for line in cases:
        fen = line[len("setboard "):] if line.startswith("setboard ") else line
        fen = fen.replace(";", " ")
        r = harness.run(t.binary, stdin=line + "\ndisplay\n", timeout=30)
        side = side_prompt(fen)
        t.equal("stdout after %r" % line, r.stdout,
                BANNER + prompt(1) + side + diagram(fen.split()[0]) + side)
        # The position just set is printed into the log after its line.
        t.contains("log after %r" % line, r.text("log.001"),
                   "White(1): %s\n%s%s(1): display\n" % (line, diagram(fen.split()[0]),
                                                          side[:5]))


@t.case
def refused_positions_print_their_messages_and_leave_the_start_position():
    fallback = ('bad string = "%s"\n'
                "Illegal position, using normal initial chess position\n")
    cases = [
        ("8/8/8/8/8/8/8/8 w",
         "illegal position, no white king\nillegal position, no black king\n"),
        ("4k3/8/8/8/8/8/8/4K2R w KQ", "ERROR-- castling status does not match board position\n"),
        ("4k3/8/8/8/8/8/8/R2K3R w KQ", "ERROR-- castling status does not match board position\n"),
        ("4k4/8/8/8/8/8/8/4K3 w", "more than 8 squares on one rank\n"),
        ("4k3/8/8/8/8/8/8/4K3 x", "side to move is bad\n"),
        ("4k3/8/8/8/8/8/8/4K3 w X", "castling status is bad.\n"),
        ("4k3/8/8/8/8/8/8/4K3 w - z9", "enpassant status is bad.\n"),
        ("4k3/8/8/8/4P3/8/8/4K3 b - e4",
         "enpassant status is bad (must be on 3rd/6th rank only.\n"),
        ("4k3/8/8/8/8/8/PPPPPPPP/NNNK4 w", "illegal position, too many white knights\n"),
        ("4k3/8/8/8/8/8/8/4R1K1 w", "ERROR side not on move is in check!\n"),
        ("4k3/8/8/8/8/8/8/2KK4 b", "illegal position, too many white kings\n"),
    ]
    for fen, messages in cases:
        r = harness.run(t.binary, stdin="setboard %s\ndisplay\n" % fen, timeout=30)
        t.equal("stdout for %r" % fen, r.stdout,
                BANNER + prompt(1) + messages + fallback % fen.split()[0] + prompt(1) +
                diagram(START) + prompt(1))


@t.case
def usage_lines():
    cases = [
        ("setboard", "usage:  setboard <fen>\n"),
        ("perft", "usage:  perftest <depth>\n"),
        ("perft 0", "usage:  perft <maxply>\n"),
        ("perft 64", "usage:  perft <maxply>\n"),
    ]
    r = harness.run(t.binary, stdin="".join(line + "\n" for line, _ in cases), timeout=30)
    t.equal("stdout", r.stdout,
            BANNER + prompt(1) + "".join(text + prompt(1) for _, text in cases))


@t.case
def perft_counts_published_leaf_totals_and_keeps_the_position():
    cases = [
        (None, 4, 197281),  # the start position as the program starts
        (KIWIPETE, 3, 97862),
        ("setboard 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", 4, 43238),
        ("setboard r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 3, 9467),
        # d6 stays (the pawn on e5 can take it): five king moves, e6 and exd6.
        ("setboard 4k3/8/8/3pP3/8/8/8/4K3 w - d6", 1, 7),
    ]
    for line, depth, count in cases:
        setup = line + "\n" if line else ""
        r = harness.run(t.binary, stdin=setup + "perft %d\ndisplay\n" % depth, timeout=120)
        found = re.findall(r"total moves=(\d+)  time=\d+\.\d\d\n", r.stdout)
        t.equal("count of %r to depth %d" % (line, depth), found, [str(count)])
        fen = line.replace("setboard ", "") if line else START + " w"
        t.true("position after perft of %r" % line,
               r.stdout.endswith(diagram(fen.split()[0]) + side_prompt(fen)), r.stdout[-800:])


@t.case
def perf_prints_its_rates():
    r = harness.run(t.binary, stdin="perf\n", timeout=240)
    pattern = (r"generated 80000000 moves, time=\d+\.\d\d seconds\n"
               r"generated \d+ moves per second\n"
               r"generated/made/unmade 80000000 moves, time=\d+\.\d\d seconds\n"
               r"generated/made/unmade \d+ moves per second\n")
    t.true("perf lines", re.fullmatch(re.escape(BANNER + prompt(1)) + pattern +
                                      re.escape(prompt(1)), r.stdout), r.stdout)


t.main()
