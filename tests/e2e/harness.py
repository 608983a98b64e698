"""End-to-end harness: runs the real tolvin binary in a fresh temporary directory.

Each test script is run by CTest as ``python3 test_x.py <path-to-tolvin>`` and looks like::

    import harness
    t = harness.Tests()

    @t.case
    def banner_and_prompt():
        r = harness.run(t.binary, stdin="")
        t.equal("stdout", r.stdout, harness.BANNER + harness.prompt(1))
        t.equal("exit code", r.returncode, 0)
        t.equal("log", r.text("log.001"), harness.BANNER + "White(1): \\n")

    t.main()

Running the program
-------------------
``run(binary, stdin="", args=(), env=None, rc=None, files=None, timeout=60, keep=False)``
    Makes a fresh temporary directory, writes ``rc`` (text) as ``tolvin.rc`` and every entry of
    ``files`` (relative path -> str or bytes; parent directories are made; a value of ``None``
    makes an empty directory), starts the binary there with ``args`` and the text ``stdin`` on a
    pipe (or, when ``stdin`` is an int, that open descriptor as its standard input), and waits at most ``timeout`` seconds (then the program is killed and
    ``timed_out`` is set). The environment is a clean one (PATH, HOME set to the directory,
    LANG=C, and the caller's sanitizer settings such as TSAN_OPTIONS) plus ``env``; TOLVIN_*
    variables of the caller never leak in. Returns a ``Result``.

``Session(binary, args=(), env=None, rc=None, files=None, timeout=60)``
    The same, but standard input, output and error are a pseudo-terminal, for tests that need
    the program to see a terminal. Echo and output "\\r\\n" translation are switched off, so
    what is read is exactly what the program wrote. ``expect(text)`` waits until the output
    (since the last expect) holds ``text`` and returns that output up to and including it (without the processor report and the no-book report);
    ``send(line)`` types a line (a line feed is added); ``send_eof()`` types the end-of-file
    character; ``close()`` sends the end of file, waits for the program and returns a
    ``Result`` (its ``stdout`` is all the output).

``Pipe(binary, args=(), env=None, rc=None, files=None, timeout=60)``
    The same with standard input and output on pipes, as a graphical interface runs the program
    (standard error goes to ``Result.stderr``). Besides ``expect``, ``send`` and ``close`` it has
    ``line(timeout=None)``, which waits for the next whole line of output and returns it without
    its line feed (the processor report stays in: read the start-up output with ``expect``), and
    ``pid``, the process id of the running program.

Results
-------
``Result.stdout``, ``.stderr`` (text, undecodable bytes replaced), ``.returncode``,
``.raw_stdout`` (standard output as printed; ``stdout`` is the same without the one report of
the machine's processors that start-up prints once, see ``THREADS_REPORT``, without the EPD
Kit's start-up line ``KIT_LINE``, and without the start-up lines that say no book was found,
see ``NO_BOOK_REPORT``),
``.timed_out``, ``.dir`` (the directory, removed afterwards unless ``keep``), ``.files``
(relative path -> bytes for every file left, given ones included), ``.given`` (the paths that
were written before the start), ``.created`` (sorted paths not given), ``.text(path)``
(the file as text, or None), ``.exists(path)``.

Checking
--------
``Tests`` collects cases (``@t.case``) and runs them in order with ``t.main()``; a case fails
at the first failed check or exception, and the script exits 1 when any case failed.
``t.equal(what, got, want)`` compares exactly and shows a line diff of texts on a mismatch;
``t.true(what, condition, detail="")``; ``t.contains(what, text, part)``.

Helpers: ``BANNER`` (the start-up banner), ``THREADS_REPORT`` (a pattern of the processor report
printed once at start-up: SMP, or the NUMA nodes), ``prompt(n, side="White")``,
``log_lines(lines, n=1, side="White")`` (the log text of input lines read at one prompt each).
"""

import difflib
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time
import traceback

BANNER = "\nTolvin v23.0 KV (1 cpu)\n\n"

THREADS_REPORT = re.compile(
    r"\nInitializing multiple threads\.\n"
    r"(System is SMP, not NUMA\.\n"
    r"|System is NUMA\. \d+ nodes reported by Windows\n(Node \d+ CPUs: [\d ]*\n)*"
    r"Current ideal CPU is \d+\n(Exchanging nodes 0 and \d+\n)?)")


# The line the EPD Kit prints once at start-up, before the banner.
KIT_LINE = "EPD Kit revision date: 1996.04.21\n"

# What start-up prints when the book directory holds no book (book.bin and books.bin missing).
NO_BOOK_REPORT = re.compile(
    r"unable to open book file \[[^\]\n]*/book\.bin\]\.\nbook is disabled\n"
    r"unable to open book file \[[^\]\n]*/books\.bin\]\.\n")


