"""The personality command (list, set, save, load, personality files) and the score report."""
import re

import harness
from harness import BANNER, prompt

t = harness.Tests()
P = prompt(1)


def session(lines, **kwargs):
    return harness.run(t.binary, stdin="".join(line + "\n" for line in lines), **kwargs)


def answers(lines, **kwargs):
    """What the program prints for each line, in order (the prompts taken out)."""
    r = session(lines, **kwargs)
    t.true("program ends normally", r.returncode == 0 and not r.timed_out, repr(r))
    t.true("banner first", r.stdout.startswith(BANNER + P), r.stdout[:80])
    parts = re.split(r"(?:White|Black)\(\d+\): ", r.stdout[len(BANNER) + len(P):])
    t.equal("one answer per line", len(parts), len(lines) + 1)
    return parts[:-1]


# ---- The listing, written here from the layout rules and the default values -------------------

def heading(description):
    bar = "=" * 50 + "\n"
    return bar + "=         %-37s  =\n" % description + bar


def scalar(row, description, value):
    return "%3d  %-37s %7d\n" % (row, description, value)


def pair(row, description, mg, eg):
    return "%3d  %-37s %7d (mg) %7d (eg)\n" % (row, description, mg, eg)


def values(vs):
    return "".join("%3d " % v for v in vs)


MG_EG = "    ----------- Middlegame -----------   " + "    ------------- Endgame -----------\n"


def table_line(left, right, label):
    middle = "  |  %d  |" % label if label else "  |     |"
    return "    " + values(left) + middle + "  " + values(right) + "\n"


def board(row, description, left_ranks, right_ranks):
    """left_ranks, right_ranks: eight lists of eight values, rank 8 first."""
    text = "%3d  %-37s\n" % (row, description) + MG_EG
    for i in range(8):
        text += table_line(left_ranks[i], right_ranks[i], 8 - i)
    text += "    ----------------------------------       ---------------------------------\n"
    text += "      a   b   c   d   e   f   g   h        " + "      a   b   c   d   e   f   g   h\n"
    return text


def rank_table(row, description, left, right):
    return "%3d  %-37s\n" % (row, description) + MG_EG + table_line(left, right, 0)


def vector(row, description, first_four):
    return "%3d  %-37s\n" % (row, description) + values(first_four) + "\n"


PAWN_TABLE = [[0] * 8, [70] * 8, [10, 10, 10, 30, 30, 10, 10, 10], [6, 6, 6, 16, 16, 6, 6, 6],
              [3, 3, 3, 13, 13, 3, 3, 3], [1, 1, 1, 10, 10, 1, 1, 1],
              [0, 0, 0, -12, -12, 0, 0, 0], [0] * 8]  # White's, rank 8 first
OUTPOST_EDGE = [0, 1, 4, 4, 4, 4, 1, 0]
OUTPOST_CENTRE = [0, 2, 6, 8, 8, 6, 2, 0]
OUTPOST_WHITE = [[0] * 8, [0] * 8, OUTPOST_EDGE, OUTPOST_CENTRE, OUTPOST_EDGE] + [[0] * 8] * 3
OUTPOST_BLACK = list(reversed(OUTPOST_WHITE))  # Black's block is White's mirrored rank by rank

GOLDEN_ROWS = {
    0: heading("search options"),
    22: pair(22, "wtm bonus", 5, 8),
    23: scalar(23, "draw score", 1),
    31: board(31, "pawn piece/square table (white)", PAWN_TABLE, PAWN_TABLE),
    33: rank_table(33, "passed pawn [rank]", [0, 200, 120, 80, 20, 0, 0, 0],
                   [0, 234, 140, 95, 24, 2, 2, 0]),
    52: board(52, "knight outpost [square]", OUTPOST_BLACK, OUTPOST_WHITE),
    95: vector(95, "king safety tropism vector", [0, 1, 2, 3]),
}


