#!/usr/bin/env python3
"""Runs every test of a build at other instants of the clock.

Each test starts as if the clock read one named instant, in the time zone
named with it: libfaketime is preloaded with an offset taken when that test
starts, so the test and every process it starts share one fake clock that
runs on from that instant. Tests run side by side as ctest would run them:
a RUN_SERIAL test alone, tests with one RESOURCE_LOCK one after another,
fixture setups once per instant before the tests that need them.

Driven by scripts/clock-sweep.sh, which builds the `sweep` preset (no
sanitizers: they refuse a preloaded library) and names the instants.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

FAKETIME_LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"


def instant_of(zone: str, when: str) -> int:
    """The instant `when` (anything `date -d` reads) names in `zone`, as seconds since 1970."""
    out = subprocess.run(["date", "-d", when, "+%s"], env={**os.environ, "TZ": zone},
                         capture_output=True, text=True)
    if out.returncode != 0:
        raise SystemExit(f"clock sweep: `date -d {when!r}` in {zone}: {out.stderr.strip()}")
    return int(out.stdout)


def shown(zone: str, at: int) -> str:
    return subprocess.run(["date", "-d", f"@{at}", "+%a %Y-%m-%d %H:%M %Z"], env={**os.environ, "TZ": zone},
                          capture_output=True, text=True).stdout.strip()


class Test:
    def __init__(self, record):
        self.name = record["name"]
        props = {p["name"]: p["value"] for p in record.get("properties", [])}
        self.serial = bool(props.get("RUN_SERIAL", False))
        self.locks = sorted(props.get("RESOURCE_LOCK", []) or [])
        self.setup = bool(props.get("FIXTURES_SETUP"))
        self.cleanup = bool(props.get("FIXTURES_CLEANUP"))
        self.disabled = bool(props.get("DISABLED", False))


def tests_of(build: Path, pattern: str):
    out = subprocess.run(["ctest", "--test-dir", str(build), "--show-only=json-v1"], capture_output=True, text=True,
                         check=True)
    tests = [Test(t) for t in json.loads(out.stdout)["tests"]]
    chosen = re.compile(pattern)
    return [t for t in tests if not t.disabled and (t.setup or t.cleanup or chosen.search(t.name))]


class Sweep:
    def __init__(self, build: Path, logs: Path, jobs: int, stat_shim: Path):
        self.build = build
        self.stat_shim = stat_shim
        self.chromium = build / "chromium-on-the-machine-clock"
        self.chromium.write_text("#!/bin/sh\n"
                                 "unset LD_PRELOAD FAKETIME FAKE_UTIME DONT_FAKE_MONOTONIC FAKETIME_NO_CACHE\n"
                                 'exec "${REAL_CHROMIUM:-/usr/bin/chromium}" "$@"\n')
        self.chromium.chmod(0o755)
        self.logs = logs
        self.jobs = jobs
        self.locks = {}
        # RUN_SERIAL: a test that runs alone; the others run side by side.
        self.turns = threading.Condition()
        self.running = 0
        self.alone = False
        self.waiting_alone = 0

    def lock(self, name):
        with self.turns:
            return self.locks.setdefault(name, threading.Lock())

    def enter(self, alone: bool):
        with self.turns:
            if alone:
                self.waiting_alone += 1
                self.turns.wait_for(lambda: self.running == 0 and not self.alone)
                self.waiting_alone -= 1
                self.alone = True
            else:
                self.turns.wait_for(lambda: not self.alone and self.waiting_alone == 0)
                self.running += 1

    def leave(self, alone: bool):
        with self.turns:
            if alone:
                self.alone = False
            else:
                self.running -= 1
            self.turns.notify_all()

    def run_one(self, test: Test, zone: str, target: int, label: str):
        env = dict(os.environ)
        env.update({
            "TZ": zone,
            "LD_PRELOAD": f"{FAKETIME_LIBRARY}:{self.stat_shim}",
            "FAKETIME": f"{target - int(time.time()):+d}",
            # Times a program sets on a file read back as set.
            "FAKE_UTIME": "1",
            # Timers and timeouts keep the machine's own steady clock.
            "DONT_FAKE_MONOTONIC": "1",
            "FAKETIME_NO_CACHE": "1",
            # Chromium crawls and stumbles under libfaketime: the browser
            # tests start it through a wrapper that leaves it the machine's
            # clock, and hand their pages the demo home's end themselves.
            # Node keeps the machine's clock too, as Playwright stamps what
            # it tells a page's clock with node's time and replays it
            # against Chromium's; the processes node starts are faked.
            "CHROMIUM": str(self.chromium),
            "FAKETIME_SKIP_CMDS": "node",
        })
        started = time.monotonic()
        # Fixture setups ran before the tests, once per instant: each test
        # runs without them here.
        command = ["ctest", "--test-dir", str(self.build), "-R", f"^{re.escape(test.name)}$", "--output-on-failure",
                   "-FA", ".*"]
        out = subprocess.run(command, env=env, capture_output=True, text=True)
        seconds = time.monotonic() - started
        # A test that was skipped or did not run has not passed.
        passed = out.returncode == 0 and "100% tests passed" in out.stdout and "did not run" not in out.stdout
        if not passed:
            path = self.logs / label / f"{test.name}.log"
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(out.stdout + out.stderr)
        return passed, seconds

    def guarded(self, test: Test, zone: str, target: int, label: str):
        locks = [self.lock(n) for n in test.locks]
        self.enter(test.serial)
        try:
            for lock in locks:
                lock.acquire()
            try:
                return self.run_one(test, zone, target, label)
            finally:
                for lock in reversed(locks):
                    lock.release()
        finally:
            self.leave(test.serial)

    def at(self, tests, zone: str, when: str):
        target = instant_of(zone, when)
        label = re.sub(r"[^A-Za-z0-9]+", "-", f"{zone} {when}").strip("-")
        print(f"== {shown(zone, target)} ({zone}: {when})", flush=True)
        failed = []
        for test in (t for t in tests if t.setup):
            ok, _ = self.run_one(test, zone, target, label)
            if not ok:
                failed.append(test.name)
        body = [t for t in tests if not t.setup and not t.cleanup]
        with ThreadPoolExecutor(max_workers=self.jobs) as pool:
            futures = {t.name: pool.submit(self.guarded, t, zone, target, label) for t in body}
            for name, future in futures.items():
                ok, seconds = future.result()
                print(f"   {'pass' if ok else 'FAIL'} {name} ({seconds:.0f} s)", flush=True)
                if not ok:
                    failed.append(name)
        for test in (t for t in tests if t.cleanup):
            self.run_one(test, zone, target, label)
        return label, failed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, required=True)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--tests", default="", help="a regular expression: only the tests it finds")
    parser.add_argument("--stat-shim", type=Path, required=True, help="clock_sweep_stat.c, built")
    parser.add_argument("instants", nargs="+", help="ZONE|WHEN, WHEN as `date -d` reads it in ZONE")
    args = parser.parse_args()
    if not Path(FAKETIME_LIBRARY).exists():
        raise SystemExit(f"clock sweep: {FAKETIME_LIBRARY} not found (Debian's package libfaketime)")
    args.build = args.build.resolve()
    tests = tests_of(args.build, args.tests)
    logs = args.build / "clock-sweep"
    sweep = Sweep(args.build, logs, args.jobs, args.stat_shim.resolve())
    results = []
    for spec in args.instants:
        zone, sep, when = spec.partition("|")
        if not sep or not zone or not when:
            raise SystemExit(f"clock sweep: {spec!r} is not ZONE|WHEN")
        results.append(sweep.at(tests, zone, when))
    print()
    bad = 0
    for label, failed in results:
        print(f"{label}: {'all passed' if not failed else 'failed ' + ', '.join(failed)}")
        bad += len(failed)
    if bad:
        print(f"logs of the failures: {logs}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
