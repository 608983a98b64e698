"""PGN import at the console: read and reada of PGN files in the styles real files have (and of
typed moves), followed by savegame; load of a titled set-up file. No line of a file runs as a
command."""
import os
import re
import time

import harness
from harness import BANNER, prompt

t = harness.Tests()
FIXTURES = os.path.join(os.environ.get("TOLVIN_FIXTURES",
                                       os.path.join(os.path.dirname(__file__), "..", "fixtures")),
                        "pgn")
PROMPT = re.compile(r"(?:White|Black)\(\d+\): ")


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def fixtures(*names):
    return {name: fixture(name) for name in names}


def run(lines, files, timeout=60):
    r = harness.run(t.binary, stdin="ponder off\n" + "".join(l + "\n" for l in lines),
                    files=files, timeout=timeout)
    t.true("no time-out", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


def saved_game(stdout):
    """The last savegame text, its date masked."""
    end = stdout.rfind("PGN save complete.\n")
    start = stdout.rfind("[Event ", 0, end)
    t.true("a savegame text", end >= 0 and start >= 0, stdout[-3000:])
    game = stdout[start:end + len("PGN save complete.\n")]
    return re.sub(r'\[Date "\d{4}\.\d\d\.\d\d"\]', '[Date "DATE"]', game)


def movetext(game):
    """The moves of a savegame text, without move numbers and result."""
    body = game.split("\n\n", 1)[1].replace("PGN save complete.\n", "")
    words = body.split()
    return [w for w in words if not re.fullmatch(r"\d+\.(\.\.)?", w)][:-1]


def tags(game):
    return dict(re.findall(r'^\[(\w+) "(.*)"\]$', game, re.M))


OPERA = ("e4 e5 Nf3 d6 d4 Bg4 dxe5 Bxf3 Qxf3 dxe5 Bc4 Nf6 Qb3 Qe7 Nc3 c6 Bg5 b5 Nxb5 cxb5 "
         "Bxb5+ Nbd7 O-O-O Rd8 Rxd7 Rxd7 Rd1 Qe6 Bxd7+ Nxd7 Qb8+ Nxb8 Rd8#").split()


@t.case
def games_of_tournament_server_and_windows_files():
    cases = [
        # Tournament tags (titles, EventDate, FideId, RatingDiff), NAGs, comments holding
        # brackets, nested variations.
        ("tournament.pgn",
         '[Event "Casual Game"]\n[Site "Paris FRA"]\n[Date "DATE"]\n[Round "?"]\n'
         '[White "Morphy, Paul"]\n[WhiteElo "2690"]\n[Black "Duke Karl / Count Isouard"]\n'
         '[BlackElo "?"]\n[Result "1-0"]\n\n'
         "1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 \n"
         "Nf6 7. Qb3 Qe7 8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 \n"
         "12. O-O-O Rd8 13. Rxd7 Rxd7 14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ \n"
         "Nxb8 17. Rd8# 1-0\n"),
        # A byte-order mark, CRLF, SetUp and FEN with Black to move, "e.p." as a word of its
        # own and glued to the move, a "*" result; the second game of the file is not read.
        ("windows_setup.pgn",
         '[Event "Training"]\n[Site "Home"]\n[Date "DATE"]\n[Round "-"]\n'
         '[White "Student"]\n[WhiteElo ""]\n[Black "Coach"]\n[BlackElo ""]\n'
         '[Result "*"]\n'
         '[FEN "rnbqkbnr/pp1ppppp/8/2p1P3/8/8/PPPP1PPP/RNBQKBNR b KQkq -"]\n'
         '[SetUp "1"]\n\n'
         "1... d5 2. exd6 Qxd6 3. d4 cxd4 4. c4 dxc3 5. Nxc3 Nf6 *\n"),
    ]
    for name, want in cases:
        r = run(["read " + name, "savegame"], fixtures(name))
        t.equal("savegame after read %s" % name, saved_game(r.stdout),
                want + "PGN save complete.\n")
    # What read prints: the moves, eight moves to a line, then the time-control notice.
    r = run(["read tournament.pgn"], fixtures("tournament.pgn"))
    t.equal("read output", PROMPT.split(r.stdout)[2],
            "e4 e5 Nf3 d6 d4 Bg4 dxe5 Bxf3 Qxf3 dxe5 Bc4 Nf6 Qb3 Qe7 Nc3 c6 \n"
            "Bg5 b5 Nxb5 cxb5 Bxb5+ Nbd7 O-O-O Rd8 Rxd7 Rxd7 Rd1 Qe6 Bxd7+ Nxd7 Qb8+ Nxb8 \n"
            "Rd8# NOTICE: 44 moves to next time control\n\n")
    t.true("Black to move after the mate", r.stdout.endswith(prompt(17, "Black")), r.stdout[-100:])


@t.case
def server_export_with_clock_comments_on_one_long_line():
    data = fixture("server_export.pgn")
    t.true("a movetext line over 4095 characters",
           max(len(line) for line in data.split(b"\n")) > 4095)
    r = run(["read server_export.pgn", "savegame"], {"server_export.pgn": data})
    game = saved_game(r.stdout)
    opening = ("e4 e5 Nf3 Nc6 Bb5 a6 Ba4 Nf6 O-O Be7 Re1 b5 Bb3 d6 c3 O-O h3 Nb8 d4 Nbd7 Nbd2 "
               "Bb7 Bc2 Re8 Nf1 Bf8 Ng3 g6").split()
    t.equal("moves", movetext(game), opening + ["Kh1", "Kh8", "Kg1", "Kg8"] * 34 +
            ["a4", "c5", "d5", "c4"])
    want = {"Event": "Rated Blitz game", "Site": "https://lichess.org/x7Kq2fRb",
            "White": "knightshuffler", "Black": "zugzwang_zoe", "WhiteElo": "2215",
            "BlackElo": "2198", "Result": "1/2-1/2", "Round": "?"}
    got = tags(game)
    t.equal("tags", {k: got.get(k) for k in want}, want)
    t.true("the game ends on move 85 with White to move", r.stdout.endswith(prompt(85)))


@t.case
def a_fen_tag_belongs_to_its_own_game():
    # The second read starts from the standard position: the FEN of the first game is gone, and
    # read stopped before the second game of the first file (its tags untouched).
    r = run(["read windows_setup.pgn", "tags", "read tournament.pgn", "savegame"],
            fixtures("windows_setup.pgn", "tournament.pgn"))
    chunks = PROMPT.split(r.stdout)
    t.contains("tags of the first game only", chunks[3], '[Event "Training"]\n')
    t.contains("tags of the first game only", chunks[3], '[Result "*"]\n')
    game = saved_game(r.stdout)
    t.true("no FEN tag", "[FEN" not in game and "[SetUp" not in game, game)
    t.equal("moves", movetext(game), OPERA)


@t.case
def an_illegal_move_is_reported_and_passed_over():
    r = run(["read illegal_move.pgn", "savegame"], fixtures("illegal_move.pgn"))
    chunk = PROMPT.split(r.stdout)[2]
    t.equal("read output", chunk,
            "e4 e5 Nf3 Nc6 \n"
            "ERROR!  move 3: Bb6 is illegal (line 9)\n"
            "ERROR!  move 3: a6 is illegal (line 9)\n"
            "Bb5 Nf6 O-O NOTICE: 57 moves to next time control\n\n")
    t.equal("moves", movetext(saved_game(r.stdout)), "e4 e5 Nf3 Nc6 Bb5 Nf6 O-O".split())


@t.case
def reada_adds_to_the_game_and_typed_moves_end_at_exit():
    lines = ["read", "e4 e5", "Nf3 {a comment} Nc6 Bb4", "exit", "reada", "Bb5", "exit",
             "savegame"]
    r = run(lines, {})
    # A prompt before every token read, whether or not a new line is needed for it.
    t.contains("typed read", r.stdout,
               'type "exit" to terminate.\n'
               "read.White(1): read.Black(1): read.White(2): read.Black(2): read.White(3): "
               "illegal move.\nread.White(3): NOTICE: 58 moves to next time control\n")
    t.contains("typed reada", r.stdout,
               'type "exit" to terminate.\n'
               "read.White(3): read.Black(3): NOTICE: 58 moves to next time control\n")
    t.equal("moves", movetext(saved_game(r.stdout)), "e4 e5 Nf3 Nc6 Bb5".split())
    # reada of a file adds its moves to the game.
    r = run(["read tournament.pgn", "undo", "reada tail.pgn", "savegame"],
            dict(fixtures("tournament.pgn"), **{"tail.pgn": "17. Rd8#\n"}))
    t.equal("moves after reada", movetext(saved_game(r.stdout)), OPERA)


@t.case
def missing_and_unreadable_files_change_nothing():
    r = run(["e4", "read nosuch.pgn", "reada nosuch.pgn", "read sub", "load nosuch.txt x",
             "load", "savepos"], {"sub": None}, timeout=120)
    t.contains("read", r.stdout, "file nosuch.pgn does not exist.\n")
    t.contains("reada", r.stdout, "file nosuch.pgn does not exist.\n")
    t.contains("a directory", r.stdout, "file sub does not exist.\n")
    t.contains("load", r.stdout, "file does not exist.\n")
    t.contains("load usage", r.stdout, "usage:  input <filename> title\n")


@t.case
def end_of_file_inside_the_tags_reads_nothing_and_closes_the_file():
    session = harness.Pipe(t.binary, files=fixtures("tags_only.pgn"), timeout=60)
    session.send("ponder off")
    session.send("read tags_only.pgn")
    session.send("savepos")
    session.expect("FEN save complete.\n")
    path = os.path.join(session.directory, "tags_only.pgn")
    fd_dir = "/proc/%d/fd" % session.pid
    open_files = [os.readlink(os.path.join(fd_dir, fd)) for fd in os.listdir(fd_dir)]
    session.send("tags")
    session.expect('[Result "*"]\n')
    r = session.close()
    t.true("the PGN file is closed", os.path.realpath(path) not in open_files, repr(open_files))
    t.true("no NOTICE line", "NOTICE" not in r.stdout, r.stdout)
    t.contains("tags read", r.stdout, '[Event "Cut short"]\n[Site "Nowhere"]\n')


@t.case
def file_lines_never_run_as_commands():
    hostile = ('[Event "x"]\n[FEN "4k3/8/8/8/8/8/8/4K3 w - -; savepos evil1.fen"]\n\n'
               "1. Ke2 ! touch evil2 {savepos evil3.fen} exit savepos evil4.fen\n")
    r = run(["read hostile.pgn", "savegame", "load positions.txt Lucena", "savepos"],
            dict(fixtures("positions.txt"), **{"hostile.pgn": hostile}))
    t.equal("files made", [f for f in r.created if not re.fullmatch(r"(log|game)\.\d+", f)], [])
    chunks = PROMPT.split(r.stdout)
    # The read game: from the FEN tag, one move; the other words are no moves; "exit" ends it.
    t.equal("read", chunks[2], "Ke2 \nERROR!  move 1: touch is illegal (line 4)\n"
            "ERROR!  move 1: evil2 is illegal (line 4)\nNOTICE: 60 moves to next time control\n\n")
    game = saved_game(r.stdout)
    t.contains("FEN tag", game, '[FEN "4k3/8/8/8/8/8/8/4K3 w - -"]\n')
    t.equal("moves", movetext(game), ["Ke2"])
    t.equal("load sets the titled position", chunks[4], "")
    t.equal("position", chunks[5], "setboard 1K1k4/1P6/8/8/8/8/r7/2R5 w - -\nFEN save complete.\n")


@t.case
def load_finds_the_titled_setup():
    r = run(["load positions.txt Philidor", "savepos", "load positions.txt e4", "savepos",
             "load positions.txt Nothing", "savepos"], fixtures("positions.txt"))
    chunks = PROMPT.split(r.stdout)
    t.equal("Philidor", chunks[3], "setboard 4k3/8/8/8/8/8/8/4K3 w - -\nFEN save complete.\n")
    t.equal("after 1. e4", chunks[5],
            "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\nFEN save complete.\n")
    t.equal("no such title: unchanged", chunks[6], "")
    t.equal("unchanged", chunks[7],
            "setboard rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\nFEN save complete.\n")


t.main()