def listing_sections(text):
    """Splits a personality listing into its rows: row number -> the row's lines."""
    sections, current, lines = {}, None, text.splitlines(True)
    i = 0
    while i < len(lines):
        line = lines[i]
        if line.startswith("=" * 50) and i + 2 < len(lines):
            number = HEADINGS.get(lines[i + 1][10:47].rstrip())
            sections[number] = "".join(lines[i:i + 3])
            current = None
            i += 3
            continue
        match = re.match(r"^( {0,2}\d{1,3})  [A-Za-z]", line)
        if match:
            current = int(match.group(1))
            sections[current] = line
        elif current is not None:
            sections[current] += line
        i += 1
    return sections


HEADINGS = {"search options": 0, "raw piece values": 10, "miscellaneous scoring values": 20,
            "pawn evaluation": 30, "knight scoring": 50, "bishop scoring": 60,
            "rook scoring": 70, "queen scoring": 80, "king scoring": 90,
            "development scoring": 110}


@t.case
def listing_of_one_row_of_each_kind():
    (text,) = answers(["personality list"])
    t.true("listing begins and ends with an empty line", text.startswith("\n=") and
           text.endswith("\n\n"))
    sections = listing_sections(text[1:-1])
    t.equal("headings and settings", len(sections), 68)
    for row, want in GOLDEN_ROWS.items():
        t.equal("row %d" % row, sections.get(row), want)


# ---- Setting rows ------------------------------------------------------------------------------

@t.case
def setting_rows_and_their_messages():
    wtm = "wtm bonus" + " " * 28
    got = answers(["personality 22 5", "personality 23", "personality 23 -7", "personality 300 1",
                   "personality -1 1", "personality 0 1", "personality list x",
                   "personality 1 2 3", "personality 22 6 9", "personality 53 1 2 3",
                   "personality 24 0", "personality 24 500", "personality 11 0", "p 12 330",
                   "personality 13 -99999999999", "personality list"])
    want = ["this eval term (%s [22]) requires exactly 2 values, found 1.\n" % wtm,
            "%-37s old:1  new:0\n" % "draw score",
            "%-37s old:0  new:-7\n" % "draw score",
            "ERROR.  evaluation term 300 is not defined\n",
            "ERROR.  evaluation term -1 is not defined\n",
            "ERROR.  evaluation term 0 is not defined\n",  # a heading
            "ERROR.  evaluation term 0 is not defined\n",  # "list" with a word more is row 0
            "this eval term requires exactly 1 value.\n",
            "",
            "this eval term (%-37s [53]) requires exactly 8 values, found 3.\n" %
            "knight king tropism [distance]",
            "%-37s old:100  new:1\n" % "skill level setting",  # kept within 1..100
            "%-37s old:1  new:100\n" % "skill level setting",
            "%-37s old:100  new:1\n" % "pawn value",  # never 0
            "%-37s old:325  new:330\n" % "knight value",
            "%-37s old:325  new:-32767\n" % "bishop value"]  # held within +-32767
    for line_want, line_got, i in zip(want, got, range(len(want))):
        t.equal("answer %d" % i, line_got, line_want)
    sections = listing_sections(got[-1][1:-1])
    t.equal("row 22", sections[22], pair(22, "wtm bonus", 6, 9))
    t.equal("row 23", sections[23], scalar(23, "draw score", -7))
    t.equal("row 53 unchanged", sections[53],
            vector(53, "knight king tropism [distance]", [0, 3, 3, 2]))


