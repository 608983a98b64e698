"""Positions and game records at the console: savepos, setboard round trips, wild 7, flip and
flop, savegame, pgn and tags."""
import re

import harness
from harness import BANNER, prompt

t = harness.Tests()
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"
PROMPT = re.compile(r"(?:White|Black)\(\d+\): ")


def outputs(lines, files=None, timeout=60, file_lines=0):
    """Runs the lines (pondering off) and returns what each line printed, in order, with
    file_lines more for lines read from input files."""
    r = harness.run(t.binary, stdin="ponder off\n" + "".join(l + "\n" for l in lines),
                    files=files, timeout=timeout)
    t.true("no time-out", not r.timed_out)
    chunks = PROMPT.split(r.stdout)
    # chunks[0] is the banner, chunks[1] what "ponder off" printed.
    return chunks[2:2 + len(lines) + file_lines], r


def saved_fen(chunk):
    m = re.fullmatch(r"setboard (.*)\nFEN save complete\.\n", chunk)
    t.true("a savepos line", m, repr(chunk))
    return m.group(1)


def mask_date(text):
    return re.sub(r'\[Date "\d{4}\.\d\d\.\d\d"\]', '[Date "DATE"]', text)


# ---- FEN texts -------------------------------------------------------------------------------

@t.case
def savepos_at_the_start_prints_the_standard_setboard_line():
    r = harness.run(t.binary, stdin="savepos\n", timeout=30)
    t.equal("stdout", r.stdout, BANNER + prompt(1) +
            "setboard rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n"
            "FEN save complete.\n" + prompt(1))


@t.case
def fen_round_trips_through_setboard_and_savepos():
    cases = [
        # castling subsets and the side to move
        ("r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"),
        ("r3k2r/8/8/8/8/8/8/R3K2R b Kq -", "r3k2r/8/8/8/8/8/8/R3K2R b Kq -"),
        ("r3k2r/8/8/8/8/8/8/R3K2R w Qk -", "r3k2r/8/8/8/8/8/8/R3K2R w Qk -"),
        ("r3k2r/8/8/8/8/8/8/R3K2R b q -", "r3k2r/8/8/8/8/8/8/R3K2R b q -"),
        ("r3k2r/8/8/8/8/8/8/R3K2R w - -", "r3k2r/8/8/8/8/8/8/R3K2R w - -"),
        # en passant kept where it can be taken, dropped where it cannot; clocks dropped
        ("4k3/8/8/3pP3/8/8/8/4K3 w - d6", "4k3/8/8/3pP3/8/8/8/4K3 w - d6"),
        ("4k3/8/8/3p4/8/8/8/4K3 w - d6 0 1", "4k3/8/8/3p4/8/8/8/4K3 w - -"),
        ("rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
         "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3"),
        ("rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"),
        ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -"),
    ]
    lines = []
    for fen, _ in cases:
        lines += ["setboard " + fen, "savepos", fen, "savepos"]
    chunks, _ = outputs(lines)
    for i, (fen, want) in enumerate(cases):
        t.equal("savepos after setboard %s" % fen, saved_fen(chunks[4 * i + 1]), want)
        t.equal("savepos after the bare line %s" % fen, saved_fen(chunks[4 * i + 3]), want)


@t.case
def wild_7_sets_kings_and_three_pawns_a_side():
    chunks, _ = outputs(["wild 7", "savepos", "wild 3", "wild"])
    t.equal("wild 7", chunks[0], "")
    t.equal("position", saved_fen(chunks[1]), "4k3/5ppp/8/8/8/8/PPP5/3K4 w - -")
    t.equal("wild 3", chunks[2], "sorry, only wild7 implemented at present\n")
    t.equal("wild", chunks[3], "usage:  wild <value>\n")


@t.case
def savepos_writes_a_file_that_input_reads_back():
    fen = "r3k2r/8/8/3pP3/8/8/8/R3K2R w Kq d6"
    chunks, r = outputs(["setboard " + fen, "savepos sub/pos.fen", "new", "input sub/pos.fen",
                         "savepos", "savepos missing/pos.fen", "savepos sub"],
                        files={"sub": None}, file_lines=2)
    t.equal("savepos to a file", chunks[1], "FEN save complete.\n")
    t.equal("file", r.text("sub/pos.fen"), "setboard %s\nexit\n" % fen)
    # The file's two lines are read at prompts of their own.
    t.equal("read back", saved_fen(chunks[6]), fen)
    t.equal("no directory", chunks[7], "unable to open missing/pos.fen for write.\n")
    t.equal("a directory", chunks[8], "unable to open sub for write.\n")


# ---- flip and flop ---------------------------------------------------------------------------

