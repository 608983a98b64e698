"""The command frame seen from outside: words that are no command, comments, shell escapes."""
import harness
from harness import BANNER, prompt

t = harness.Tests()
P = prompt(1)


@t.case
def words_that_are_no_command_are_tried_as_moves():
    # "." "r" "bk" "beep" "bogus" are commands only in xboard mode ("bk" prints its empty book
    # reply all the same); "ed" is not the editor. The move reader tells a word that reads as a
    # move from one that does not.
    for word, message in [(".", "Illegal move (unrecognizable)"), ("r", "Illegal move"),
                          ("bk", "\t\n\nIllegal move"), ("beep", "Illegal move (unrecognizable)"),
                          ("bogus", "Illegal move (unrecognizable)"), ("ed", "Illegal move"),
                          ("helpme", "Illegal move (unrecognizable)"),
                          ("zz", "Illegal move (unrecognizable)")]:
        r = harness.run(t.binary, stdin=word + "\n")
        t.equal("stdout of %r" % word, r.stdout, BANNER + P + "%s: %s\n" % (message, word) + P)


@t.case
def commands_print_nothing_of_their_own_yet():
    lines = ["white", "whit", "accepted", "echo x", "title a b", "eot", "scale", "?", "#x",
             "", "time 5/3"]
    r = harness.run(t.binary, stdin="".join(l + "\n" for l in lines))
    # The last line sets the console time control: 5 moves in 3 minutes.
    controls = "5 moves/3 minutes primary time control\n5 moves/3 minutes secondary time control\n"
    t.equal("stdout", r.stdout, BANNER + P * len(lines) + controls + P)


@t.case
def shell_escape_runs_for_lines_the_user_gives():
    r = harness.run(t.binary, args=["!echo argv >> shell.txt"],
                    rc="!echo rc >> shell.txt\n", files={"f": "!echo file >> shell.txt\nexit\n"},
                    stdin="!echo console >> shell.txt\ninput f\n")
    t.equal("shell output", r.text("shell.txt"), "argv\nrc\nconsole\nfile\n")
    t.equal("stdout", r.stdout, BANNER + P * 4 + "\n" + P)


t.main()
