#!/usr/bin/env python3
"""Runs one file of real-input cases against the built program (see harness.py for how the
suite works and how to add a case).

    run.py PROGRAM CASES_MODULE [-k TEXT] [--artifacts DIR]

Needs a running X server with a window manager ($DISPLAY): tests/app/x11session.sh gives one.
"""

import argparse
import importlib
import os
import shutil
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("module")
    parser.add_argument("-k", dest="only", default="")
    parser.add_argument("--artifacts", default=os.path.join(os.getcwd(), "realinput-failures"))
    options = parser.parse_args()

    missing = [tool for tool in ("xdotool", "xclip", "import", "xdpyinfo", "openbox")
               if shutil.which(tool) is None]
    if missing:
        print("FAIL: missing programs (scripts/deps installs them): " + " ".join(missing))
        return 1
    if not os.environ.get("DISPLAY"):
        print("FAIL: no DISPLAY; run through tests/app/x11session.sh")
        return 1

    module = importlib.import_module(options.module)
    cases = [c for c in module.CASES if options.only in c.name]
    names = [c.name for c in module.CASES]
    duplicates = {n for n in names if names.count(n) > 1}
    if duplicates:
        print("FAIL: cases with the same name: " + ", ".join(sorted(duplicates)))
        return 1

    failed = []
    started = time.monotonic()
    for case in cases:
        root = harness.make_root()
        app = harness.App(os.path.abspath(options.program), root, case,
                          os.path.join(options.artifacts, options.module))
        began = time.monotonic()
        try:
            app.prepare()
            app.start()
            case.run(app)
            if app.process is not None:
                app.quit()
            print("ok    %-70s %5.1fs" % (case.name, time.monotonic() - began), flush=True)
        except Exception as error:  # noqa: BLE001 - every failure is reported, then the next
            shot = app.screenshot(case.name)
            print("FAIL  %s\n      %s\n      screen: %s" % (case.name, error, shot), flush=True)
            if not isinstance(error, harness.Failure):
                traceback.print_exc()
            print("      program output:\n" + app.log_tail(), flush=True)
            failed.append(case.name)
        finally:
            app.stop()
            harness.remove_root(root)
    print("%d of %d cases passed in %.0fs" % (len(cases) - len(failed), len(cases),
                                              time.monotonic() - started))
    for name in failed:
        print("failed: " + name)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
