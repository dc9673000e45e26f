#!/usr/bin/env python3
"""Mutation sweep over the game library's source files (run through scripts/mutate.sh).

For each given file (a .cpp file of korr_core: any other is refused, with
the reason, before anything is built), makes one small change at a time by simple rules
(relational and arithmetic operator swaps, constants +1, true/false,
&& / ||, a dropped `!`, a deleted statement), rebuilds the test binary in a
scratch copy of the tree and runs the stage tests against it. A mutant is
  killed        some test failed (or the run timed out),
  survived      every test passed,
  same-code     the mutated file compiled to the same object code (equivalent),
  build-failed  the mutant does not compile.
Surviving mutants are listed as file:line with the changed line, so a
maintainer can read each and decide whether a test is missing.

With --delete-only, only mutants that leave something out are made: each
statement (a call or an assignment, on one line or over several), each
one-line body of an if/for/while, and each field of a designated initializer
(`{.variant = 1, .scale = 2}` without `.scale = 2`). A sweep in this mode
reaches every setting a routine writes (a pose, a scale, a spawn, a sound, a
param handed on) without the operator and constant changes around it.
"""

import argparse
import codecs
import hashlib
import os
import queue
import random
import re
import shutil
import signal
import subprocess
import sys
import threading
import time

# Fast stage suites: the first pass kills most mutants within seconds.
FAST_SUITES = ("AreaSetupTest.*:BossTest.*:BossChoiceTest.*:FinalFormTest.*:ContactsTest.*:"
               "Effect*:Enemy*:HudTest.*:PhysicsTest.*:ShotTest.*:MeterTest.*:PlayerTest.*:"
               "StageDrawTest.*:StageFrameTest.*:MenusTest.*:ObjectTableTest.*:ChestTest.*:"
               "MainLoopTest.StageBackground*:-EnemyDemoTreeTest.*")
# Slower stage suites that run demo trees or whole scenes (only with --slow).
SLOW_SUITES = ("EnemyDemoTreeTest.*:BossDemoTreeTest.*:DemoTree*:StageBlocksDemoTest.*:"
               "PlayerRunTest.*:StageDemoTest.*:StageScreensTest.*:FinalBossEnding.*")
# The long runner scenes (only with --e2e).
E2E_SUITES = "*EndToEnd*:StagePlaythrough.*"
# The boss rooms' full-strength fights, by boss kind: a boss file's mutants
# also run its own fight, where the patterns' starts, lengths and gaps are
# checked. Boss 5 has no room of its own.
BOSS_ROOMS = {1: 16, 2: 14, 3: 15, 4: 13, 6: 24, 7: 17, 8: 18, 9: 19, 10: 20, 11: 21,
              12: 23, 13: 22, 14: 25}
FINAL_FIGHT = "StagePlaythrough.TheFinalBossBothFormsAtFullStrengthIntoTheEnding"


def fight_filter(rel):
    """The gtest filter of the fights a file's mutants must also pass, or None."""
    name = os.path.basename(rel)
    if name == "boss_dispatch.cpp":
        return "Rooms/BossFightEndToEnd.*:" + FINAL_FIGHT
    m = re.match(r"boss_(\d+)\.cpp$", name)
    if not m or int(m.group(1)) not in BOSS_ROOMS:
        return None
    kind = int(m.group(1))
    flt = f"Rooms/BossFightEndToEnd.*/Room{BOSS_ROOMS[kind]}"
    return flt + (":" + FINAL_FIGHT if kind == 14 else "")

KEYWORDS = {"if", "while", "for", "switch", "return", "else", "do", "case", "sizeof",
            "static_assert", "break", "continue", "goto", "default", "delete", "new"}


def mask_line(line, in_comment):
    """Returns the line with comments and literals blanked (same length)."""
    out = []
    i = 0
    n = len(line)
    while i < n:
        if in_comment:
            end = line.find("*/", i)
            if end < 0:
                out.append(" " * (n - i))
                i = n
            else:
                out.append(" " * (end + 2 - i))
                i = end + 2
                in_comment = False
            continue
        c = line[i]
        if line.startswith("//", i):
            out.append(" " * (n - i))
            break
        if line.startswith("/*", i):
            in_comment = True
            out.append("  ")
            i += 2
            continue
        if c in "\"'":
            j = i + 1
            while j < n and line[j] != c:
                j += 2 if line[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + "_" * (j - i - 2) + c if j - i >= 2 else c)
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)[:n], in_comment


