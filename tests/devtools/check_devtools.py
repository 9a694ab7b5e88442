#!/usr/bin/env python3
"""Checks of the shell's tools for game teams, run against the real client and dev server.

    check_devtools.py CASE --client BIN --devserver BIN --source DIR --work DIR

Cases: replay, diverge, touches, record-touches, bad-files, trace.
Each prints what it saw and exits 0 when the case holds, 1 when it does not.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time


class Check:
    def __init__(self, args):
        self.args = args
        self.failures = []
        os.makedirs(args.work, exist_ok=True)
        home = os.path.join(args.work, "home")
        for sub in ("cache", "config"):
            os.makedirs(os.path.join(home, sub), exist_ok=True)
        self.env = dict(os.environ, XDG_CACHE_HOME=os.path.join(home, "cache"),
                        XDG_CONFIG_HOME=os.path.join(home, "config"))
        self.session = os.path.join(args.source, "tests/devtools/data/session")

    def path(self, name):
        return os.path.join(self.args.work, name)

    def expect(self, condition, what):
        print(("ok   " if condition else "FAIL ") + what)
        if not condition:
            self.failures.append(what)

    def client(self, *argv, env=None, status=None):
        run_env = dict(self.env, **(env or {}))
        done = subprocess.run([self.args.client, *argv], env=run_env, capture_output=True,
                              text=True, timeout=240)
        output = done.stdout + done.stderr
        if status is not None and done.returncode != status:
            print(output)
        return done.returncode, output

    def start_server(self, *extra):
        server = subprocess.Popen([self.args.devserver, "--port", "0", *extra],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = server.stdout.readline()
        match = re.search(r"listening on (\d+)", line)
        if not match:
            server.kill()
            raise RuntimeError("the dev server did not start: " + line)
        return server, int(match.group(1))

    @staticmethod
    def stop_server(server):
        server.terminate()
        server.wait(timeout=10)

    def record_session(self, name, frames=90):
        server, port = self.start_server()
        try:
            status, out = self.client("--headless", "--frames", str(frames), "--record",
                                      self.path(name + ".rec"), "--screenshot",
                                      self.path(name + ".png"), "--bundle", self.session,
                                      env={"SESSION_PORT": str(port)}, status=0)
        finally:
            self.stop_server(server)
        self.expect(status == 0, "the recorded run ends normally (status %d)" % status)
        return out

    def replay(self, name, recording, env=None, status=None):
        return self.client("--replay", recording, "--screenshot", self.path(name + ".png"),
                           "--bundle", self.session, env=env, status=status)


def session_lines(output):
    return [line for line in output.splitlines() if line.startswith("session: ")]


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def case_replay(c):
    recorded = c.record_session("recorded")
    echoes = [l for l in session_lines(recorded) if l.startswith("session: echo")]
    c.expect(len(echoes) == 6, "the recorded session got its six echo replies: %d" % len(echoes))
    status, replayed = c.replay("replayed", c.path("recorded.rec"), status=0)
    c.expect(status == 0, "the replay ends with status 0 (%d)" % status)
    c.expect(session_lines(replayed) == session_lines(recorded),
             "the replay logs what the session logged:\n  %s\n  vs\n  %s" %
             (session_lines(replayed), session_lines(recorded)))
    c.expect(re.search(r"^replay: 90 frames, no divergence$", replayed, re.M) is not None,
             "no divergence reported")
    c.expect(same_file(c.path("recorded.png"), c.path("replayed.png")),
             "the last frame's pixels are the same")


def case_diverge(c):
    c.record_session("recorded")
    with open(c.path("recorded.rec")) as f:
        sends = [int(l.split()[1]) for l in f if l.startswith("N ") and " send 20 " in l]
    status, out = c.replay("diverged", c.path("recorded.rec"), env={"SESSION_VARIANT": "1"})
    c.expect(status == 1, "a diverging replay ends with status 1 (%d)" % status)
    first = re.search(r"replay: diverged at frame (\d+): the script sent a frame of type 20 "
                      r"\(4 bytes\) where the recording has type 20 \(4 bytes\)", out)
    c.expect(first is not None and sends and int(first.group(1)) == sends[0],
             "reported at the frame of the first changed send (%s, recorded sends at %s)" %
             (first.group(1) if first else None, sends))
    c.expect(re.search(r"^replay: 90 frames, 6 divergences, the first at frame %d$" %
                       (sends[0] if sends else -1), out, re.M) is not None, "summed up at the end")
    # A recording without the sends: every send is one it does not have.
    stripped = c.path("stripped.rec")
    with open(c.path("recorded.rec")) as f, open(stripped, "w") as out_file:
        out_file.writelines(l for l in f if " send " not in l)
    status, out = c.replay("stripped", stripped)
    c.expect(re.search(r"replay: diverged at frame %d: the script sent a frame of type 20 "
                       r"\(4 bytes\), which the recording does not have" % sends[0], out)
             is not None, "a send the recording lacks is named")


def case_touches(c):
    c.record_session("recorded")
    with open(c.path("recorded.rec")) as f:
        lines = f.readlines()
    # A tap inside the marker box at frames 30 and 31, as the recorder writes touches.
    lines += ["T 30 0 0 90 530\n", "T 31 2 0 90 530\n"]
    tapped = c.path("tapped.rec")
    with open(tapped, "w") as f:
        f.writelines(lines)
    status, out = c.replay("tapped", tapped, status=0)
    c.expect(status == 0, "the replay with touches ends normally")
    got = [l for l in session_lines(out) if "touch" in l]
    c.expect(got == ["session: touch began at 90,530", "session: touch ended at 90,530"],
             "the recorded touches reach the scene at their points: %s" % got)


def case_record_touches(c):
    recording = c.path("taps.rec")
    status, out = c.client("--headless", "--test",
                           os.path.join(c.args.source, "tests/devtools/data/tap_record.lua"),
                           "--record", recording, "--bundle", c.session, status=0)
    c.expect(status == 0, "the test run passes")
    with open(recording) as f:
        touches = [l.split() for l in f if l.startswith("T ")]
    points = [(t[2], float(t[4]), float(t[5])) for t in touches]
    c.expect(("0", 123.0, 456.0) in points and ("2", 123.0, 456.0) in points,
             "the tap's began and ended are recorded at its world point")
    c.expect(("1", 300.0, 100.0) in points, "the drag's moves are recorded")
    frames = [int(t[1]) for t in touches]
    c.expect(frames == sorted(frames) and len(set(frames)) > 2,
             "touches carry the frames they arrived at: %s" % frames)


def case_bad_files(c):
    junk = c.path("junk.rec")
    with open(junk, "w") as f:
        f.write("hello\n")
    damaged = c.path("damaged.rec")
    with open(damaged, "w") as f:
        f.write("brightmoor-recording 1\nF 1 100 0.016\nN 2 packet 4 zz\n")
    cases = [
        (["--replay", junk], 2, r"junk.rec:1: not a session recording"),
        (["--replay", damaged], 2, r"damaged.rec:3: bad packet bytes"),
        (["--replay", c.path("missing.rec")], 2, r"cannot read .*missing.rec"),
        (["--headless", "--frames", "1", "--record", c.path("no/such/dir/x.rec")], 2,
         r"cannot write the recording"),
        (["--record", junk, "--replay", junk], 2, r"--record and --replay cannot be used together"),
        (["--record"], 2, r"--record needs a file name"),
        (["--watch=yes"], 2, r"--watch takes no value"),
    ]
    for argv, want, pattern in cases:
        status, out = c.client("--bundle", c.session, *argv)
        c.expect(status == want and re.search(pattern, out) is not None,
                 "%s: status %d, '%s'" % (" ".join(argv), status, pattern))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case")
    parser.add_argument("--client", required=True)
    parser.add_argument("--devserver", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    shutil.rmtree(args.work, ignore_errors=True)
    c = Check(args)
    cases = {"replay": case_replay, "diverge": case_diverge, "touches": case_touches,
             "record-touches": case_record_touches, "bad-files": case_bad_files}
    cases[args.case](c)
    if c.failures:
        print("%d failed" % len(c.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