@t.case
def far_values_leave_a_search_that_ends():
    # Each of these alone once made a bounded search run on without end: the evaluation beyond
    # the score range, or a reduction below 0 that deepens every null-move and late move.
    settings = [["personality 2 -32767", "personality 7 -32767"],
                ["personality 54 32767 32767 32767 32767"],
                ["personality 64 32767 32767 32767 32767"], ["personality 113 32767"],
                ["personality 113 -32767"], ["personality 112 -32767"],
                ["personality 22 -32767 -32767"], ["personality 35 -32767 -32767"],
                # A check extension where checks abound: two plies keep a line of checks at its
                # depth, so iteration 4 may grow large and ends on the time limit; a longer one
                # would deepen every such line and the first iterations, which never stop on
                # time, would not end.
                ["personality 1 32767", "st 3",
                 "setboard r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -"]]
    for lines in settings:
        r = session(["ponder off", "sd 4"] + lines + ["score", "go", "quit"], timeout=30)
        t.true("%s: the search ends" % lines, not r.timed_out and r.returncode == 0, repr(r))
        t.contains("%s: the engine moves" % lines, r.stdout, "Black(1): ")
        total = re.search(r"total\.{10}( *-?\d+\.\d\d)\n", r.stdout)
        t.true("%s: total within the score range" % lines,
               total and abs(float(total.group(1))) <= 300, r.stdout[-300:])
    reduction, extension = answers(["personality 2 -1", "personality 1 3"])
    t.equal("reduction kept at 0", reduction, "%-37s old:3  new:0\n" % "null-move reduction")
    t.equal("extension kept at 2", extension, "%-37s old:1  new:2\n" % "check extension")


# ---- Personality files -------------------------------------------------------------------------

def parse_file(text):
    """A personality file: row -> values; checks the line forms on the way."""
    lines = text.split("\n")
    t.equal("header", lines[0], "# Tolvin v23.0 KV personality file")
    t.equal("last line", lines[-2:], ["exit", ""])
    rows = {}
    for line in lines[1:-2]:
        single = re.fullmatch(r"personality ([ \d]{3}) ([ -]*\d+)", line)
        many = re.fullmatch(r"personality ([ \d]{3}) ((-?\d+ ){2,})", line)
        t.true("line form", single or many, repr(line))
        m = single or many
        if single:
            t.equal("width", len(m.group(2)), 7)
        rows[int(m.group(1))] = [int(v) for v in m.group(2).split()]
    return rows


def write_file(rows):
    """The file format, written here: a row of several values ends in a blank."""
    text = "# Tolvin v23.0 KV personality file\n"
    for row in sorted(rows):
        vs = rows[row]
        if len(vs) >= 2:
            text += "personality %3d " % row + "".join("%d " % v for v in vs) + "\n"
        else:
            text += "personality %3d %7d\n" % (row, vs[0])
    return text + "exit\n"


@t.case
def save_load_save_gives_the_same_file_over_all_rows():
    defaults = session(["personality save d"])
    t.contains("saving", defaults.stdout, 'saving to file "d.cpf"\n')
    rows = parse_file(defaults.text("d.cpf"))
    t.equal("rows with values", len(rows), 58)
    t.equal("draw score row", rows[23], [1])
    t.equal("tropism vector row", rows[95],
            [0, 1, 2, 3, 4, 5, 11, 20, 32, 47, 65, 86, 110, 137, 167, 200])
    t.equal("table sizes", [len(rows[r]) for r in (31, 52, 33, 54)], [256, 128, 32, 4])
    # New values for every row (1..89, within every row's kept range).
    changed = {r: [(r * 7 + i * 13) % 89 + 1 for i in range(len(vs))] for r, vs in rows.items()}
    changed[1] = [2]  # the check extension is kept at two plies at most
    setting = ["personality %d %s" % (r, " ".join(map(str, vs))) for r, vs in changed.items()]
    first = session(setting + ["personality save a"])
    t.equal("written file", first.text("a.cpf"), write_file(changed))
    second = session(["personality load a", "personality save b.cpf"],
                     files={"a.cpf": first.files["a.cpf"]})
    t.equal("loaded and saved again", second.files.get("b.cpf"), first.files["a.cpf"])
    t.equal("stdout of the load", second.stdout,
            BANNER + P + "Loading personality file a.cpf\n" + P + 'saving to file "b.cpf"\n' + P)