def mirror(fen, flip):
    """The FEN mirrored top to bottom with colours exchanged (flip), or left to right (flop),
    computed here from the text alone."""
    placement, side, castling, ep = fen.split()
    ranks = []
    for rank in placement.split("/"):
        row = ""
        for c in rank:
            row += "." * int(c) if c.isdigit() else c
        ranks.append(row)
    if flip:
        ranks = [row.swapcase() for row in reversed(ranks)]
        side = "b" if side == "w" else "w"
        castling = "".join(sorted(castling.swapcase(), key="KQkq".index)) if castling != "-" else "-"
        ep = ep if ep == "-" else ep[0] + {"3": "6", "6": "3"}[ep[1]]
    else:
        ranks = [row[::-1] for row in ranks]
        castling = "-"  # the kings leave their start squares
        ep = ep if ep == "-" else "hgfedcba"["abcdefgh".index(ep[0])] + ep[1]
    text = "/".join(re.sub(r"\.+", lambda m: str(len(m.group(0))), row) for row in ranks)
    return "%s %s %s %s" % (text, side, castling, ep)


@t.case
def flip_and_flop_mirror_the_position_and_twice_give_it_back():
    flip_cases = [
        START + " w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "r3k2r/8/8/8/8/8/8/R3K2R b Kq -",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3",
    ]
    flop_cases = [
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6",
        "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b - e3",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - -",
    ]
    for command, cases in (("flip", flip_cases), ("flop", flop_cases)):
        lines = []
        for fen in cases:
            lines += ["setboard " + fen, command, "savepos", command, "savepos"]
        chunks, _ = outputs(lines)
        for i, fen in enumerate(cases):
            t.equal("%s output" % command, chunks[5 * i + 1], "")
            t.equal("%s once of %s" % (command, fen), saved_fen(chunks[5 * i + 2]),
                    mirror(fen, command == "flip"))
            t.equal("%s twice of %s" % (command, fen), saved_fen(chunks[5 * i + 4]), fen)


@t.case
def flop_drops_castle_rights_its_kings_no_longer_have():
    chunks, _ = outputs(["setboard r3k2r/8/8/8/8/8/8/R3K2R w KQkq -", "flop", "savepos", "O-O",
                         "savepos"])
    t.equal("after flop", saved_fen(chunks[2]), "r2k3r/8/8/8/8/8/8/R2K3R w - -")
    t.equal("castling refused", chunks[3], "Illegal move: O-O\n")


@t.case
def en_passant_after_flip_or_flop_is_taken_cleanly():
    # force keeps the engine from answering: in xboard mode the moves are only recorded.
    cases = [
        ("4k3/8/8/3pP3/8/8/8/4K3 w - d6", "flip", "exd3", "4k3/8/8/8/8/3p4/8/4K3 w - -"),
        ("4k3/8/8/3pP3/8/8/8/4K3 w - d6", "flop", "dxe6", "3k4/8/4P3/8/8/8/8/3K4 b - -"),
    ]
    for fen, command, capture, want in cases:
        r = harness.run(t.binary, stdin="xboard\nforce\nsetboard %s\n%s\n%s\nsavepos\n" %
                        (fen, command, capture), timeout=30)
        t.contains("savepos after %s and %s" % (command, capture), r.stdout,
                   "setboard %s\nFEN save complete.\n" % want)
        t.true("no error after %s" % command, "ERROR" not in r.stdout and "Illegal" not in r.stdout,
               r.stdout)
        t.equal("exit code", r.returncode, 0)


@t.case
def flip_negates_the_score_total():
    fens = [
        "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - -",
        "6k1/5ppp/8/8/8/8/1q3PPP/3R2K1 w - -",
    ]
    for fen in fens:
        chunks, _ = outputs(["setboard " + fen, "score", "flip", "score"])
        totals = [re.search(r"total\.+ *(-?\d+\.\d\d)\n", chunks[i]) for i in (1, 3)]
        t.true("score totals for %s" % fen, all(totals), repr(chunks))
        before, after = (float(m.group(1)) for m in totals)
        t.true("total negated for %s" % fen, before != 0 and after == -before,
               "%s then %s" % (before, after))


# ---- savegame, pgn, tags ---------------------------------------------------------------------

IMMORTAL = ("e4 e5 f4 exf4 Bc4 Qh4+ Kf1 b5 Bxb5 Nf6 Nf3 Qh6 d3 Nh5 Nh4 Qg5 Nf5 c6 g4 Nf6 Rg1 "
            "cxb5 h4 Qg6 h5 Qg5 Qf3 Ng8 Bxf4 Qf6 Nc3 Bc5 Nd5 Qxb2 Bd6 Bxg1 e5 Qxa1+ Ke2 Na6 "
            "Nxg7+ Kd8 Qf6+ Nxf6 Be7#").split()


def savegame_text(stdout):
    m = re.search(r"\[Event .*?PGN save complete\.\n", stdout, re.S)
    t.true("a savegame text", m, stdout[-2000:])
    return mask_date(m.group(0))


