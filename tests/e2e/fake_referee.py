"""A small stand-in for the referee program of the link tests, run as its own process:

    python3 fake_referee.py <base> [hang]

It opens the pipe pair the test made (base.pc1 to write, base.pc0 to read), reads the program's
sign-on, starts a game with the program as White and answers with black moves that are legal
whatever White plays (Nc6, then Nf6), then informs the result, concludes and disconnects. Every
line it reads is printed on its standard output as "got <line>"; with "hang" it prints
"hanging" after its first black move and waits until it is killed.
"""
import sys
import time

START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"


def main():
    base = sys.argv[1]
    hang = len(sys.argv) > 2 and sys.argv[2] == "hang"
    to_program = open(base + ".pc1", "w")
    from_program = open(base + ".pc0", "r")

    def send(operations):
        to_program.write("%s %s\n" % (START, operations))
        to_program.flush()

    def receive():
        line = from_program.readline()
        print("got " + line.rstrip("\n"), flush=True)
        return line

    receive()  # the sign-on
    send("refcom reset;")
    send("refcom respond;")
    receive()
    send("refcom execute; sm Nc6;")
    if hang:
        print("hanging", flush=True)
        while True:
            time.sleep(60)
    send("refcom respond;")
    receive()
    send("refcom execute; sm Nf6;")
    send('ptp Event "Pipe Match" White "Tolvin" Black "Referee" Result "1/2-1/2"; '
         "refcom inform;")
    send("refcom conclude;")
    send("refcom disconnect;")
    to_program.close()
    print("done", flush=True)


main()