@t.case
def a_personality_file_is_settings_data():
    cpf = ("# comment\n"
           "!touch escaped\n"
           "hash 1M\n"
           "log off\n"
           "personality 23 5\n"
           "pers 22 3 4 -> the rest of the line is a comment\n"
           "personality 21 77\r\n"
           "personality load other\n"
           "personality save written\n"
           "\n"
           "ex\n"
           "personality 23 9\n")
    r = session(["personality load data", "hash", "personality list"],
                files={"data.cpf": cpf, "other.cpf": "personality 23 11\n"})
    skipped = 'WARNING.  data.cpf: only personality lines are read, skipped "%s"\n'
    nested = "WARNING.  personality %s is not done inside a personality file\n"
    want = ("Loading personality file data.cpf\n" + skipped % "!touch escaped" +
            skipped % "hash 1M" + skipped % "log off" + nested % "load" + nested % "save")
    t.equal("load", r.stdout[len(BANNER + P):].split(P)[0], want)
    t.contains("hash table unchanged", r.stdout, P + "hash table memory =    3M bytes.\n" + P)
    t.true("no shell escape, no file written", not r.exists("escaped") and
           not r.exists("written.cpf") and r.exists("log.001"), repr(r.created))
    sections = listing_sections(r.stdout.split(P)[3][1:-1])
    t.equal("row 23", sections[23], scalar(23, "draw score", 5))
    t.equal("row 22", sections[22], pair(22, "wtm bonus", 3, 4))
    t.equal("row 21", sections[21], scalar(21, "bad trade bonus/penalty", 77))


@t.case
def files_that_cannot_be_used():
    got = answers(["personality load missing", "personality save d", "personality load"],
                  files={"d.cpf": None})
    t.equal("missing file", got[0],
            "Loading personality file missing.cpf\nERROR.  Unable to open missing.cpf for reading\n")
    t.equal("directory", got[1], "ERROR.  Unable to open d for writing\n")
    t.equal("no name", got[2], "ERROR.  evaluation term 0 is not defined\n")


@t.case
def file_names_keep_their_folders():
    # "sub.cpf" is what a name cut at its "/" would load.
    r = session(["personality 23 7", "personality save sub/saved", "personality 23 0",
                 "personality load sub/saved", "personality 23 1", "personality load sub/p",
                 "personality 23 2", "personality save nowhere/x"],
                files={"sub/p.cpf": "personality 23 5\nexit\n", "sub.cpf": "personality 23 6\n"})
    t.contains("saved", r.stdout, 'saving to file "sub/saved.cpf"\n')
    t.contains("saved row", r.text("sub/saved.cpf"), "\npersonality  23       7\n")
    t.contains("loaded back", r.stdout, "Loading personality file sub/saved.cpf\n")
    t.contains("its value", r.stdout, "old:7  new:1\n")
    t.contains("the file in the folder", r.stdout, "Loading personality file sub/p.cpf\n")
    t.contains("its value", r.stdout, "old:5  new:2\n")
    t.contains("folder missing", r.stdout, "ERROR.  Unable to open nowhere/x for writing\n")
    t.true("nothing else written", not r.exists("nowhere"), repr(r.created))


@t.case
def default_personality_file_at_start_up():
    r = session(["personality list"], files={"tolvin.cpf": "personality 23 4\nexit\n"})
    start = BANNER + 'using default personality file "tolvin.cpf"\n' + \
        "Loading personality file tolvin.cpf\n" + P
    t.true("announced", r.stdout.startswith(start), r.stdout[:200])
    sections = listing_sections(r.stdout[len(start) + 1:].split(P)[0][:-1])
    t.equal("row 23", sections[23], scalar(23, "draw score", 4))


# ---- The score report --------------------------------------------------------------------------

HEADER = ("note: scores are for the white side\n"
          "                        +-----------white----------+-----------black----------+\n"
          "material.......%s  |    comp     mg      eg   |    comp     mg      eg   |\n")
LABELS = ["pawns", "passed pawns", "knights", "bishops", "rooks", "queens", "kings",
          "development"]
NUMBER = r"( {0,3}-?\d+\.\d\d)"


def centipawns(text):
    t.equal("width of %r" % text, len(text), 7)
    return round(float(text) * 100)


