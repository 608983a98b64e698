"""Annotation at the console: annotate, annotateh and annotatet write the engine's lines beside
the moves of a PGN file as PGN, HTML and LaTeX. The outputs of a fixed-depth search on one thread
are compared with golden files, read back through the program's own PGN reader, and checked for
escaped outside text, well-formed documents and one header per game.

TOLVIN_UPDATE_GOLDEN=1 rewrites the golden files from the program's output (check them by eye)."""
import html.parser
import os
import re

import harness

t = harness.Tests()
FIXTURES = os.path.join(os.environ.get("TOLVIN_FIXTURES",
                                       os.path.join(os.path.dirname(__file__), "..", "fixtures")),
                        "annotate")
UPDATE = os.environ.get("TOLVIN_UPDATE_GOLDEN") == "1"
# One search thread, a fixed depth far inside the time limit: the same lines on every run.
SETTINGS = ["ponder off", "mt 0", "sd 4"]


def fixture(name):
    with open(os.path.join(FIXTURES, name), "rb") as f:
        return f.read()


def run(lines, files, settings=SETTINGS, timeout=240):
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in settings + lines + ["quit"]),
                    files=files, timeout=timeout)
    t.true("no time-out", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    return r


def games(text):
    """The games of a PGN text, each from its first tag line."""
    starts = [m.start() for m in re.finditer(r"^\[Event ", text, re.M)]
    return [text[a:b] for a, b in zip(starts, starts[1:] + [len(text)])]


class TagBalance(html.parser.HTMLParser):
    """Every element that has an end tag is closed, in order; the void ones need none."""
    VOID = {"br", "img", "link", "meta", "hr"}

    def __init__(self):
        super().__init__()
        self.open, self.faults, self.elements = [], [], []

    def handle_starttag(self, tag, attrs):
        self.elements.append(tag)
        if tag not in self.VOID:
            self.open.append(tag)

    def handle_endtag(self, tag):
        if tag in self.VOID:
            return
        if not self.open or self.open[-1] != tag:
            self.faults.append("</%s> with %s open" % (tag, self.open))
        else:
            self.open.pop()


def check_html_balanced(text):
    p = TagBalance()
    p.feed(text)
    p.close()
    t.equal("HTML faults", p.faults, [])
    t.equal("HTML left open", p.open, [])
    t.equal("one document", (p.elements.count("html"), p.elements.count("body")), (1, 1))
    return p.elements


def check_latex_braces(text):
    """Braces (other than the escaped \\{ and \\}) never close more than they opened, and all
    are closed at the end; one document."""
    depth = 0
    for c in re.sub(r"\\[{}]", "", text):
        depth += {"{": 1, "}": -1}.get(c, 0)
        t.true("no brace closed that was not opened", depth >= 0)
    t.equal("open braces at the end", depth, 0)
    t.equal("one document", (text.count("\\begin{document}"), text.count("\\end{document}")), (1, 1))
    t.equal("mainline environments closed",
            text.count("\\begin{mainline}"), text.count("\\end{mainline}"))


# ---- Evaluation symbols in the written comments ----------------------------------------------

def white_score(text):
    if "Mat" in text:
        return -100000 if text.startswith("-") else 100000
    return round(float(text) * 100)


def symbol_row(score):
    for bound, row in ((150, 0), (70, 1), (30, 2)):
        if score > bound:
            return row
    for bound, row in ((-150, 3), (-70, 4), (-30, 5)):
        if score < bound:
            return row
    return 6


SYMBOLS = {
    "can": ["$18", "$16", "$14", "$19", "$17", "$15", "$10"],
    "html": ["+-", "+/-", "+=", "-+", "-/+", "=+", "="],
    "tex": ["\\wdecisive", "\\wupperhand", "\\wbetter", "\\bdecisive", "\\bupperhand", "\\bbetter",
            "\\equal"],
}
COMMENT = {
    "can": re.compile(r"^ +\(\{(?:suggested )?\d+:(\S+)\} .* (\S+)\)$", re.M),
    "html": re.compile(r"^ +\(\{(?:suggested )?\d+:(\S+)\} .* (\S+)\)<br>$", re.M),
    "tex": re.compile(r"^ +(?:\\begin\{variation\}\\\{\d+:(\S+)\\\} .* (\S+)$"
                      r"|\(\{suggested \d+:(\S+)\} .* (\S+)\)\\\\$)", re.M),
}


def check_symbols(kind, text):
    """Each comment's symbol is the one its score (from White's side) calls for; returns the
    number of comments."""
    count = 0
    for m in COMMENT[kind].finditer(text):
        score, symbol = (m.group(1), m.group(2)) if m.group(1) else (m.group(3), m.group(4))
        t.equal("symbol of " + m.group(0).strip(), symbol, SYMBOLS[kind][symbol_row(white_score(score))])
        count += 1
    return count


# ---- Golden outputs --------------------------------------------------------------------------

ANNOTATE_TWO = [
    "annotate two_games.pgn wb 1-999 0.3 100",
    "annotateh two_games.pgn wb 1-999 0.3 100 2",
    "annotatet two_games.pgn wb 1-999 0.3 100 2",
]


@t.case
def golden_outputs_of_two_games_one_from_a_set_up_position_with_black_to_move():
    r = run(ANNOTATE_TWO, {"two_games.pgn": fixture("two_games.pgn")})
    for kind in ("can", "html", "tex"):
        name = "two_games.pgn." + kind
        got = r.text(name)
        t.true(name + " written", got is not None)
        if UPDATE:
            with open(os.path.join(FIXTURES, name), "w") as f:
                f.write(got)
        t.equal(name, got, fixture(name).decode())
        t.true("comments in " + name, check_symbols(kind, got) >= 10)
    check_html_balanced(r.text("two_games.pgn.html"))
    check_latex_braces(r.text("two_games.pgn.tex"))
    # Each move is shown as the game loop shows moves; the set-up game's first is Black's.
    shown = "".join(re.findall(r"^(?:White|Black)\(\d+\): \S+\n", r.stdout, re.M))
    t.contains("moves shown", shown, "White(7): Be2\nBlack(7): Nf3#\nBlack(1): e5\nWhite(2): Qh5\n")


@t.case
def the_pgn_output_reads_back_through_the_programs_own_reader():
    source = fixture("two_games.pgn").decode()
    r = run(ANNOTATE_TWO[:1], {"two_games.pgn": source})
    annotated = games(r.text("two_games.pgn.can"))
    originals = games(source)
    t.equal("games written", len(annotated), len(originals))
    files, lines = {}, []
    for i, (a, o) in enumerate(zip(annotated, originals)):
        files["a%d.pgn" % i] = a
        files["o%d.pgn" % i] = o
        lines += ["read a%d.pgn" % i, "savegame a%d.out" % i, "read o%d.pgn" % i, "savegame o%d.out" % i]
    back = run(lines, files, settings=["ponder off"])
    for i in range(len(originals)):
        mask = lambda text: re.sub(r'\[Date "\d{4}\.\d\d\.\d\d"\]', '[Date "DATE"]', text)
        read_back, original = mask(back.text("a%d.out" % i)), mask(back.text("o%d.out" % i))
        t.equal("game %d read back" % (i + 1), read_back, original)
    t.contains("the set-up game starts from its own position", back.text("a1.out"),
               '[FEN "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -"]\n')


# ---- Outside text ----------------------------------------------------------------------------

@t.case
def markup_and_commands_in_tags_and_comments_come_out_escaped():
    r = run(["annotate hostile.pgn wb 1-999 0 10", "annotateh hostile.pgn wb 1-999 0 10",
             "annotatet hostile.pgn wb 1-999 0 10"], {"hostile.pgn": fixture("hostile.pgn")},
            settings=["ponder off", "mt 0", "sd 2"])
    pgn, page, tex = (r.text("hostile.pgn." + k) for k in ("can", "html", "tex"))
    t.true("PGN header", pgn.startswith(
        '[Event "<script>alert(\'e\')</script>"]\n'
        '[Site "\\\\input{/etc/passwd} & more"]\n'
        '[Date "2020.01.01"]\n'
        '[Round "1_2 #3 $4 %5 ^6 ~7"]\n'
        '[White "Mallory \\"the quote\\" <b>bold</b>"]\n'
        '[WhiteElo "<i>2000</i>"]\n'
        '[Black "Eve {brace} \\\\backslash"]\n'
        '[BlackElo ""]\n'
        '[Result "1-0 {x} [Event"]\n'), pgn[:600])
    t.true("a result that is none stands as *", pgn.endswith("\n       * \n"), pgn[-100:])
    t.contains("HTML header", page,
               '[Event "&lt;script&gt;alert(\'e\')&lt;/script&gt;"]<br>\n'
               '[Site "\\input{/etc/passwd} &amp; more"]<br>\n'
               '[Date "2020.01.01"]<br>\n'
               '[Round "1_2 #3 $4 %5 ^6 ~7"]<br>\n'
               '[White "Mallory &quot;the quote&quot; &lt;b&gt;bold&lt;/b&gt;"]<br>\n'
               '[WhiteElo "&lt;i&gt;2000&lt;/i&gt;"]<br>\n'
               '[Black "Eve {brace} \\backslash"]<br>\n')
    elements = check_html_balanced(page)
    t.equal("elements of the page", sorted(set(elements)),
            ["body", "br", "h2", "head", "html", "img", "link", "table", "td", "title", "tr"])
    for part in ("<script", "<b>", "<i>", "<img src", "onerror"):
        t.true("no %s in the page" % part, part not in page.lower())
    t.contains("LaTeX header", tex,
               "\\textbf{\\sc Mallory \"the quote\" <b>bold</b> <i>2000</i> -- "
               "Eve \\{brace\\} \\textbackslash{}backslash }\\\\\n"
               "{\\em \\textbackslash{}input\\{/etc/passwd\\} \\& more, 2020.01.01}\\\\\n"
               "{\\small <script>alert('e')</script>, Round: 1\\_2 \\#3 \\$4 \\%5 \\^{}6 \\~{}7}\\\\\n"
               "\\begin{mainline}{1-0 \\{x\\} [Event}{Tolvin v23.0 KV}\n")
    t.true("no \\input in the LaTeX text", "\\input" not in tex)
    check_latex_braces(tex)
    # The tags read back whole from the PGN output.
    back = run(["read hostile.pgn.can", "savegame back.pgn"], {"hostile.pgn.can": pgn},
               settings=["ponder off"])
    for line in ('[Site "\\\\input{/etc/passwd} & more"]', '[White "Mallory \\"the quote\\" <b>bold</b>"]',
                 '[Black "Eve {brace} \\\\backslash"]', '[Result "1-0 {x} [Event"]'):
        t.contains("tag read back", back.text("back.pgn"), line + "\n")


# ---- Games of a file -------------------------------------------------------------------------

@t.case
def a_commented_variation_rich_file_gives_one_header_per_game():
    r = run(["annotate commented.pgn wb 1-999 0 10", "annotateh commented.pgn wb 1-999 0 10",
             "annotatet commented.pgn wb 1-999 0 10"], {"commented.pgn": fixture("commented.pgn")},
            settings=["ponder off", "mt 0", "sd 2"])
    pgn, page, tex = (r.text("commented.pgn." + k) for k in ("can", "html", "tex"))
    for name, text in (("PGN", pgn), ("HTML", page)):
        t.equal(name + " headers", re.findall(r'\[Black "([^"]*)"\]', text), ["Guest A", "Guest B", "Guest C"])
        t.equal(name + " annotators", text.count("[Annotator "), 3)
        t.equal(name + " results", re.findall(r"^       (\S+) ", text, re.M), ["1-0", "0-1", "*"])
    t.equal("LaTeX games", re.findall(r"\\textbf\{\\sc Host  -- (Guest .) \}", tex), ["Guest A", "Guest B", "Guest C"])
    check_html_balanced(page)
    check_latex_braces(tex)
    # Only the variations' first moves are searched; words of comments are not.
    t.equal("suggestions", re.findall(r"\(\{suggested \d+:\S+\} (\S+)", pgn), ["d4", "Nf6"])
    # The illegal move ends its game; nothing of that game after it is read as a game.
    t.contains("illegal move", r.stdout, "ERROR!  move 5: Qxh7 is illegal (line 21)\n")
    second = games(pgn)[1]
    t.true("the second game stops before the illegal move",
           re.search(r"^  4\.     Bg5$", second, re.M) and "Qxh7" not in second and
           not re.search(r"^ +\d+\..*\be3\b", second, re.M), second)
    t.true("comments in the file", check_symbols("can", pgn) >= 10)


TAGLESS = """[Event "First"]
[White "A"]
[Black "B"]
[Result "0-1"]
[FEN "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"]

1... e5 2. Nf3 0-1

1. d4 d5 2. Qxh7 Nf6 1/2-1/2
1. c4 {English} 1-0
"""


@t.case
def a_result_ends_its_game_and_a_game_without_tags_starts_after_it():
    # Move 99 is never reached: the games are replayed, nothing is searched.
    r = run(["annotate tagless.pgn w 99 0 1"], {"tagless.pgn": TAGLESS})
    written = games(r.text("tagless.pgn.can"))
    t.equal("games", len(written), 3)
    t.true("the first game ends at its result", written[0].endswith(
        "  1.     ...      e5\n  2.     Nf3\n       0-1 \n"), written[0])
    t.contains("the illegal move", r.stdout, "ERROR!  move 2: Qxh7 is illegal (line 9)\n")
    untagged = ('[Event "?"]\n[Site "?"]\n[Date "????.??.??"]\n[Round "?"]\n[White "?"]\n'
                '[WhiteElo ""]\n[Black "?"]\n[BlackElo ""]\n[Result "*"]\n'
                '[Annotator "Tolvin v23.0 KV"]\n{annotating only white moves.}\n'
                '{using a scoring margin of +0.00 pawns.}\n{search time limit is 1.00}\n\n')
    t.equal("the second game, from the standard position up to its illegal move", written[1],
            untagged + "  1.      d4      d5\n\n       * \n")
    t.equal("the third game", written[2], untagged + "  1.      c4\n       * \n")


@t.case
def a_player_name_annotates_that_players_moves_and_stops_at_a_game_without_them():
    r = run(["annotate two_games.pgn Blackburne 1-999 0.3 100"], {"two_games.pgn": fixture("two_games.pgn")})
    written = games(r.text("two_games.pgn.can"))
    t.equal("games", len(written), 2)
    t.contains("scope", written[0], "{annotating for player Blackburne}\n")
    lines = re.findall(r"^ +\(\{\d+:\S+\}  (\d+\. (?:\.\.\. )?)", written[0], re.M)
    t.true("comments on Black's moves only", lines and all(l.endswith("... ") for l in lines), lines)
    t.contains("message", r.stdout, "Player name doesn't match any PGN name tag, retry\n")
    t.true("the second game ends after its header",
           written[1].endswith("{annotating for player Blackburne}\n"
                               "{using a scoring margin of +0.30 pawns.}\n"
                               "{search time limit is 1:40}\n\n"), written[1])


@t.case
def bad_commands_and_files():
    files = {"two_games.pgn": fixture("two_games.pgn"), "taken.pgn": "1. e4 *\n", "taken.pgn.can": None}
    r = run(["annotate two_games.pgn w 1-999 0.5",
             "annotate two_games.pgn w 5-b 0.5 10",
             "annotate missing.pgn w 1-999 0.5 10",
             "annotate taken.pgn w 1-999 0.5 10",
             "annotateh two_games.pgn x 1-999 0.5 10",
             "annotatet two_games.pgn x 1-999 0.5 10"], files)
    usage = "usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n"
    t.equal("usage lines", r.stdout.count(usage), 2)
    t.contains("input", r.stdout, "unable to open missing.pgn for input\n")
    t.contains("output", r.stdout, "unable to open taken.pgn.can for output\n")
    t.equal("colour", r.stdout.count("invalid color choice, retry\n"), 2)
    t.true("no PGN output", not r.exists("two_games.pgn.can") and not r.exists("missing.pgn.can"))
    page, tex = r.text("two_games.pgn.html"), r.text("two_games.pgn.tex")
    check_html_balanced(page)
    t.true("the page ends after the first header",
           page.endswith("{search time limit is 10.00}<br>\n<br>\n</BODY>\n</HTML>\n"), page[-200:])
    check_latex_braces(tex)
    t.true("the document ends after the first header",
           tex.endswith("\\begin{mainline}{0-1}{Tolvin v23.0 KV}\n\\end{mainline}\n\n\n\\end{document}\n"),
           tex[-200:])


# ---- While the annotation searches -----------------------------------------------------------

def terminal_session(game):
    """The program at a terminal with pondering off, short.pgn holding game."""
    s = harness.Session(t.binary, files={"short.pgn": game}, timeout=120)
    s.expect(harness.prompt(1))
    s.send("ponder off")
    s.expect(harness.prompt(1))
    return s


@t.case
def commands_typed_during_an_annotation_search_are_refused_and_a_stop_ends_it():
    s = terminal_session("1. e4 e5 *\n")
    # Three seconds a search and no depth limit: long enough to type into.
    s.send("annotate short.pgn wb 1-999 0.5 3")
    s.expect("Searching all legal moves.")
    s.send("annotate short.pgn wb 1-999 0.5 3")
    s.expect("command not legal now.")
    s.send("new")
    s.expect(harness.prompt(1))
    r = s.close()
    t.true("stopped in White's move", "Black(1): e5" not in r.stdout, r.stdout[-2000:])
    t.true("the output is closed whole", r.text("short.pgn.can").endswith("  1.      e4\n       * \n"),
           r.text("short.pgn.can"))


@t.case
def an_annotation_typed_in_analyze_mode_keeps_to_its_time_and_refuses_typed_lines():
    s = terminal_session("1. e4 *\n")
    s.send("analyze")
    s.expect("Analyze Mode")
    s.send("annotate short.pgn w 1-999 0 1")
    s.expect("Searching all legal moves.")
    # A move typed now would stop an analysis search; the annotation's search goes on.
    s.send("e4")
    s.expect("unrecognized/illegal command: e4\n", timeout=30)
    # Each search ends at its time; then the analysis goes on after 1. e4.
    s.expect("1. ... ", timeout=60)
    s.send("exit")
    s.expect("analyze complete.")
    r = s.close()
    t.true("the output is whole", r.text("short.pgn.can").endswith("\n       * \n"),
           r.text("short.pgn.can"))

t.main()
