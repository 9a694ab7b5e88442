#!/usr/bin/env python3
"""Fails when a ctest entry of the build misses the project's test defaults
(cmake/Testing.cmake): Mesa's shader cache turned off, and for a test whose environment points
HOME or an XDG_* variable at a folder, the fixture that creates that folder first.
Usage: check_test_defaults.py <ctest> <build dir>"""
import json
import re
import subprocess
import sys

FOLDER_VAR = re.compile(r"^(HOME|XDG_[A-Z_]+)=/")


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    out = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True,
                         capture_output=True, text=True).stdout
    tests = json.loads(out)["tests"]
    faults = []
    for t in tests:
        props = {p["name"]: p["value"] for p in t.get("properties", [])}
        mods = props.get("ENVIRONMENT_MODIFICATION", [])
        if "MESA_SHADER_CACHE_DISABLE=set:true" not in mods:
            faults.append(f"{t['name']}: Mesa's shader cache is not turned off "
                          "(call bm_test_defaults after add_test)")
        if any(FOLDER_VAR.match(e) for e in props.get("ENVIRONMENT", [])) and \
                "test_env_folders" not in props.get("FIXTURES_REQUIRED", []):
            faults.append(f"{t['name']}: points HOME/XDG_* at a folder nobody creates first "
                          "(call bm_test_defaults after setting ENVIRONMENT)")
    for f in faults:
        print(f)
    print(f"{len(tests)} tests checked, {len(faults)} without the defaults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
