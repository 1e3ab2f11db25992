#!/usr/bin/env python3
"""Runs tests of a build many at once, to catch a test that races on a loaded machine.

Each chosen test runs as COPIES copies side by side, round after round, each
copy exactly as ctest runs it (its command, its environment, its working
folder) with a runtime folder and a temporary folder of its own. A test that
passes alone but fails here reads a state before it has settled, or waits a
fixed time that a loaded machine outlasts. Put it under `taskset -c 0,1` to
load two cores the way a small CI machine is.

Driven by scripts/load-tests.sh, which builds the `test` preset first.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path


class Test:
    def __init__(self, record):
        self.name = record["name"]
        self.command = record["command"]
        props = {p["name"]: p["value"] for p in record.get("properties", [])}
        self.env = dict(item.split("=", 1) for item in props.get("ENVIRONMENT", []))
        self.cwd = props.get("WORKING_DIRECTORY")
        self.timeout = float(props.get("TIMEOUT", 1500))
        self.setup = bool(props.get("FIXTURES_SETUP"))


def tests_of(build: Path, pattern: str):
    out = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"], capture_output=True, text=True,
                         check=True)
    chosen = re.compile(pattern)
    return [Test(t) for t in json.loads(out.stdout)["tests"] if chosen.search(t["name"])]


def run_copy(test: Test, build: Path, logs: Path, label: str):
    with tempfile.TemporaryDirectory(prefix="dwb-load-") as scratch:
        # Tests that run a child as another user reach into the temporary
        # folder: it is open to all, as /tmp is.
        os.chmod(scratch, 0o755)
        runtime = Path(scratch) / "runtime"
        runtime.mkdir(mode=0o700)
        tmp = Path(scratch) / "tmp"
        tmp.mkdir()
        os.chmod(tmp, 0o1777)
        env = {**os.environ, **test.env, "XDG_RUNTIME_DIR": str(runtime), "TMPDIR": str(tmp)}
        started = time.monotonic()
        try:
            out = subprocess.run(test.command, cwd=test.cwd or build, env=env, capture_output=True, text=True,
                                 errors="replace", timeout=test.timeout)
            passed, text = out.returncode == 0, out.stdout + out.stderr
        except subprocess.TimeoutExpired as e:
            passed, text = False, f"timed out after {test.timeout:.0f} s\n{e.stdout or ''}{e.stderr or ''}"
        seconds = time.monotonic() - started
    if not passed:
        path = logs / f"{test.name}.{label}.log"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)
    return passed, seconds


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--copies", type=int, default=8, help="copies of each test at once")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--tests", required=True, help="a regular expression: the tests it finds")
    args = parser.parse_args()
    build = args.build.resolve()
    tests = tests_of(build, args.tests)
    if not tests:
        raise SystemExit(f"load tests: no test matches {args.tests!r}")
    logs = build / "load-tests"
    # Fixture setups (one folder each, that the tests after them read) run
    # once, alone, before the tests.
    for test in (t for t in tests if t.setup):
        ok, _ = run_copy(test, build, logs, "setup")
        if not ok:
            raise SystemExit(f"load tests: the fixture setup {test.name} failed; its log is in {logs}")
    tests = [t for t in tests if not t.setup]
    failures = {}
    for test in tests:
        for round_ in range(args.rounds):
            with ThreadPoolExecutor(max_workers=args.copies) as pool:
                runs = [pool.submit(run_copy, test, build, logs, f"{round_}-{c}") for c in range(args.copies)]
                results = [r.result() for r in runs]
            failed = sum(1 for ok, _ in results if not ok)
            slowest = max(s for _, s in results)
            print(f"{'pass' if not failed else 'FAIL'} {test.name} round {round_ + 1}: {args.copies - failed} of "
                  f"{args.copies} passed, slowest {slowest:.0f} s", flush=True)
            failures[test.name] = failures.get(test.name, 0) + failed
    print()
    runs = args.copies * args.rounds
    for name, failed in failures.items():
        print(f"{name}: {runs - failed} of {runs} passed")
    bad = sum(failures.values())
    if bad:
        print(f"logs of the failures: {logs}")
    print(f"{sum(runs - f for f in failures.values())} passed, {bad} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
