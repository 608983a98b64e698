"""Games at the console through a pipe: prompts, the engine's replies and their times, the
game-history file, passes, taking moves back, replaying the record, draw claims and offers."""
import re

import harness
from harness import BANNER, prompt

t = harness.Tests()

# What the search prints around each reply; the game itself is what is left.
SEARCH_LINE = re.compile(r" {14}(time surplus|depth|time=|ext->|predicted=|SMP->).*\n")
TIME_USED = re.compile(r" {14}time used: ([ \d]{2}\d\.\d\d|[ \d]{2}\d:\d\d)\n")
REPLY = re.compile(r"\n\x07(White|Black)\((\d+)\): (\S+) \n")
START = "ponder off\nsd 2\n"


def play(lines, **options):
    """Runs the program with the lines after START; returns the result and the game text: the
    output after "sd 2" without the search lines, every time used shown as T."""
    r = harness.run(t.binary, stdin=START + "".join(line + "\n" for line in lines), timeout=120,
                    **options)
    t.true("ended in time", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    after = r.stdout.split("search depth set to 2.\n", 1)
    t.true("sd answered", len(after) == 2, r.stdout)
    text = SEARCH_LINE.sub("", after[1])
    shown = text.count("time used:")
    text = TIME_USED.sub("              time used: T\n", text)
    t.equal("times in their format", text.count("time used: T\n"), shown)
    return r, text


def used():
    return "              time used: T\n"


def reply(side, number, move):
    return "\n\x07%s(%d): %s \n" % (side, number, move) + used()


def slots(moves):
    return "".join("%9s\n" % move for move in moves)


def history(moves, black_to_move=False):
    text = "    white       black\n"
    for i, move in enumerate(moves):
        if i % 2 == 0:
            text += "%3d" % (i // 2 + 1)
        text += "  %-10s" % move
        if i % 2 == 1:
            text += "\n"
    if black_to_move:
        text += "  ...\n"
    return text


@t.case
def scripted_console_game():
    typed = ["Nf3", "Nc3", "Rb1", "Ra1"]
    r, text = play(typed + ["history", "quit"])
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("replies", len(replies), 4)
    want = ""
    for number, (mine, answer) in enumerate(zip(typed, replies), 1):
        want += prompt(number) + used() + reply("Black", number, answer)
    moves = [m for pair in zip(typed, replies) for m in pair]
    want += prompt(5) + history(moves) + prompt(5)
    t.equal("game", text, want)
    t.equal("game.001", r.text("game.001"), slots(moves))
    # The log holds the lines typed and the replies as printed.
    log = r.text("log.001")
    for number, (mine, answer) in enumerate(zip(typed, replies), 1):
        t.contains("log", log, "White(%d): %s\n" % (number, mine))
        t.contains("log", log, "\nBlack(%d): %s \n" % (number, answer))


@t.case
def passes_change_the_side_to_move():
    r, text = play(["black", "history", "white", "history", "black", "go", "history"])
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("replies", len(replies), 1)
    want = (prompt(1) + prompt(1, "Black") + history(["pass"], True) + prompt(1, "Black") +
            prompt(1) + history([]) + prompt(1) + prompt(1, "Black") +
            reply("Black", 1, replies[0]) + prompt(2) + history(["pass", replies[0]]) + prompt(2))
    t.equal("game", text, want)
    t.equal("game.001", r.text("game.001"), slots(["pass", replies[0]]))


@t.case
def undo_remove_and_reset_replay_the_record():
    typed = ["Nf3", "Nc3", "Rb1", "Ra1"]
    r, text = play(typed + ["go", "history", "undo", "history", "reset 20", "history", "remove",
                            "history", "reset 0", "reset 3", "history"])
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("replies", len(replies), 5)
    moves = [m for pair in zip(typed, replies) for m in pair] + [replies[4]]
    want = ""
    for number, (mine, answer) in enumerate(zip(typed, replies), 1):
        want += prompt(number) + used() + reply("Black", number, answer)
    # go: the engine plays White's fifth move.
    want += prompt(5) + reply("White", 5, replies[4])
    want += prompt(5, "Black") + history(moves, True)
    # undo with Black to move at move 5: White to move at move 5, before White's fifth move.
    want += prompt(5, "Black") + "NOTICE: 56 moves to next time control\n"
    want += prompt(5) + history(moves[:8])
    # reset beyond the game replays what the record still holds and stops at its end.
    want += prompt(5) + "NOTICE: 56 moves to next time control\n"
    want += prompt(5, "Black") + history(moves, True)
    # remove in the same state: Black to move at move 4.
    want += prompt(5, "Black") + "NOTICE: 56 moves to next time control\n"
    want += prompt(4, "Black") + history(moves[:7], True)
    # reset 0 only sets the move number; reset 3 replays to Black's third move.
    want += prompt(4, "Black") + prompt(1, "Black")
    want += "NOTICE: 57 moves to next time control\n"
    want += prompt(3, "Black") + history(moves[:5], True) + prompt(3, "Black")
    t.equal("game", text, want)
    t.equal("game.001", r.text("game.001"), slots(moves))


@t.case
def repetition_claimed_after_forced_moves():
    # The engine's replies are put back by "force", so the knights go to and fro; the third
    # time the position after Nf3 comes up the move is claimed.
    lines = ["Nf3", "force Nf6", "Ng1", "force Ng8", "Nf3", "force Nf6", "Ng1", "force Ng8",
             "Nf3"]
    r, text = play(lines)
    claim = "I claim a draw by 3-fold repetition.\n"
    t.equal("claims", text.count(claim), 1)
    t.contains("claim after the fifth Nf3", text, prompt(5) + claim + used())
    t.equal("game.001 head", r.text("game.001")[:90],
            slots(["Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8", "Nf3"]))


@t.case
def draw_offer_early_in_the_game_is_declined():
    r, text = play(["draw", "e4"])
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("game", text, prompt(1) + prompt(1) + used() + "Draw declined.\n" +
            reply("Black", 1, replies[0]) + prompt(2))


@t.case
def move_number_and_illegal_moves():
    r, text = play(["mn 0", "mn 7", "e5", "Ke2", "zz"])
    t.equal("game", text, prompt(1) + "ERROR, move number must be >= 1\n" + prompt(1) +
            "move number set to 7\n" + prompt(7) + "Illegal move: e5\n" + prompt(7) +
            "Illegal move: Ke2\n" + prompt(7) + "Illegal move (unrecognizable): zz\n" + prompt(7))


@t.case
def move_number_is_held_to_what_the_record_takes():
    # The highest move number is taken; one above it is refused, so that the texts and the slot
    # offsets of the game-history file stay small.
    r, text = play(["mn 2147483647", "mn 10000", "mn 9999", "e4", "tt", "-1", "quit"])
    refused = "ERROR, move number must be <= 9999\n"
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("one reply", len(replies), 1)
    t.true("refused twice, then set", text.startswith(
        prompt(1) + refused + prompt(1) + refused + prompt(1) + "move number set to 9999\n" +
        prompt(9999) + used()), repr(text[:300]))
    t.contains("the reply", text, reply("Black", 9999, replies[0]) + prompt(10000))
    t.equal("the slots of move 9999", r.text("game.001"),
            "\0" * 199960 + slots(["e4", replies[0]]))


@t.case
def game_end_and_mate_lines():
    # (position and lines, what the game must show, the record left)
    mate = "6k1/5ppp/8/8/8/8/8/R5K1 w - - 0 1"
    stalemate = "k7/8/1K6/8/8/8/8/2Q5 w - - 0 1"
    cases = [
        # The mating reply is printed first, then the result, then its time; the mated side's
        # search finds no move, prints the opponent's mate and plays nothing.
        (["setboard " + mate, "go", "go"],
         ["\n\x07White(1): Ra8# \n1-0 {White mates}\n" + used() + prompt(1, "Black"),
          "1-0 {White mates}\n" + prompt(1, "Black")],
         ["Ra8#"]),
        # A reply that stalemates, then the stalemated side's search.
        (["setboard " + stalemate, "search Qc7", "go", "go"],
         ["\n\x07White(1): Qc7 \n" + used() + "1/2-1/2 {stalemate}\n" + prompt(1, "Black"),
          "stalemate\n" + prompt(1, "Black")],
         ["Qc7"]),
        (["setboard 7k/8/5K2/8/8/8/8/R7 w - - 0 1", "go"], ["\nmate in 2 moves.\n\n\n\x07White(1): "],
         None),
        (["setboard 7k/5K2/8/8/8/8/8/R7 b - - 0 1", "go"],
         ["\nmated in 1 moves.\n\n\n\x07Black(1): Kh7 \n" + used() + prompt(2)], ["pass", "Kh7"]),
        # A queen up, the engine takes the draw offered before move 40 and still moves.
        (["setboard 4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", "draw", "Kf2"],
         [prompt(1) + used() + "Draw accepted.\n\x071/2-1/2 {Draw agreed}\n\n\x07Black(1): "],
         None),
    ]
    for lines, parts, record in cases:
        r, text = play(["sd 5"] + lines)
        for part in parts:
            t.contains(" / ".join(lines), text, part)
        if record is not None:
            t.equal("game.001 after " + " / ".join(lines), r.text("game.001"), slots(record))


@t.case
def force_before_any_move_replaces_nothing():
    # Black's e5 would otherwise stand on the board with no slot in the record, and White's e4
    # would then be answered in a position the record cannot rebuild.
    r, text = play(["force e5", "e4", "history"])
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("replies", len(replies), 1)
    t.equal("game", text, prompt(1) + "ERROR, no move to replace\n" + prompt(1) + used() +
            reply("Black", 1, replies[0]) + prompt(2) + history(["e4", replies[0]]) + prompt(2))
    t.equal("game.001", r.text("game.001"), slots(["e4", replies[0]]))


@t.case
def no_pondering_when_input_is_not_a_terminal():
    # Pondering stays switched on, but no search could see the next line: the engine waits.
    r = harness.run(t.binary, stdin="sd 2\ne4\nd4\nquit\n", timeout=60)
    t.equal("exit code", r.returncode, 0)
    t.true("no pondering", "pondering" not in r.stdout, r.stdout)
    t.equal("replies", len(REPLY.findall(r.stdout)), 2)


@t.case
def new_game_opens_a_pair_only_after_a_move():
    # Before any move "new" keeps log.001/game.001; after the game's moves the next pair opens,
    # and the finished game stays in the pair it was played in.
    r, text = play(["new", "new", "e4", "new", "new", "d4", "quit"])
    replies = [m.group(3) for m in REPLY.finditer(text)]
    t.equal("replies", len(replies), 2)
    t.equal("files", sorted(p for p in r.created if p[:4] in ("log.", "game")),
            ["game.001", "game.002", "log.001", "log.002"])
    t.equal("game.001", r.text("game.001"), slots(["e4", replies[0]]))
    t.equal("game.002", r.text("game.002"), slots(["d4", replies[1]]))
    t.true("the second game logged apart", "White(1): d4\n" in r.text("log.002") and
           "White(1): d4\n" not in r.text("log.001"))


@t.case
def new_game_after_log_off():
    r, text = play(["log off", "e4", "new", "e4", "quit"])
    t.equal("replies", len(REPLY.findall(text)), 2)
    # The pair switched off stays removed; the new game, after a move, gets the next pair.
    t.equal("files", sorted(p for p in r.created if p[:4] in ("log.", "game")),
            ["game.002", "log.002"])
    t.equal("game.002", len(r.text("game.002").split("\n")), 3)


@t.case
def manual_clock_loop():
    r = harness.run(t.binary, stdin="tt\n100\n\n-1\nquit\n", timeout=60)
    limit = "              time surplus %s  time limit %s (+0.00) (%s)\n"
    want = (BANNER + prompt(1) + limit % ("  0.00", "30.00", "3:30") + "time used? " +
            "time remaining (white):   0:29:59  (59 more moves)\n"
            "time remaining (black):   0:29:59  (59 more moves)\n" +
            limit % (" 29.00", "30.49", "3:33") + "time used? " +
            "time remaining (white):   0:29:28  (58 more moves)\n"
            "time remaining (black):   0:29:28  (58 more moves)\n" +
            limit % (" 28.51", "30.49", "3:33") + "time used? " + prompt(3))
    t.equal("stdout", r.stdout, want)


t.main()
