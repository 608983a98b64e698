"""The engine plays a whole game against itself at the console, each move asked for by "go":
every move is recorded, and (in the sanitizer build) nothing faults on the way."""
import re

import harness

t = harness.Tests()

REPLY = re.compile(r"\n\x07(White|Black)\((\d+)\): (\S+) \n")


@t.case
def forty_moves_against_itself():
    r = harness.run(t.binary, stdin="ponder off\nsd 4\n" + "go\n" * 80 + "history\nquit\n",
                    timeout=280)
    t.true("ended in time", not r.timed_out)
    t.equal("exit code", r.returncode, 0)
    t.equal("stderr", r.stderr, "")
    replies = REPLY.findall(r.stdout)
    record = r.text("game.001")
    # Every move played is in its slot; a game that ended early leaves the later "go"s unanswered.
    t.equal("game.001", record, "".join("%9s\n" % move for _, _, move in replies))
    if len(replies) < 80:
        t.true("the game ended", re.search(r"(mates|stalemate)", r.stdout), r.stdout[-2000:])
    for i, (side, number, _) in enumerate(replies):
        t.equal("move %d" % i, (side, int(number)), ("White" if i % 2 == 0 else "Black", i // 2 + 1))


t.main()
