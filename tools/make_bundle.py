#!/usr/bin/env python3
"""Builds the game's data bundle: make_bundle.py ASSETS_DIR OUT_DIR [--contact DIR] [--only NAME ...] [-j N]

Every module of tools/bundle/ that defines build(ctx) is run, each in a worker process of its own, in file-name
order as workers come free. A module reads ctx.assets and writes into ctx.out through the ctx helpers, which
write a file only when its bytes change. A module may list in NEEDS the names of modules that must finish before
it starts (for a module that reads what another writes). The output is the same bytes on every run: nothing
depends on time, on the machine or on the order in which workers finish. Files in OUT_DIR that no module
wrote are removed when all modules ran.
"""

import argparse
import concurrent.futures
import importlib
import os
import sys
import time
from pathlib import Path

TOOLS = Path(__file__).resolve().parent
if str(TOOLS) not in sys.path:
    sys.path.insert(0, str(TOOLS))

from tessim_data.context import Context  # noqa: E402


def discover():
    names = []
    for path in sorted((TOOLS / "bundle").glob("*.py")):
        if path.name.startswith("_"):
            continue
        module = importlib.import_module(f"bundle.{path.stem}")
        if callable(getattr(module, "build", None)):
            names.append(path.stem)
    return names


def run_one(name, assets, out, contact):
    started = time.monotonic()
    module = importlib.import_module(f"bundle.{name}")
    ctx = Context(Path(assets), Path(out), Path(contact) if contact else None, name)
    module.build(ctx)
    return name, sorted(ctx.written), time.monotonic() - started


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("assets")
    ap.add_argument("out")
    ap.add_argument("--contact", help="also write a contact sheet PNG of every sprite sheet into this folder")
    ap.add_argument("--only", action="append", help="run only this module (repeatable); keeps other files")
    ap.add_argument("-j", "--jobs", type=int, default=min(os.cpu_count() or 1, 8))
    ap.add_argument("-q", "--quiet", action="store_true")
    args = ap.parse_args(argv)

    out = Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    if args.contact:
        Path(args.contact).mkdir(parents=True, exist_ok=True)
    names = discover()
    if args.only:
        unknown = set(args.only) - set(names)
        if unknown:
            print(f"make_bundle: no module {', '.join(sorted(unknown))}", file=sys.stderr)
            return 2
        names = [n for n in names if n in args.only]
    needs = {n: set(getattr(importlib.import_module(f"bundle.{n}"), "NEEDS", ())) & set(names) for n in names}

    started = time.monotonic()
    written = {}
    failed = []
    pending = list(names)
    running = {}
    with concurrent.futures.ProcessPoolExecutor(max_workers=max(args.jobs, 1)) as pool:
        while pending or running:
            for n in list(pending):
                if needs[n] <= set(written) and len(running) < max(args.jobs, 1):
                    pending.remove(n)
                    running[pool.submit(run_one, n, args.assets, str(out), args.contact)] = n
            if not running:
                failed.extend(pending)
                print(f"make_bundle: unmet NEEDS of {', '.join(pending)}", file=sys.stderr)
                break
            done, _ = concurrent.futures.wait(running, return_when=concurrent.futures.FIRST_COMPLETED)
            for fut in done:
                n = running.pop(fut)
                try:
                    _, files, seconds = fut.result()
                except Exception as exc:  # report every failing module, then fail the build
                    import traceback
                    traceback.print_exception(exc)
                    print(f"make_bundle: module {n} failed: {exc}", file=sys.stderr)
                    failed.append(n)
                    written[n] = []
                    continue
                written[n] = files
                if not args.quiet:
                    print(f"make_bundle: {n}: {len(files)} files in {seconds:.2f} s")
    if failed:
        return 1

    owners = {}
    for n, files in written.items():
        for f in files:
            if f in owners:
                print(f"make_bundle: {f} written by both {owners[f]} and {n}", file=sys.stderr)
                return 1
            owners[f] = n
    if not args.only:
        for path in sorted(out.rglob("*")):
            rel = path.relative_to(out).as_posix()
            if path.is_file() and rel not in owners:
                path.unlink()
    if not args.quiet:
        print(f"make_bundle: {len(owners)} files in {time.monotonic() - started:.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