TAGS = ('[Event "?"]\n[Site "?"]\n[Date "DATE"]\n[Round "?"]\n[White "unknown"]\n'
        '[WhiteElo ""]\n[Black "Tolvin 23.0 KV"]\n[BlackElo ""]\n[Result "*"]\n')


@t.case
def savegame_golden_texts():
    cases = [
        # A plain game with tags set by hand.
        (IMMORTAL + ["pgn Event Club Match", "pgn Round 3 extra", "pgn WhiteElo 2100",
                     "pgn White Anderssen, Adolf", "pgn Club nothing", "result 1-0"],
         '[Event "Club Match "]\n[Site "?"]\n[Date "DATE"]\n[Round "3"]\n'
         '[White "Anderssen, Adolf "]\n[WhiteElo "2100"]\n[Black "Tolvin 23.0 KV"]\n'
         '[BlackElo ""]\n[Result "1-0"]\n'
         '\n'
         '1. e4 e5 2. f4 exf4 3. Bc4 Qh4+ 4. Kf1 b5 5. Bxb5 Nf6 6. Nf3 \n'
         'Qh6 7. d3 Nh5 8. Nh4 Qg5 9. Nf5 c6 10. g4 Nf6 11. Rg1 cxb5 12. h4 \n'
         'Qg6 13. h5 Qg5 14. Qf3 Ng8 15. Bxf4 Qf6 16. Nc3 Bc5 17. Nd5 \n'
         'Qxb2 18. Bd6 Bxg1 19. e5 Qxa1+ 20. Ke2 Na6 21. Nxg7+ Kd8 22. Qf6+ \n'
         'Nxf6 23. Be7# 1-0\n'),
        # A setboard game with Black to move: the FEN tag, then "1... ".
        (["setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3", "e5", "Nf3",
          "Nc6"],
         TAGS + '[FEN "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"]\n'
         '[SetUp "1"]\n\n1... e5 2. Nf3 Nc6 *\n'),
        # Black to move from the standard position: the FEN of the start with Black to move.
        (["black", "force", "e5", "Nf3"],
         TAGS + '[FEN "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1"]\n'
         '[SetUp "1"]\n\n1... e5 2. Nf3 *\n'),
    ]
    for moves, want in cases:
        # In xboard force mode the moves are recorded and the engine does not answer.
        lines = ["xboard", "force"] + moves + ["savegame"]
        r = harness.run(t.binary, stdin="".join(l + "\n" for l in lines), timeout=60)
        t.equal("savegame after %s" % moves[0], savegame_text(r.stdout),
                want + "PGN save complete.\n")


@t.case
def savegame_lines_are_sixty_characters_and_end_with_a_blank():
    shuffle = ["Nf3", "Nf6", "Ng1", "Ng8"] * 10  # 40 moves
    lines = ["xboard", "force"] + shuffle + ["savegame game.pgn", "savegame /dev/full",
                                             "savegame no/such/dir.pgn"]
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in lines), timeout=60)
    text = r.text("game.pgn")
    t.true("game.pgn written", text is not None)
    movetext = text.split("\n\n", 1)[1].split("\n")
    t.equal("last line", movetext[-1], "")
    body = movetext[:-1]
    t.true("several lines", len(body) >= 3, repr(body))
    for line in body[:-1]:
        t.true("line of at least 60 ending with a blank: %r" % line,
               len(line) >= 60 and line.endswith(" "))
    t.true("last line ends with the result", body[-1].endswith(" *"), body[-1])
    words = " ".join(body).split()
    t.equal("moves", [w for w in words if not w.endswith(".")][:-1], shuffle)
    t.equal("move numbers", [w for w in words if w.endswith(".")],
            ["%d." % n for n in range(1, 21)])
    t.contains("a failed write is reported", r.stdout, "ERROR.  unable to write /dev/full.\n")
    t.contains("a file that cannot be made", r.stdout,
               "unable to open no/such/dir.pgn for write.\n")


@t.case
def pgn_sets_tags_and_tags_prints_them():
    chunks, _ = outputs(["pgn Event Club Match", "pgn Round 3 extra", "pgn Club Match",
                         "pgn BlackElo 1850 x", "pgn Black Some One", "pgn Event", "tags"])
    t.equal("pgn lines print nothing", chunks[:5], [""] * 5)
    t.equal("usage", chunks[5], "usage:  pgn <tag> <value>\n")
    t.equal("tags", mask_date(chunks[6]),
            '[Event "Club Match "]\n[Site "?"]\n[Date "DATE"]\n[Round "3"]\n'
            '[White "unknown"]\n[WhiteElo ""]\n[Black "Some One "]\n[BlackElo "1850"]\n'
            '[Result "*"]\n')


t.main()
