#!/usr/bin/env python3
"""The layering checker on a small tree (data/): a lower unit including a higher one (from a
header, a source file and a package file), a forbidden back-end folder, a bare name found in
two folders, a file in no unit and a tolerated edge nobody uses any more must each be reported,
and nothing else (relative includes, allowed and tolerated edges and system headers pass)."""
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, "data")
run = subprocess.run([sys.executable, os.path.join(here, "check_layering.py"), data,
                      os.path.join(data, "layers.txt")], capture_output=True, text=True)
got = run.stdout.replace(data + "/", "data/").splitlines()
with open(os.path.join(data, "expected.txt")) as f:
    want = f.read().splitlines()
if run.returncode != 1 or got != want:
    print(f"exit status {run.returncode} (1 expected); output:")
    print("\n".join(got))
    print("expected:")
    print("\n".join(want))
    sys.exit(1)
print(f"the checker reported the {len(want) - 1} expected lines")