SWAPS = [
    (r"(?<=\s)<=(?=\s)", "<"), (r"(?<=\s)>=(?=\s)", ">"),
    (r"(?<=\s)<(?=\s)", "<="), (r"(?<=\s)>(?=\s)", ">="),
    (r"==", "!="), (r"!=", "=="),
    (r"&&", "||"), (r"\|\|", "&&"),
    (r"(?<=\s)\+(?=\s)", "-"), (r"(?<=\s)-(?=\s)", "+"),
    (r"(?<=\s)\*(?=\s)", "/"), (r"(?<=\s)/(?=\s)", "*"),
    (r"\+=", "-="), (r"-=", "+="),
    (r"\+\+", "--"), (r"--", "++"),
    (r"\btrue\b", "false"), (r"\bfalse\b", "true"),
    (r"!(?!=)", ""),
]
INT_RE = re.compile(r"(?<![\w.])(\d+)(?![\w.])")
FLOAT_RE = re.compile(r"(?<![\w.])(\d+\.\d*)(f?)(?![\w.])")
STMT_RE = re.compile(r"^(\s*)([A-Za-z_][\w]*)((?:\s*(?:\.|->|::)\s*[A-Za-z_]\w*|\[[^\]]*\])*)\s*"
                     r"(\(|=(?!=)|[+\-*/|&^%]=|<<=|>>=|\+\+|--)")


FIELD_RE = re.compile(r"(?<![\w\])])\.([A-Za-z_]\w*)\s*=(?!=)")
HEAD_RE = re.compile(r"^(\s*)(if|for|while)\s*\(")


def close_of(masked, i):
    """The index just past the bracket that closes the one opened before i."""
    depth = 1
    for j in range(i, len(masked)):
        if masked[j] in "([{":
            depth += 1
        elif masked[j] in ")]}":
            depth -= 1
            if depth == 0:
                return j + 1
    return -1


def deletions_of(line, masked, stripped):
    """Yields (rule, mutated_line) for each thing left out of one line: the
    statement (a call or an assignment, on one line or running on over the
    next lines), the one-line body of an if/for/while, or one field of a
    designated initializer (`{.scale = 2, ...}` loses `.scale = 2`, so the
    field takes its default)."""
    sm = STMT_RE.match(masked)
    if sm and sm.group(2) not in KEYWORDS and "{" not in masked and "}" not in masked:
        if masked.count("(") >= masked.count(")") and (
                masked.count("(") > masked.count(")") or stripped.endswith(";")):
            # Skipped rather than cut out, by a loop that never runs: the
            # names it reads stay used (an unused local would not build), a
            # statement that runs on over the next lines stays well formed,
            # and no `if` is added that an `else` could bind to.
            ind = len(sm.group(1))
            yield "statement deleted", line[:ind] + "for (; false;) " + line[ind:]
    hm = HEAD_RE.match(masked)
    if hm and stripped.endswith(";") and "{" not in masked:
        end = close_of(masked, hm.end())
        rest = masked[end:].strip() if end > 0 else ""
        if rest and rest != ";" and masked[end:].count("(") == masked[end:].count(")"):
            yield "body deleted", line[:end] + " {}"
    for m in FIELD_RE.finditer(masked):
        # Only inside braces, where `.name = value` names a field.
        before = masked[:m.start()].rstrip()
        if not before.endswith(("{", ",")) or masked[:m.start()].count("{") <= masked[
                :m.start()].count("}"):
            continue
        depth, j = 0, m.end()
        while j < len(masked):
            c = masked[j]
            if c in "([{":
                depth += 1
            elif c in ")]}":
                if depth == 0:
                    break
                depth -= 1
            elif c == "," and depth == 0:
                break
            j += 1
        if j >= len(masked):
            continue
        if masked[j] == ",":
            a, b = m.start(), j + 1
            while b < len(masked) and masked[b] == " ":
                b += 1
        else:
            a, b = len(before), j
            if before.endswith(","):
                a -= 1
        yield f"field .{m.group(1)} dropped", line[:a] + line[b:]


