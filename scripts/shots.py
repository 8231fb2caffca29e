#!/usr/bin/env python3
"""The contact sheet of `make shots`: plays the sessions of a sheet file and tiles their shots.

For every session of the sheet (tools/shots/sheet.txt) it runs the program twice on fresh data
folders, all sessions side by side: headless with --moments, which finds the frame of each
moment and writes a shot plan, then offscreen with --shots-at, which plays the same session
frame for frame and saves those frames. Then contact_sheet tiles them, labelled, in the sheet's
order. Any session that fails (a moment never reached, a game that went otherwise than
planned) fails the whole run with its log.

    shots.py --program build/dev/src/quorvel --tiler build/dev/tools/contact_sheet/contact_sheet \
             --sheet tools/shots/sheet.txt --out build/shots
"""

import argparse
import concurrent.futures
import os
import re
import shlex
import shutil
import subprocess
import sys
import time

SESSION = re.compile(r"^session\s+(\S+)\s*=\s*(.*)$")
MOMENT = re.compile(r"^(\S+)\s*\|\s*(.+)$")


class SheetError(Exception):
    pass


def parse_sheet(text, source):
    """The sessions ({name: [options]}) and the tiles ([(session, moment line)]) of a sheet."""
    sessions, tiles = {}, []
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = f"{source}:{number}"
        session = SESSION.match(line)
        moment = MOMENT.match(line)
        if session:
            name, options = session.groups()
            if name in sessions:
                raise SheetError(f"{where}: the session '{name}' is named twice")
            sessions[name] = shlex.split(options)
        elif moment:
            name, rest = moment.groups()
            if name not in sessions:
                raise SheetError(f"{where}: no session '{name}' above this line")
            if ":" not in rest:
                raise SheetError(f"{where}: expected '<session> | <label>: <when>'")
            tiles.append((name, rest))
        else:
            raise SheetError(f"{where}: expected 'session <name> = <options>' or "
                             f"'<session> | <label>: <when>'")
    if not tiles:
        raise SheetError(f"{source}: no moments")
    unused = [name for name in sessions if all(t[0] != name for t in tiles)]
    if unused:
        raise SheetError(f"{source}: the session '{unused[0]}' has no moments")
    return sessions, tiles


def run(command, log):
    with open(log, "w") as out:
        return subprocess.run(command, stdout=out, stderr=subprocess.STDOUT).returncode


def play_session(name, options, moments, args, work):
    """Plans and shoots one session; the shots' folder, or raises naming the failed step."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    listed = os.path.join(folder, "moments.txt")
    with open(listed, "w") as out:
        out.write("".join(m + "\n" for m in moments))
    plan = os.path.join(folder, "plan.txt")
    common = [args.program, "--size", args.size] + options
    steps = [
        ("plan", ["--headless", "--moments", listed, "--moments-out", plan]),
        ("shoot", ["--offscreen", "--shots-at", plan]),
    ]
    for step, extra in steps:
        log = os.path.join(folder, f"{step}.log")
        data = os.path.join(folder, f"{step}-data")
        command = common + extra + ["--data-dir", data]
        if run(command, log) != 0:
            with open(log) as text:
                errors = [l.rstrip() for l in text if "[error]" in l or "error" in l.lower()]
            raise SheetError(f"session '{name}' ({step}) failed: " +
                             shlex.join(command) + "\n  " + "\n  ".join(errors[-12:]))
    return folder


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True)
    parser.add_argument("--tiler", required=True)
    parser.add_argument("--sheet", required=True)
    parser.add_argument("--out", required=True, help="the folder of the sheet")
    parser.add_argument("--size", default="540x960")
    parser.add_argument("--columns", default="7")
    parser.add_argument("--jobs", type=int, default=0, help="sessions at once (0: all)")
    args = parser.parse_args()

    start = time.monotonic()
    try:
        with open(args.sheet) as text:
            sessions, tiles = parse_sheet(text.read(), args.sheet)
    except (OSError, SheetError) as e:
        print(f"shots: {e}", file=sys.stderr)
        return 1
    work = os.path.abspath(os.path.join(args.out, "sessions"))
    os.makedirs(work, exist_ok=True)
    moments = {name: [m for s, m in tiles if s == name] for name in sessions}
    jobs = args.jobs or len(sessions)
    failures, folders = [], {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = {pool.submit(play_session, name, sessions[name], moments[name], args, work): name
                   for name in sessions}
        for future in concurrent.futures.as_completed(futures):
            try:
                folders[futures[future]] = future.result()
            except SheetError as e:
                failures.append(str(e))
    if failures:
        for failure in failures:
            print(f"shots: {failure}", file=sys.stderr)
        return 1

    # The n-th moment of a session is its n-th shot.
    lines, seen = [], {name: 0 for name in sessions}
    for name, moment in tiles:
        seen[name] += 1
        label = moment.rsplit(":", 1)[0].strip()
        lines.append(f"{os.path.join(folders[name], f'{seen[name]:02}.png')}\t{label}\n")
    listed = os.path.join(args.out, "contact_sheet.txt")
    with open(listed, "w") as out:
        out.writelines(lines)
    sheet = os.path.join(args.out, "contact_sheet.png")
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], capture_output=True,
                            text=True).stdout.strip() or "no commit"
    title = f"Quorvel at {commit}: {len(tiles)} moments, {args.size}"
    if subprocess.run([args.tiler, "--list", os.path.abspath(listed), "--out", sheet, "--title",
                       title, "--columns", args.columns]).returncode != 0:
        return 1
    print(f"shots: {sheet} ({len(tiles)} moments of {len(sessions)} sessions) in "
          f"{time.monotonic() - start:.0f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