def without_threads_report(text):
    """The text with its first processor report, the EPD Kit's start-up line and the start-up
    report of a missing book taken out."""
    text = THREADS_REPORT.sub("", text, count=1).replace(KIT_LINE, "", 1)
    return NO_BOOK_REPORT.sub("", text, count=1)


def prompt(number, side="White"):
    """The console prompt before a line is read."""
    return "%s(%d): " % (side, number)


def log_lines(lines, number=1, side="White"):
    """What the log holds for input lines, each read at the prompt of the same move."""
    return "".join("%s(%d): %s\n" % (side, number, line) for line in lines)


class Result:
    def __init__(self, directory, given, stdout, stderr, returncode, timed_out):
        self.dir = directory
        self.given = set(given)
        self.raw_stdout = stdout
        self.stdout = without_threads_report(stdout)
        self.stderr = stderr
        self.returncode = returncode
        self.timed_out = timed_out
        self.files = {}
        for root, _, names in os.walk(directory):
            for name in names:
                path = os.path.join(root, name)
                relative = os.path.relpath(path, directory)
                try:
                    with open(path, "rb") as f:
                        self.files[relative] = f.read()
                except OSError:
                    self.files[relative] = b""
        self.created = sorted(p for p in self.files if p not in self.given)

    def text(self, path):
        data = self.files.get(path)
        return None if data is None else data.decode("utf-8", "replace")

    def exists(self, path):
        return path in self.files

    def __repr__(self):
        return "Result(returncode=%r, timed_out=%r, created=%r, stdout=%r)" % (
            self.returncode, self.timed_out, self.created, self.stdout[-500:])


# The sanitizers' settings of a sanitized build reach the program.
SANITIZER_SETTINGS = ("ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS", "LSAN_OPTIONS")


def _environment(env):
    clean = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "LANG": "C"}
    clean.update({k: os.environ[k] for k in SANITIZER_SETTINGS if k in os.environ})
    clean.update(env or {})
    return clean


def _prepare(rc, files):
    directory = tempfile.mkdtemp(prefix="tolvin-e2e-")
    given = []
    entries = dict(files or {})
    if rc is not None:
        entries["tolvin.rc"] = rc
    for path, content in entries.items():
        full = os.path.join(directory, path)
        if content is None:
            os.makedirs(full, exist_ok=True)
            continue
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(content.encode() if isinstance(content, str) else content)
        given.append(os.path.normpath(path))
    return directory, given


def _decode(data):
    return data.decode("utf-8", "replace")


