"""The board editor, analyze mode and the tablebase line at the console: editor scripts and the
FEN they leave (castle rights derived), analyze mode through a pipe and at a terminal, and the
line of best moves from table files the tests' own solver wrote."""
import os
import re
import subprocess
import tempfile

import harness

t = harness.Tests()
PROMPT = re.compile(r"(?:White|Black)\(\d+\): |edit\((?:white|black)\): ")
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR"


def run(lines, files=None, timeout=60):
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in ["ponder off"] + lines),
                    files=files, timeout=timeout)
    t.true("no time-out", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


def saved_fen(text):
    m = re.search(r"setboard (.*)\nFEN save complete\.\n", text)
    t.true("a savepos line", m, repr(text[-500:]))
    return m.group(1)


# ---- Board editor ----------------------------------------------------------------------------

WHITE_SETUP = ["Ra1", "Nb1", "Bc1", "Qd1", "Ke1", "Bf1", "Ng1", "Rh1"] + \
    [f + "2" for f in "abcdefgh"]
# Black's pieces typed with capital letters: the colour comes from "c", not from the case.
BLACK_SETUP = ["Ra8", "Nb8", "Bc8", "Qd8", "Ke8", "Bf8", "Ng8", "Rh8"] + \
    [f + "7" for f in "abcdefgh"]


@t.case
def editor_scripts_give_their_positions_and_castle_rights():
    cases = [
        ("the starting set-up gets every right",
         ["#"] + WHITE_SETUP + ["c"] + BLACK_SETUP + ["."], START + " w KQkq -"),
        ("full home ranks with two knights swapped get none",
         ["#"] + WHITE_SETUP + ["c"] + BLACK_SETUP + ["white", "Nb8", "black", "nb1", "end"],
         "rNbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RnBQKBNR w - -"),
        ("rights from the king and rook squares",
         ["#", "Ke1", "Rh1", "Ra1", "c", "ke8", "ra8", "rh7", "end"], "r3k3/7r/8/8/8/8/8/R3K2R w KQq -"),
        ("a king off its square has none",
         ["#", "Kf1", "Rh1", "Ra1", "c", "Ke8", "Rh8", "end"], "4k2r/8/8/8/8/8/8/R4K1R w k -"),
        ("x empties a square, two letters place a pawn of the colour",
         ["#", "Ke1", "c", "Ke8", "e5", "white", "e4", "xe4", "d4", "Xd1", "end"],
         "4k3/8/8/4p3/3P4/8/8/4K3 w - -"),
        ("the edit starts from the game position",
         ["xe2", "e4", "."], "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -"),
    ]
    for what, script, want in cases:
        r = run(["edit"] + script + ["savepos"])
        t.equal(what, saved_fen(r.stdout), want)


@t.case
def editor_prompts_reports_and_shows_the_board_being_edited():
    r = run(["edit", "#", "Ke1", "c", "ke8", "zz", "q9z", "qqqq", "wa1", "d", ".", "savepos"])
    chunks = PROMPT.split(r.stdout)[2:]
    t.equal("prompts", re.findall(r"edit\((?:white|black)\): ", r.stdout),
            ["edit(white): "] * 3 + ["edit(black): "] * 7)
    t.equal("unknown square", chunks[5], "unrecognized square zz\n")
    t.equal("square off the board", chunks[6], "unrecognized square q9z\n")
    t.equal("unknown word", chunks[7], "unrecognized piece qqqq\n")
    t.equal("a letter that is no piece is passed over", chunks[8], "")
    t.true("the board being edited", chunks[9].startswith("\n       +---+") and
           "<K>" in chunks[9] and "-K-" in chunks[9] and "-P-" not in chunks[9], repr(chunks[9]))
    t.equal("position", saved_fen(r.stdout), "4k3/8/8/8/8/8/8/4K3 w - -")


@t.case
def editor_falls_back_to_the_initial_position_and_keeps_black_to_move():
    r = run(["setboard 4k3/8/8/8/8/8/8/4K3 w - -", "edit", "#", "Ke1", ".", "savepos"])
    t.contains("fault reported", r.stdout,
               "illegal position, no black king\nIllegal position, using normal initial chess position\n")
    t.equal("normal initial position, not the stored start", saved_fen(r.stdout), START + " w KQkq -")
    r = run(["setboard 4k3/8/8/8/8/8/8/4K3 b - -", "edit", "Qd1", ".", "savepos", "history"])
    t.equal("black to move", saved_fen(r.stdout), "4k3/8/8/8/8/8/8/3QK3 b - -")


@t.case
def editor_input_that_ends_leaves_the_position_whole():
    # The input file ends inside the editor: its edits are dropped, the game goes on as it was.
    fen = "r3k2r/8/8/8/8/8/8/R3K2R w KQkq -"
    r = run(["setboard " + fen, "input e.txt", "savepos", "edit", "xa1", ".", "savepos"],
            files={"e.txt": "edit\n#\nKe1\nke8\n"})
    t.true("no prompt from a file", r.stdout.count("edit(white): ") == 2, r.stdout)
    fens = re.findall(r"setboard (.*)\nFEN save complete\.\n", r.stdout)
    t.equal("position kept, then edited", fens, [fen, "r3k2r/8/8/8/8/8/8/4K2R w Kkq -"])


@t.case
def editor_under_xboard_echoes_its_commands_to_the_log():
    r = run(["xboard", "edit", "#", "Ke1", "c", "Ke8", ".", "savepos"])
    t.true("no prompt", "edit(" not in r.stdout, r.stdout)
    t.equal("position", saved_fen(r.stdout), "4k3/8/8/8/8/8/8/4K3 w - -")
    t.contains("echo", r.text("log.001"), "edit.command:#\nedit.command:Ke1\nedit.command:c\n"
               "edit.command:Ke8\nedit.command:.\n")


# ---- Analyze mode ----------------------------------------------------------------------------

ANALYZE_PROMPT = re.compile(r"analyze\.(?:White|Black)\(\d+\): ")


@t.case
def analyze_mode_through_a_pipe():
    r = run(["sd 3", "analyze", "e4", "back", "exit", "savepos"])
    t.contains("banner", r.stdout, 'Analyze Mode: type "exit" to terminate.\n')
    t.equal("prompts", ANALYZE_PROMPT.findall(r.stdout),
            ["analyze.White(1): ", "analyze.Black(1): ", "analyze.White(1): "])
    t.contains("the move played", r.stdout, "analyze.White(1): e4\nWhite(1): e4\n")
    t.contains("the end", r.stdout, "analyze.White(1): exit\nanalyze complete.\n")
    t.equal("taken back", saved_fen(r.stdout), START + " w KQkq -")


@t.case
def analyze_mode_takes_back_with_b_ba_and_back_and_passes_timeleft_over():
    r = run(["sd 2", "analyze", "e4", "e5", "Nf3", "b", "ba", "back 0", "timeleft 100", "xyz",
             "back 5", "d4", "exit", "savepos"])
    t.equal("prompts", [p[8:-2] for p in ANALYZE_PROMPT.findall(r.stdout)],
            ["White(1)", "Black(1)", "White(2)", "Black(2)", "White(2)", "Black(1)", "Black(1)",
             "Black(1)", "Black(1)", "White(1)", "Black(1)"])
    t.contains("timeleft dropped, prompt again", r.stdout,
               "analyze.Black(1): timeleft 100\nanalyze.Black(1): xyz\nillegal move: xyz\n")
    t.contains("timeleft in the log", r.text("log.001"), "timeleft 100\n")
    t.equal("position", saved_fen(r.stdout), "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -")


@t.case
def analyze_mode_at_a_terminal_is_stopped_by_typed_lines():
    # No depth limit: each search runs until a line is typed; "b" must take back, not reach the
    # "batch" command.
    s = harness.Session(t.binary, timeout=60)
    s.expect(harness.prompt(1))
    s.send("ponder off")
    s.expect(harness.prompt(1))
    s.send("analyze")
    s.expect('Analyze Mode: type "exit" to terminate.\n')
    s.send("e4")
    # The move is played, and the next search has begun.
    s.expect("analyze.White(1): White(1): e4\n")
    s.expect("variation (1)\n")
    s.send("b")
    s.expect("analyze.Black(1): ")
    s.send("exit")
    s.expect("analyze.White(1): ")
    s.expect("analyze complete.\n")
    s.send("savepos")
    t.equal("position", saved_fen(s.expect("FEN save complete.\n")), START + " w KQkq -")
    r = s.close()
    t.true("no batch usage", "usage:  batch" not in r.stdout, r.stdout[-2000:])
    t.equal("exit code", r.returncode, 0)


# ---- Tablebase line --------------------------------------------------------------------------

def generate(*fens):
    """The generator's plain three-man tables (path -> bytes) and its report lines."""
    generator = os.environ.get("TOLVIN_TB_GENERATOR")
    t.true("generator given", generator, "TOLVIN_TB_GENERATOR is not set")
    with tempfile.TemporaryDirectory(prefix="tolvin-tb-") as directory:
        done = subprocess.run([generator, directory, "plain"] + list(fens), capture_output=True,
                              text=True, timeout=120)
        t.equal("generator exit code", done.returncode, 0)
        files = {}
        for name in os.listdir(directory):
            with open(os.path.join(directory, name), "rb") as f:
                files["TB/" + name] = f.read()
    return files, done.stdout.splitlines()


TABLES, REPORT = generate()


def longest(table):
    for line in REPORT:
        name, moves, fen = line.split(" ", 2)
        if name == table:
            return int(moves), fen
    raise AssertionError("no longest win of " + table)


def tablebase_line(setup, fen, extra=()):
    r = run(["egtb"] + setup + ["setboard " + fen, "savepos", "egtb"] + list(extra) + ["savepos"],
            files=TABLES)
    chunks = PROMPT.split(r.stdout)
    n = len(extra)
    before, text, after = chunks[-4 - n], chunks[-3 - n], chunks[-2]
    t.equal("position left as found", saved_fen(after), saved_fen(before))
    return text


@t.case
def tablebase_line_of_the_longest_wins_mates_in_the_solvers_number_of_moves():
    for table in ("krk", "kqk"):
        moves, fen = longest(table)
        text = tablebase_line([], fen)
        lines = text.split("\n")[:-1]
        for line in lines[:-1]:
            t.true("wrapped at a blank among characters 64 to 79", 64 <= len(line) <= 79, repr(line))
        flat = " ".join(lines)
        t.true("ends in mate", flat.endswith("#"), flat)
        numbers = [int(n) for n in re.findall(r"(\d+)\.", flat)]
        t.equal("numbered moves of %s" % table, numbers, list(range(1, moves + 1)))
        t.true("no '!' on the mate", not flat.endswith("#!"), flat)
        # The moves are legal and end in mate: played in force mode, the solver's value of the
        # last position is "mated in 0".
        played = [w.rstrip("!") for w in flat.split() if not re.fullmatch(r"\d+\.", w)]
        r = run(["xboard", "force", "setboard " + fen] + played + ["savepos"])
        t.true("no illegal move", "Illegal" not in r.stdout, r.stdout[-1000:])
        _, values = generate(saved_fen(r.stdout))
        t.equal("solver's value at the end of the %s line" % table, values[-1],
                saved_fen(r.stdout) + ": mated in 0")


@t.case
def tablebase_line_numbers_black_and_never_marks_a_single_legal_move():
    # Black has one legal move (Kb8, out of the queen's check); then White mates.
    text = tablebase_line([], "k7/8/1K6/8/8/8/8/7Q b - -")
    t.true("line", re.fullmatch(r"1\. \.\.\. Kb8 2\. Q[a-h][1-8]#\n", text), repr(text))
    text = tablebase_line(["display nomovenum"], "k7/8/1K6/8/8/8/8/7Q b - -")
    t.true("without move numbers", re.fullmatch(r" Kb8 Q[a-h][1-8]#\n", text), repr(text))
    # A draw ends at a repetition: no mate in it.
    text = tablebase_line([], "8/8/8/8/8/3k4/3P4/3K4 w - -")
    t.true("draw line", text.startswith("1. ") and "#" not in text, repr(text))


@t.case
def tablebase_line_prints_nothing_without_a_table_value():
    for fen in ("4k3/8/8/8/8/8/8/R3K3 w Q -",    # White may still castle
                "r3k3/8/8/8/8/8/8/4K3 w q -",    # so may Black
                "4k3/8/8/8/8/8/8/2BNK3 w - -"):  # no table of the material
        t.equal("nothing for " + fen, tablebase_line([], fen), "")
    r = run(["egtb"])  # no tables on the path: the command registers, it draws no line
    t.contains("nothing found", r.stdout, "0 piece tablebase files found\n")


t.main()
