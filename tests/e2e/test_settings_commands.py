"""Engine-setting commands, display switches and info, driven through the binary."""
import harness
from harness import BANNER, prompt

t = harness.Tests()
P = prompt(1)


def session(lines, **kwargs):
    """Runs the lines at one prompt each; returns the Result."""
    return harness.run(t.binary, stdin="".join(line + "\n" for line in lines), **kwargs)


def answers(lines):
    """What the program prints for each line, in order (the prompts taken out)."""
    r = session(lines)
    t.true("program ends normally", r.returncode == 0 and not r.timed_out, repr(r))
    t.true("banner first", r.stdout.startswith(BANNER + P), r.stdout[:80])
    parts = r.stdout[len(BANNER) + len(P):].split(P)
    t.equal("one answer per line", len(parts), len(lines) + 1)
    return parts[:-1]


def check_table(cases):
    """cases: (line, expected answer); each group of lines runs in one session in order."""
    got = answers([line for line, _ in cases])
    for (line, want), text in zip(cases, got):
        t.equal("answer to %r" % line, text, want)


HASH = "hash table memory = %s bytes.\n"
PAWN = "pawn hash table memory = %s bytes.\n"
CPUS = "ERROR - Tolvin was compiled with CPUS=16.  mt can not exceed this value.\n"


@t.case
def table_sizes():
    check_table([
        ("hash", HASH % "   3M"),
        ("hash 100K", HASH % "  96K"),  # 102400 / 48 = 2133 -> 2048 buckets
        ("hash 48K", HASH % "  48K"),
        ("hash 47K", "ERROR.  Minimum hash table size is 48K bytes.\n" + HASH % "  48K"),
        ("hash 1m", HASH % " 768K"),  # 21845 -> 16384 buckets
        ("hash 49152", HASH % "  48K"),
        ("hash 49151", "ERROR.  Minimum hash table size is 48K bytes.\n" + HASH % "  48K"),
        ("hash -1M", "ERROR.  Minimum hash table size is 48K bytes.\n" + HASH % "  48K"),
        ("hashp", PAWN % "   1M"),
        ("hashp 16K", PAWN % "  16K"),
        ("hashp 15K", "ERROR.  Minimum pawn hash table size is 16K bytes.\n" + PAWN % "  16K"),
        ("hashp 1M", PAWN % "   1M"),  # 32768 entries
        ("hashp 100000", PAWN % "  64K"),  # 3125 -> 2048 entries
        ("info", "Tolvin version 23.0 KV\n"
                 "hash table memory =        48K bytes.\n"
                 "pawn hash table memory =   64K bytes.\n"
                 "EGTB cache memory =         1M bytes.\n"
                 "60 moves/30 minutes 0 seconds primary time control\n"
                 "30 moves/15 minutes 0 seconds secondary time control\n"
                 "frequency (freq)..............1.00\n"
                 "static evaluation (eval)......0.10\n"
                 "learning (learn)..............1.00\n"),
    ])


@t.case
def threads_and_split_settings():
    check_table([
        ("mt", "usage:  smpmt=<threads>\n"),
        ("mt 20", CPUS + "max threads set to 16.\n"),
        ("mt 0", "parallel threads disabled.\n"),
        ("smpmt 4", "max threads set to 4.\n"),
        ("mt=2", "max threads set to 2.\n"),
        ("mt 1", "max threads set to 1.\n"),
        ("mt -3", "parallel threads disabled.\n"),
        ("smpgroup 8", "maximum thread group size set to 8.\n"),
        ("s 3", "maximum thread group size set to 3.\n"),  # "s" is smpgroup
        ("smpgroup", "usage:  smpgroup <threads>\n"),
        ("smproot 0", "SMP search split at ply > 1.\n"),
        ("smproot 1", "SMP search split at ply >= 1.\n"),
        ("smproot", "usage:  smproot 0|1\n"),
        ("smpsn 2500", "minimum nodes before a split 2500.\n"),
        ("smpsn", "usage:  smpsn <nodes>\n"),
        ("smpnice 0", "SMP keep extra threads spinning when idle.\n"),
        ("smpnice 1", "SMP terminate extra threads when idle.\n"),
        ("smpnice", "usage:  smpnice 0|1\n"),
    ])


EGTB = "EGTB access enabled\nusing tbpath=%s\n0 piece tablebase files found\n"
CACHE = "EGTB cache memory = %s bytes.\n"