def score_report(fen):
    """Runs score on a position; returns (material, {label: (sum, w[3], b[3])}, races, total)."""
    (text,) = answers(["ponder off", fen, "score"])[2:]
    lines = text.split("\n")
    t.equal("header", "\n".join(lines[:3]) + "\n",
            HEADER % lines[2][15:22])
    terms = {}
    for label, line in zip(LABELS, lines[3:11]):
        pattern = re.escape((label + ".").ljust(15, ".")) + NUMBER + "  \\|" + \
            (" " + NUMBER) * 3 + "  \\|" + (" " + NUMBER) * 3 + "  \\|"
        m = re.fullmatch(pattern, line)
        t.true("line %s" % label, m, repr(line))
        cp = [centipawns(g) for g in m.groups()]
        terms[label] = (cp[0], cp[1:4], cp[4:7])
    m = re.fullmatch(r"pawn races\.\.\.\.\." + NUMBER +
                     r"  \+--------------------------\+--------------------------\+", lines[11])
    t.true("pawn races line", m, repr(lines[11]))
    races = centipawns(m.group(1))
    m = re.fullmatch(r"total\.\.\.\.\.\.\.\.\.\." + NUMBER, lines[12])
    t.true("total line", m, repr(lines[12]))
    t.equal("end", lines[13:], [""])
    return centipawns(lines[2][15:22]), terms, races, centipawns(m.group(1))


def phase_of(fen):
    units = {"n": 3, "b": 3, "r": 5, "q": 9}
    return min(62, sum(units.get(c.lower(), 0) for c in fen.split()[0]))


def flipped(fen):
    """The same position with the colours exchanged and the board mirrored rank by rank."""
    placement, side, castling, ep = fen.split()[:4]
    placement = "/".join(reversed(placement.split("/"))).swapcase()
    castling = "".join(sorted(castling.swapcase(), key="KQkq".index)) if castling != "-" else "-"
    ep = ep if ep == "-" else ep[0] + str(9 - int(ep[1]))
    return " ".join([placement, "b" if side == "w" else "w", castling, ep])


POSITIONS = [
    "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq -",
    "r4rk1/pp3ppp/2n1b3/3p4/3P1B2/2N2N2/PP3PPP/R4RK1 b - -",
    "6k1/5pp1/8/P7/8/8/5PPP/6K1 w - -",  # no pieces, a passed pawn: the pawn race term
    "4k3/8/8/8/8/8/4P3/4K3 w - -",
]


@t.case
def score_report_layout_and_sums():
    for fen in POSITIONS:
        material, terms, races, total = score_report(fen)
        phase = phase_of(fen)
        for label, (both, white, black) in terms.items():
            for side, (comp, mg, eg) in (("white", white), ("black", black)):
                taper = int((mg * phase + eg * (62 - phase)) / 62)  # truncated toward zero
                t.equal("%s %s comp in %s" % (label, side, fen), comp, taper)
            t.equal("%s sum in %s" % (label, fen), both, white[0] + black[0])


@t.case
def score_report_of_the_start_position():
    material, terms, races, total = score_report(
        "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -")
    t.equal("material with the wtm bonus", material, 5)
    t.equal("total", total, 5)  # the wtm bonus, tapered at the full phase
    for label, (both, white, black) in terms.items():
        t.equal("%s: black mirrors white" % label, black, [-v for v in white])
    t.equal("races", races, 0)


@t.case
def score_report_of_the_mirrored_position_is_negated():
    for fen in POSITIONS:
        one, other = score_report(fen), score_report(flipped(fen))
        t.equal("material of %s" % fen, other[0], -one[0])
        t.equal("races of %s" % fen, other[2], -one[2])
        t.equal("total of %s" % fen, other[3], -one[3])
        for label in LABELS:
            a, b = one[1][label], other[1][label]
            t.equal("%s of %s" % (label, fen), (b[0], b[1], b[2]),
                    (-a[0], [-v for v in a[2]], [-v for v in a[1]]))


t.main()
