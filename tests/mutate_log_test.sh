#!/usr/bin/env bash
# scripts/mutate.py runs each step (a configure, a build, a test run) with
# its output going into the job's log as it comes, not at the step's end,
# and while a step runs it says so on the terminal at least every
# PROGRESS_SECONDS, with the log's last line. Shown here on a fake step, a
# command that prints a line, waits for that line to reach the log and runs
# on, with the interval cut to a fifth of a second; and on a step that runs
# out of time, which is stopped.
set -uo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d "${TMPDIR:-/tmp}/korr_mutate_log_test.XXXXXX")"
trap 'rm -rf -- "$tmp"' EXIT
python3 - "$tmp" <<'PY'
import os
import sys
import time

sys.path.insert(0, "scripts")
import mutate  # noqa: E402

tmp = sys.argv[1]
failed = []
log_path = os.path.join(tmp, "job0.log")
step = r'''
import sys, time
print("first line", flush=True)
for _ in range(100):  # 5 s at most
    with open(sys.argv[1]) as f:
        if "first line" in f.read():
            print("first line seen in the log as the step runs", flush=True)
            break
    time.sleep(0.05)
time.sleep(1.2)
print("last line", flush=True)
'''
said = []
with open(log_path, "w") as log:
    status = mutate.run([sys.executable, "-c", step, log_path], tmp, 60, log, "job0: building",
                        said.append, every=0.2)
with open(log_path) as f:
    logged = f.read()
if status != 0:
    failed.append(f"the step's status: {status}")
if logged != "first line\nfirst line seen in the log as the step runs\nlast line\n":
    failed.append(f"the log holds {logged!r}")
still = "mutate: job0: building: still going, "
if len(said) < 3 or not all(line.startswith(still) for line in said):
    failed.append(f"the lines said while the step ran: {said!r}")
elif not any(line.endswith(" s, last: first line seen in the log as the step runs") for line in said):
    failed.append(f"no line names the log's last line: {said!r}")

# A step that runs out of time is stopped, and says it ran silent so far.
said = []
started = time.monotonic()
status = mutate.run([sys.executable, "-c", "import time; time.sleep(30)"], tmp, 0.7, None, "job1: testing",
                    said.append, every=0.2)
if status != "timeout" or time.monotonic() - started > 10:
    failed.append(f"the step out of time: {status}, after {time.monotonic() - started:.1f} s")
if not said or not all(line.startswith("mutate: job1: testing: still going, ") and
                       line.endswith(" s, last: (no output yet)") for line in said):
    failed.append(f"the lines said while the silent step ran: {said!r}")
for line in failed:
    print("FAIL:", line)
sys.exit(1 if failed else 0)
PY