def mutants_of(path, delete_only=False):
    """Yields (line_no, rule, mutated_line) for every mutant of the file
    (with delete_only, only the things left out)."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    in_comment = False
    depth = 0  # brace depth, to skip anything outside function bodies
    for no, line in enumerate(lines, 1):
        masked, in_comment = mask_line(line, in_comment)
        stripped = masked.strip()
        body = depth > 0
        depth += masked.count("{") - masked.count("}")
        if not stripped or stripped.startswith("#") or not body:
            continue
        if re.match(r"^(static_assert|using|namespace|template)\b", stripped):
            continue
        if delete_only:
            for rule, text in deletions_of(line, masked, stripped):
                yield no, rule, text
            continue
        seen = set()
        for pat, rep in SWAPS:
            for m in re.finditer(pat, masked):
                if m.start() in seen:
                    continue
                tok = m.group(0)
                # `->`, `<<`, `>>` and `!` inside `!=` are not these operators.
                if tok in ("-", "--") and masked[m.end():m.end() + 1] == ">":
                    continue
                if tok == "-" and masked[m.end():m.end() + 1] == "=":
                    continue
                seen.update(range(m.start(), m.end()))
                yield no, f"{tok} -> {rep or 'nothing'}", line[:m.start()] + rep + line[m.end():]
        for m in FLOAT_RE.finditer(masked):
            v = float(m.group(1)) + 1.0
            yield no, f"{m.group(0)} -> +1", line[:m.start()] + repr(v) + m.group(2) + line[m.end():]
        for m in INT_RE.finditer(masked):
            if FLOAT_RE.match(masked, m.start()):
                continue
            # The size of a table being declared (`int t[16] = {...}`) changes nothing.
            if (masked[m.start() - 1:m.start()] == "[" and masked[m.end():m.end() + 1] == "]"
                    and re.search(r"\b(const|constexpr)\b", masked[:m.start()])
                    and "=" in masked[m.end():]):
                continue
            v = int(m.group(1)) + 1
            yield no, f"{m.group(1)} -> {v}", line[:m.start()] + str(v) + line[m.end():]
        sm = STMT_RE.match(masked)
        if (sm and sm.group(2) not in KEYWORDS and stripped.endswith(";")
                and masked.count("(") == masked.count(")") and "{" not in masked
                and "}" not in masked):
            yield no, "statement deleted", sm.group(1) + ";"


# The game library (korr_core in CMakeLists.txt): the .cpp files under these
# directories, at any depth, but for the device backends, which are built
# apart from it. Only its objects are rebuilt and compared for each mutant.
LIBRARY_DIRS = ("src/platform/", "src/archive/", "src/shell/", "src/stage/")
DEVICE_RE = re.compile(r"/device_[a-z]+\.cpp$")
LIBRARY_TEXT = ("the .cpp files under src/platform/, src/archive/, src/shell/ and src/stage/ "
                "but for src/platform/device_*.cpp")


def unsweepable(root, rel, tracked, in_place):
    """Why the file at rel (relative to the tree's root) cannot be swept, or None."""
    if not os.path.exists(os.path.join(root, rel)):
        return "no such file"
    if rel.startswith(".." + os.sep) or rel == "..":
        return "outside this tree"
    if not os.path.isfile(os.path.join(root, rel)):
        return "not a file"
    if not rel.endswith(".cpp"):
        return "not a .cpp file (headers and other files are not swept)"
    if not rel.startswith(LIBRARY_DIRS):
        return "not in the game library (" + LIBRARY_TEXT + ")"
    if DEVICE_RE.search(rel):
        return "a device backend, built apart from the game library"
    if not in_place and rel not in tracked:
        return "not tracked by git (the scratch copies hold only the files git tracks; " \
               "git add it, or sweep with --in-place)"
    return None


# The builds and test runs going on, each in a process group of its own, so
# that a timeout or the sweep's end stops all of it (the compilers a make
# started too).
live = set()
live_lock = threading.Lock()


def stop_group(p):
    try:
        os.killpg(p.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def stop_live():
    with live_lock:
        for p in list(live):
            stop_group(p)


# While a step runs (a build, a test run), a line on the terminal at least
# this often says it is still going, so that a long build is not taken for
# a hung one.
PROGRESS_SECONDS = 30


def run(cmd, cwd, timeout, log, step=None, say=None, every=PROGRESS_SECONDS):
    """Runs cmd in a process group of its own; returns its exit status, or
    "timeout" when it ran out of time (the group is then stopped). Its
    output goes into `log` (when one is given) as it comes. While it runs,
    `say` gets "mutate: STEP: still going, N s, last: LINE" every `every`
    seconds (with `step` given), LINE being its last line of output."""
    p = subprocess.Popen(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                         start_new_session=True)
    with live_lock:
        live.add(p)
    last = [""]

    def pump():
        decoder = codecs.getincrementaldecoder("utf-8")("replace")
        tail = ""
        while True:
            chunk = os.read(p.stdout.fileno(), 65536)
            if not chunk:
                break
            text = decoder.decode(chunk)
            if log is not None:
                log.write(text)
                log.flush()
            tail = (tail + text)[-4000:]
            lines = [line.strip() for line in tail.splitlines() if line.strip()]
            if lines:
                last[0] = lines[-1]

    reader = threading.Thread(target=pump, daemon=True)
    reader.start()
    start = time.monotonic()
    try:
        while True:
            ran = time.monotonic() - start
            if ran >= timeout:
                stop_group(p)
                p.wait()
                return "timeout"
            try:
                p.wait(timeout=min(every, timeout - ran))
                break
            except subprocess.TimeoutExpired:
                if step and say and time.monotonic() - start < timeout:
                    say(f"mutate: {step}: still going, {time.monotonic() - start:.0f} s, "
                        f"last: {last[0][:160] or '(no output yet)'}")
    finally:
        with live_lock:
            live.discard(p)
        # What is left in the pipe goes into the log too (a process the
        # group left running keeps it open: not waited for long).
        reader.join(10)
        if not reader.is_alive():
            p.stdout.close()
    return p.returncode


def object_path(build, rel):
    return os.path.join(build, "CMakeFiles", "korr_core.dir", rel + ".o")


def file_hash(p):
    with open(p, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def make_scratch(root, scratch, log, runner, fail, build_jobs, say):
    """Copies the tracked tree into scratch and builds it there once; `say`
    prints a line as each step begins."""
    shown = os.path.relpath(scratch, root)
    say(f"mutate: {shown}: copying the files git tracks (the changed ones only, after the first run)")
    files = subprocess.run(["git", "ls-files", "-z"], cwd=root, stdout=subprocess.PIPE,
                           check=True).stdout.decode().split("\0")
    for rel in files:
        if not rel or not os.path.isfile(os.path.join(root, rel)):
            continue
        dst = os.path.join(scratch, rel)
        os.makedirs(os.path.dirname(dst), exist_ok=True)
        src = os.path.join(root, rel)
        if not os.path.exists(dst) or file_hash(src) != file_hash(dst):
            # A fresh modification time, so that make rebuilds what depends
            # on the file even when an object was built after the source's
            # own time (a copy keeping that time would look up to date).
            shutil.copyfile(src, dst)
            shutil.copymode(src, dst)
    build = os.path.join(scratch, "build")
    say(f"mutate: {shown}: configuring {shown}/build")
    if run(["cmake", "-S", scratch, "-B", build, "-DCMAKE_BUILD_TYPE=Release"], scratch, 600,
           log, f"{shown}: configuring", say) != 0:
        fail(f"cannot configure {build} (see {log.name})", 2)
    targets = ["korr_tests", "korr_demo"] + (["korr_runner"] if runner else [])
    say(f"mutate: {shown}: building {', '.join(targets)} with {build_jobs} jobs (whole on the first "
        f"run: minutes; its output goes to {os.path.relpath(log.name, root)})")
    if run(["cmake", "--build", build, f"-j{build_jobs}", "--target"] + targets, scratch, 3600,
           log, f"{shown}: building", say) != 0:
        fail(f"the unmutated tree does not build in {build} (see {log.name})", 2)
    return build


def scratch_build_jobs(jobs):
    """Build jobs of each scratch copy's build: the processors, or
    CMAKE_BUILD_PARALLEL_LEVEL when it is set, shared among the sweep's jobs."""
    level = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL", "")
    if level.isdigit() and int(level) > 0:
        return max(1, int(level) // max(1, jobs))
    return max(2, (os.cpu_count() or 2) // max(1, jobs))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("files", nargs="+", metavar="FILE",
                    help="a file of the game library to mutate: " + LIBRARY_TEXT)
    ap.add_argument("-j", "--jobs", type=int, default=2)
    ap.add_argument("--slow", action="store_true", help="also run the slower stage suites")
    ap.add_argument("--e2e", action="store_true", help="also run the long runner scenes")
    ap.add_argument("--filter", help="gtest filter in place of the stage suites")
    ap.add_argument("--timeout", type=int, default=180,
                    help="seconds per mutant test run, at least (three times the unmutated "
                         "run's time when that is longer)")
    ap.add_argument("--lines", help="only lines A-B of each file")
    ap.add_argument("--delete-only", action="store_true",
                    help="only mutants that leave something out: each statement (a call or "
                         "an assignment, one line or more), each one-line if/for/while body, "
                         "each field of a designated initializer ({.scale = 2} loses "
                         ".scale = 2); --lines and --max pick among them")
    ap.add_argument("--match", metavar="REGEX",
                    help="only mutants of lines that match REGEX (Python syntax), e.g. "
                         "'spawn|sound|scale|alpha' for what a routine shows; before --max")
    ap.add_argument("--max", type=int, default=0,
                    help="at most N mutants per file (evenly spread, or drawn with --seed)")
    ap.add_argument("--seed", type=int, default=None,
                    help="with --max, draw each file's N mutants at random from this seed, so "
                         "another seed samples other lines")
    ap.add_argument("--list", action="store_true", help="list the mutants, run nothing")
    ap.add_argument("--scratch", default="build-mutate", help="scratch directory (per job)")
    ap.add_argument("--log", default=None, help="also write the results to this file")
    ap.add_argument("--in-place", action="store_true",
                    help="mutate this tree and rebuild its own build/ (one job; the file is "
                         "restored after each mutant)")
    args = ap.parse_args()

    lines = None
    if args.lines:
        m = re.fullmatch(r"(\d+)-(\d+)", args.lines)
        if not m or int(m.group(1)) > int(m.group(2)):
            ap.error(f"--lines: '{args.lines}' is not A-B with whole numbers A <= B")
        lines = int(m.group(1)), int(m.group(2))
    if args.match:
        try:
            re.compile(args.match)
        except re.error as e:
            ap.error(f"--match: '{args.match}' is not a regular expression ({e})")

    top = subprocess.run(["git", "rev-parse", "--show-toplevel"], stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL)
    if top.returncode != 0:
        sys.exit("mutate: not in a git work tree (the sweep copies the files git tracks)")
    root = top.stdout.decode().strip()
    # File names (and --log's) are taken from the project's root, wherever the
    # sweep was started.
    os.chdir(root)
    tracked = set(subprocess.run(["git", "ls-files", "-z"], cwd=root, stdout=subprocess.PIPE,
                                 check=True).stdout.decode().split("\0"))
    # Every file is checked before anything is built: one the sweep cannot
    # mutate is named with the reason, and nothing runs.
    rels, bad = [], []
    for f in args.files:
        rel = os.path.relpath(os.path.realpath(f), os.path.realpath(root))
        why = unsweepable(root, rel, tracked, args.in_place)
        if why:
            bad.append(f"mutate: {f}: {why}")
        else:
            rels.append(rel)
    if bad:
        print("\n".join(bad), file=sys.stderr)
        print(f"mutate: the sweep mutates the game library's files only: {LIBRARY_TEXT}",
              file=sys.stderr)
        sys.exit(2)
    work = []
    for rel in rels:
        ms = list(mutants_of(os.path.join(root, rel), args.delete_only))
        if lines:
            a, b = lines
            ms = [m for m in ms if a <= m[0] <= b]
        if args.match:
            with open(os.path.join(root, rel), encoding="utf-8") as f:
                text = f.read().split("\n")
            ms = [m for m in ms if re.search(args.match, text[m[0] - 1])]
        if args.max and len(ms) > args.max:
            if args.seed is not None:
                picks = random.Random(f"{args.seed}:{rel}").sample(range(len(ms)), args.max)
                ms = [ms[i] for i in sorted(picks)]
            else:
                step = len(ms) / args.max
                ms = [ms[int(i * step)] for i in range(args.max)]
        work += [(rel,) + m for m in ms]
    if args.list:
        for rel, no, rule, text in work:
            print(f"{rel}:{no}: [{rule}] {text.strip()}")
        print(f"{len(work)} mutants")
        return

    passes = [args.filter] if args.filter else [FAST_SUITES] + (
        [SLOW_SUITES] if args.slow else []) + ([E2E_SUITES] if args.e2e else [])
    fights = {} if args.filter else {rel: fight_filter(rel) for rel, _, _, _ in work}
    fights = {rel: f for rel, f in fights.items() if f}
    runner = args.e2e or bool(fights)
    scratch_base = os.path.join(root, args.scratch)
    os.makedirs(scratch_base, exist_ok=True)
    out = open(args.log, "w") if args.log else None
    lock = threading.Lock()
    results = []
    mutated = {}  # path -> original text, while a mutant is written

    def restore(why, status):
        stop_live()
        for path, text in list(mutated.items()):
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
        print(f"mutate: {why}; every mutated file is restored", file=sys.stderr, flush=True)
        os._exit(status)

    def restore_and_exit(signum, frame):
        restore("stopped", 130)

    signal.signal(signal.SIGINT, restore_and_exit)
    signal.signal(signal.SIGTERM, restore_and_exit)
    q = queue.Queue()
    for i, w in enumerate(work):
        q.put((i, w))

    def run_tests(build, flt, timeout, step):
        return run([os.path.join(build, "korr_tests"), "--gtest_fail_fast", "--gtest_brief=1",
                    f"--gtest_filter={flt}"], build, timeout, None, step, say)

    def say(msg):
        with lock:
            print(msg, flush=True)
            if out:
                out.write(msg + "\n")
                out.flush()

    def worker(j):
        # Whatever goes wrong in a job ends the whole sweep, with its reason
        # and a non-zero status, rather than leaving the other jobs to finish
        # as if the work had all been done.
        try:
            work_through(j)
        except BaseException as e:  # noqa: B036 (SystemExit included)
            restore(f"job {j} failed: {type(e).__name__}: {e}", 1)

    def work_through(j):
        log = open(os.path.join(scratch_base, "in-place.log" if args.in_place else f"job{j}.log"), "w")
        if args.in_place:
            scratch, build = root, os.path.join(root, "build")
        else:
            scratch = os.path.join(scratch_base, f"job{j}")
            build = make_scratch(root, scratch, log, runner, restore, scratch_build_jobs(args.jobs), say)
        shown = os.path.relpath(build if args.in_place else scratch, root)
        # The unmutated tree must pass everything a mutant will be run against,
        # or every mutant would count as killed.
        # A mutant's run may take three times as long as the unmutated one
        # (a busy machine), and at least --timeout seconds.
        limits = {}
        unmutated = passes + sorted(set(fights.values()))
        for n, flt in enumerate(unmutated, 1):
            say(f"mutate: {shown}: running the unmutated tests, {n} of {len(unmutated)} "
                f"(filter {flt[:60]}{'...' if len(flt) > 60 else ''})")
            t0 = time.time()
            rc = run_tests(build, flt, 3600, f"{shown}: running the unmutated tests, {n} of "
                           f"{len(unmutated)}")
            if rc != 0:
                restore(f"the unmutated tree fails its tests in {build} (filter {flt}, "
                        f"{'timed out' if rc == 'timeout' else 'exit status ' + str(rc)}); "
                        f"run build/korr_tests --gtest_filter='{flt}' there", 2)
            limits[flt] = max(args.timeout, 3 * (time.time() - t0))
        say(f"mutate: {shown}: the unmutated tree passes; mutants from here")
        originals = {}
        while True:
            try:
                i, (rel, no, rule, text) = q.get_nowait()
            except queue.Empty:
                break
            path = os.path.join(scratch, rel)
            if rel not in originals:
                with open(path, encoding="utf-8") as f:
                    originals[rel] = f.read()
                run(["make", "-C", build, rel + ".o"], scratch, 600, log,
                    f"{shown}: building {rel}", say)
                originals[rel + ".o"] = file_hash(object_path(build, rel))
            lines = originals[rel].split("\n")
            orig_line = lines[no - 1]
            lines[no - 1] = text
            t0 = time.time()
            mutated[path] = originals[rel]
            with open(path, "w", encoding="utf-8") as f:
                f.write("\n".join(lines))
            try:
                mutant = f"{shown}: mutant {rel}:{no} [{rule}]"
                rc = run(["make", "-C", build, rel + ".o"], scratch, 600, log,
                         f"{mutant}: building", say)
                if rc != 0:
                    verdict = "build-failed"
                elif file_hash(object_path(build, rel)) == originals[rel + ".o"]:
                    verdict = "same-code"
                elif run(["make", "-C", build, "korr_tests"] + (["korr_runner"] if runner else []),
                         scratch, 900, log, f"{mutant}: linking", say) != 0:
                    verdict = "build-failed"
                else:
                    verdict = "survived"
                    for flt in passes + ([fights[rel]] if rel in fights else []):
                        rc = run_tests(build, flt, limits[flt], f"{mutant}: testing")
                        if rc != 0:
                            verdict = "killed" if rc != "timeout" else "killed(timeout)"
                            break
            finally:
                with open(path, "w", encoding="utf-8") as f:
                    f.write(originals[rel])
                mutated.pop(path, None)
            with lock:
                results.append((i, rel, no, rule, orig_line, text, verdict))
            say(f"[{len(results)}/{len(work)}] {verdict:15} {rel}:{no} [{rule}] "
                f"({time.time() - t0:.0f}s)")
        # Leave the build at the unmutated code, the test binaries included
        # (an in-place run would otherwise leave the last mutant's linked).
        for rel in [r for r in originals if not r.endswith(".o")]:
            run(["make", "-C", build, rel + ".o"], scratch, 600, log,
                f"{shown}: building {rel} unmutated again", say)
        if originals:
            run(["make", "-C", build, "korr_tests"] + (["korr_runner"] if runner else []),
                scratch, 900, log, f"{shown}: linking the unmutated tests again", say)

    jobs = 1 if args.in_place else max(1, args.jobs)
    if args.in_place:
        say(f"mutate: {len(work)} mutants; first the unmutated tests run in build/ (minutes), then "
            "each mutant rebuilds and runs them")
    else:
        say(f"mutate: {len(work)} mutants, {jobs} jobs; each job first brings its copy "
            f"{args.scratch}/jobN up to date and runs the unmutated tests: on the first run it copies "
            "the tree and builds it whole, which takes minutes before the first mutant")
    threads = [threading.Thread(target=worker, args=(j,)) for j in range(jobs)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()

    results.sort()
    say("")
    by_file = {}
    for _, rel, no, rule, o, m, v in results:
        by_file.setdefault(rel, {}).setdefault(v.split("(")[0], 0)
        by_file[rel][v.split("(")[0]] += 1
    for rel, c in by_file.items():
        say(f"{rel}: {sum(c.values())} mutants, killed {c.get('killed', 0)}, survived "
            f"{c.get('survived', 0)}, same-code {c.get('same-code', 0)}, build-failed "
            f"{c.get('build-failed', 0)}")
    survivors = [r for r in results if r[6] == "survived"]
    if survivors:
        say("\nSurviving mutants:")
        for _, rel, no, rule, o, m, v in survivors:
            say(f"{rel}:{no}: [{rule}]\n  - {o.strip()}\n  + {m.strip()}")


if __name__ == "__main__":
    main()