@t.case
def tablebase_cache_and_access():
    check_table([
        ("cache 0", CACHE % "    0"),  # the cache is off, nothing is allocated
        ("cache", CACHE % "    0"),
        ("cache 31", CACHE % "   31"),
        ("cache 32", CACHE % "   32"),
        ("cache 2M", CACHE % "   2M"),
        ("cache 100k", CACHE % " 100K"),
        ("cache -4", CACHE % "    0"),
        ("cache 4096M", "ERROR:  unable to malloc specified cache size, using default\n" +
         CACHE % "   1M"),  # does not fit the cache's 32-bit size
        # Without table files access stays off, and the next egtb tries again.
        ("egtb", EGTB % "./TB"),
        ("egtb 6", EGTB % "./TB"),
    ])


@t.case
def tablebase_directory_from_the_environment():
    r = session(["egtb"], env={"TOLVIN_TB_PATH": "tables;more"}, files={"tables": None})
    t.equal("stdout", r.stdout, BANNER + P + EGTB % "tables;more" + P)


@t.case
def pondering_swindle_trace():
    sorry = "Sorry, but I can't display traces unless compiled with -DTRACE\n"
    check_table([
        ("ponder", "usage:  ponder off|on|<move>\n"),
        ("ponder off", "pondering disabled.\n"),
        ("ponder on", "pondering enabled.\n"),
        ("ponder e4", ""),
        ("ponder Nf6", "Illegal move: Nf6\n"),  # not a move of the side to move
        ("easy", "pondering disabled.\n"),
        ("hard", "pondering enabled.\n"),
        ("e", "pondering disabled.\n"),  # "e" is easy
        ("swindle on", ""),
        ("swindle off", ""),
        ("swindle On", "usage:  swindle on|off\n"),
        ("swindle", "usage:  swindle on|off\n"),
        ("trace 3", sorry + "trace=3\n"),
        ("trace", sorry + "usage:  trace <depth>\n"),
    ])


def listed_rows(text, rows):
    """The lines of a personality listing for the given scalar rows."""
    found = {}
    for line in text.splitlines():
        if line[:3].strip().isdigit() and line[5:6] != " " and int(line[:3]) in rows:
            found[int(line[:3])] = line
    return found


@t.case
def skill_scales_the_search_settings_once():
    r = session(["skill 50", "skill 60", "personality list"])
    t.contains("first skill", r.stdout, P + "skill level set to 50%\n" + P)
    t.contains("second skill", r.stdout,
               P + "ERROR:  skill can only be changed one time in a game\n" + P)
    rows = listed_rows(r.stdout, {1, 2, 7, 24})
    # From the defaults 1, 3 and 1: 50 * 1 / 100 = 0, 50 * 3 / 100 = 1, 50 * 1 / 100 = 0.
    for row, description, value in [(1, "check extension", 0), (2, "null-move reduction", 1),
                                    (7, "LMR reduction", 0), (24, "skill level setting", 50)]:
        t.equal("row %d" % row, rows[row], "%3d  %-37s %7d" % (row, description, value))


@t.case
def skill_out_of_range_gives_full_strength():
    check_table([
        ("skill", "usage:  skill <1-100>\n"),
        ("skill 0", "ERROR: skill range is 1-100 only\nskill level set to 100%\n"),
        ("skill 101", "ERROR: skill range is 1-100 only\nskill level set to 100%\n"),
        ("skill 1", "skill level set to 1%\n"),
    ])


@t.case
def numbers_beyond_32_bits_are_held_in_range():
    # Each number read as 32 bits would be another, small one (4294967297 would be 1).
    sorry = "Sorry, but I can't display traces unless compiled with -DTRACE\n"
    check_table([
        ("mt 4294967297", CPUS + "max threads set to 16.\n"),
        ("perft 4294967298", "usage:  perft <maxply>\n"),
        ("skill 4294967346", "ERROR: skill range is 1-100 only\nskill level set to 100%\n"),
        ("smpsn 99999999999", "minimum nodes before a split 2147483647.\n"),
        ("noise -99999999999", "noise level set to -2147483648.\n"),
        ("linelength 4294967376", "line length set to 2147483647.\n"),
        ("trace 4294967299", sorry + "trace=2147483647\n"),
        ("whisper 2147483647", ""),  # the 16 for whisper added without overflow
        ("kibitz -99999999999", ""),
        ("egtb -1", EGTB % "./TB"),  # the first use registers, whatever the count
    ])