def run(binary, stdin="", args=(), env=None, rc=None, files=None, timeout=60, keep=False):
    """Runs the binary once with stdin on a pipe; see the module text."""
    directory, given = _prepare(rc, files)
    env_all = _environment(env)
    env_all.setdefault("HOME", directory)
    descriptor = isinstance(stdin, int)
    data = None if descriptor else stdin.encode() if isinstance(stdin, str) else stdin
    process = subprocess.Popen([os.path.abspath(binary)] + list(args), cwd=directory,
                               env=env_all, stdin=stdin if descriptor else subprocess.PIPE,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    timed_out = False
    try:
        out, err = process.communicate(data, timeout=timeout)
    except subprocess.TimeoutExpired:
        process.kill()
        out, err = process.communicate()
        timed_out = True
    result = Result(directory, given, _decode(out), _decode(err), process.returncode, timed_out)
    if not keep:
        shutil.rmtree(directory, ignore_errors=True)
    return result


class _Interactive:
    """What the terminal and the pipe sessions share: reading the output as it comes."""

    def _start(self, rc, files, timeout, keep):
        self.directory, self.given = _prepare(rc, files)
        self.timeout = timeout
        self.keep = keep
        self.output = b""
        self.seen = 0

    def _read(self, wait):
        ready, _, _ = select.select([self.reader], [], [], wait)
        if not ready:
            return False
        try:
            chunk = os.read(self.reader, 65536)
        except OSError:
            chunk = b""
        if not chunk:
            return None
        self.output += chunk
        return True

    def expect(self, text, timeout=None):
        """Waits until the output since the last expect holds text; returns it up to text."""
        want = text.encode()
        deadline = time.monotonic() + (timeout or self.timeout)
        while True:
            found = self.output.find(want, self.seen)
            if found >= 0:
                end = found + len(want)
                piece = self.output[self.seen:end]
                self.seen = end
                return without_threads_report(_decode(piece))
            left = deadline - time.monotonic()
            if left <= 0 or self._read(left) is None:
                raise AssertionError("expected %r, the program printed %r" %
                                     (text, _decode(self.output[self.seen:])))

    def line(self, timeout=None):
        """Waits for the next whole line of output; returns it without its line feed."""
        return self.expect("\n", timeout)[:-1]

    def _wait_for_end(self):
        deadline = time.monotonic() + self.timeout
        while self.process.poll() is None and time.monotonic() < deadline:
            self._read(0.05)
        timed_out = self.process.poll() is None
        if timed_out:
            self.process.kill()
        self.process.wait()
        while self._read(0) is True:
            pass
        return timed_out

    def _result(self, stderr, timed_out):
        result = Result(self.directory, self.given, _decode(self.output), stderr,
                        self.process.returncode, timed_out)
        if not self.keep:
            shutil.rmtree(self.directory, ignore_errors=True)
        return result


class Session(_Interactive):
    """The binary on a pseudo-terminal; see the module text."""

    def __init__(self, binary, args=(), env=None, rc=None, files=None, timeout=60, keep=False):
        self._start(rc, files, timeout, keep)
        master, slave = pty.openpty()
        attributes = termios.tcgetattr(slave)
        attributes[1] &= ~termios.OPOST
        attributes[3] &= ~(termios.ECHO | termios.ECHONL)
        termios.tcsetattr(slave, termios.TCSANOW, attributes)
        env_all = _environment(env)
        env_all.setdefault("HOME", self.directory)
        self.process = subprocess.Popen([os.path.abspath(binary)] + list(args),
                                        cwd=self.directory, env=env_all, stdin=slave,
                                        stdout=slave, stderr=slave, start_new_session=True)
        os.close(slave)
        self.master = self.reader = master
        self.started = time.monotonic()

    def send(self, line):
        os.write(self.master, (line + "\n").encode())

    def send_eof(self):
        eof = termios.tcgetattr(self.master)[6][termios.VEOF]
        os.write(self.master, eof if isinstance(eof, bytes) else bytes([eof]))

    def close(self):
        """Ends input, waits for the program and returns its Result."""
        try:
            self.send_eof()
        except OSError:
            pass
        timed_out = self._wait_for_end()
        os.close(self.master)
        return self._result("", timed_out)


class Pipe(_Interactive):
    """The binary with its standard input and output on pipes; see the module text."""

    def __init__(self, binary, args=(), env=None, rc=None, files=None, timeout=60, keep=False):
        self._start(rc, files, timeout, keep)
        env_all = _environment(env)
        env_all.setdefault("HOME", self.directory)
        self.errors = tempfile.TemporaryFile()
        self.process = subprocess.Popen([os.path.abspath(binary)] + list(args),
                                        cwd=self.directory, env=env_all, stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=self.errors)
        self.pid = self.process.pid
        self.reader = self.process.stdout.fileno()

    def send(self, line):
        """Sends a line (a line feed is added)."""
        self.process.stdin.write((line + "\n").encode())
        self.process.stdin.flush()

    def close(self):
        """Ends input, waits for the program and returns its Result."""
        try:
            self.process.stdin.close()
        except OSError:
            pass
        timed_out = self._wait_for_end()
        self.process.stdout.close()
        self.errors.seek(0)
        stderr = _decode(self.errors.read())
        self.errors.close()
        return self._result(stderr, timed_out)


class CheckFailed(Exception):
    pass


class Tests:
    """Collects and runs the cases of one script; see the module text."""

    def __init__(self):
        if len(sys.argv) < 2:
            sys.exit("usage: %s <path-to-tolvin>" % sys.argv[0])
        self.binary = os.path.abspath(sys.argv[1])
        self.cases = []

    def case(self, function):
        self.cases.append(function)
        return function

    def equal(self, what, got, want):
        if got == want:
            return
        message = "%s differs:\n  got:  %r\n  want: %r" % (what, got, want)
        if isinstance(got, str) and isinstance(want, str):
            diff = difflib.unified_diff(want.splitlines(True), got.splitlines(True),
                                        "want", "got", lineterm="")
            message += "\n" + "\n".join(repr(line) for line in diff)
        raise CheckFailed(message)

    def true(self, what, condition, detail=""):
        if not condition:
            raise CheckFailed("%s does not hold. %s" % (what, detail))

    def contains(self, what, text, part):
        if text is None or part not in text:
            raise CheckFailed("%s: %r not found in %r" % (what, part, text))

    def main(self):
        failed = []
        for function in self.cases:
            try:
                function()
                print("ok    %s" % function.__name__)
            except CheckFailed as failure:
                failed.append(function.__name__)
                print("FAIL  %s\n%s" % (function.__name__, failure))
            except Exception:
                failed.append(function.__name__)
                print("FAIL  %s\n%s" % (function.__name__, traceback.format_exc()))
        print("%d of %d cases passed" % (len(self.cases) - len(failed), len(self.cases)))
        sys.exit(1 if failed else 0)