DISPLAY_LIST = [
    (0x001, "display time for moves\n"),
    (0x002, "display variation when it changes.\n"),
    (0x004, "display variation at end of iteration.\n"),
    (0x008, "display basic search stats.\n"),
    (0x010, "display extended search stats.\n"),
    (0x020, "display ply-1 moves as they are searched.\n"),
    (0x040, "display move numbers in variations.\n"),
    (0x080, "display general messages.\n"),
    (0x100, "display ply-1 node counts every iteration.\n"),
    (0x200, "display ply-1 moves and evaluations.\n"),
]


def listing(mask):
    return "".join(text for bit, text in DISPLAY_LIST if mask & bit)


@t.case
def display_options():
    check_table([
        ("display *", listing(0xcff)),  # the eight kinds of 0x001 to 0x080
        ("display no", "don't display time for moves played in game.\n"),  # "notime"
        ("display *", listing(0xcfe)),
        ("display move", "display move numbers in variations.\n"),  # "movenum" first
        ("display nomove", "don't display move numbers in variations.\n"),
        ("display moves", "display ply-1 moves as they are searched.\n"),
        ("display nomoves", "don't display ply-1 moves as they are searched.\n"),
        ("display nodes", "display ply-1 node counts after each iteration.\n"),
        ("d ply1", "display ply-1 moves/evaluations.\n"),
        ("display *", listing(0xf9e)),
        ("display noply1", "don't display ply-1 moves/evaluations.\n"),
        ("display c", "display PV each time it changes.\n"),
        ("display noc", "don't display PV each time it changes.\n"),
        ("display var", "display PV at end of each iteration.\n"),
        ("display novar", "don't display PV at end of each iteration.\n"),
        ("display stats", "display statistics at end of each search.\n"),
        ("display nostats", "don't display statistics at end of each search.\n"),
        ("display ext", "display extended statistics at end of each search.\n"),
        ("display noext", "don't display extended statistics at end of each search.\n"),
        ("display t", "display time for moves played in game.\n"),
        ("display nonodes", "don't display ply-1 node counts after each iteration.\n"),
        ("display *", listing(0xc81)),
        ("display sideways", ""),
        ("display general", "display informational messages.\n"),
    ])


@t.case
def display_of_general_messages_goes_to_the_log():
    r = session(["display nogeneral", "display *", "noise 7", "display general"])
    t.equal("stdout", r.stdout, BANNER + P + P + listing(0xc7f) + P + P +
            "display informational messages.\n" + P)
    t.contains("log", r.text("log.001"), "don't display informational messages.\n")
    t.contains("log", r.text("log.001"), "noise level set to 7.\n")


@t.case
def output_switches():
    check_table([
        ("post", ""),
        ("nopost", ""),
        ("kibitz", "usage:  kibitz <level>\n"),
        ("kibitz 4", ""),
        ("whisper", "usage:  whisper <level>\n"),
        ("w 3", ""),
        ("channel", "usage:  channel <n> [title]\n"),
        ("channel 5 a*b", ""),
        ("output", "usage:  output long|short\n"),
        ("output long", "output moves in long algebraic format\n"),
        ("output medium", "usage:  output long|short\noutput moves in long algebraic format\n"),
        ("output short", "output moves in short algebraic format\n"),
        ("linelength", "line length set to 80.\n"),
        ("linelength 100", "line length set to 100.\n"),
        ("linelength 60 70", "usage:  linelength <n>\n"),
        ("linelength", "line length set to 100.\n"),
        ("noise", "usage:  noise <n>\n"),
        ("noise 5000", "noise level set to 5000.\n"),
        ("alarm", "usage:  alarm on|off\n"),
        ("alarm ON", "usage:  alarm on|off\n"),
        ("alarm off", ""),
        ("ansi", "usage:  ansi on|off\n"),
        ("ansi off", ""),
        ("ansi maybe", ""),
        ("batch", "usage:  batch on|off\n"),
        ("batch yes", "usage:  batch on|off\n"),
        ("batch on", ""),
        ("batch off", ""),
        ("speech", "usage:  speech on|off\n"),
        ("speech on", "Audio output enabled\n"),
        ("speech loud", "Audio output enabled\n"),
        ("speech off", "Audio output disabled\n"),
    ])


t.main()
