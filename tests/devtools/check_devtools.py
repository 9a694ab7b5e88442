#!/usr/bin/env python3
"""Checks of the shell's tools for game teams, run against the real client and dev server.

    check_devtools.py CASE --client BIN --devserver BIN --source DIR --work DIR

Cases: replay, diverge, touches, record-touches, bad-files, http-replay, http-diverge,
demo-replay, update-offline.
Each prints what it saw and exits 0 when the case holds, 1 when it does not.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request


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

    def start_server(self, *extra, http=False):
        argv = [self.args.devserver, "--port", "0"]
        argv += ["--http-port", "0", *extra] if http else ["--no-http", *extra]
        server = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                  text=True)
        line = server.stdout.readline()
        match = re.search(r"listening on (\d+)", line)
        if not match:
            server.kill()
            raise RuntimeError("the dev server did not start: " + line)
        if not http:
            return server, int(match.group(1))
        line = server.stdout.readline()
        http_match = re.search(r"http on (\d+)", line)
        if not http_match:
            server.kill()
            raise RuntimeError("the dev server's HTTP side did not start: " + line)
        return server, int(match.group(1)), int(http_match.group(1))

    def fresh_home(self, name):
        """Environment of a run with its own empty cache and settings."""
        home = self.path(name + "-home")
        shutil.rmtree(home, ignore_errors=True)
        for sub in ("cache", "config"):
            os.makedirs(os.path.join(home, sub))
        return {"XDG_CACHE_HOME": os.path.join(home, "cache"),
                "XDG_CONFIG_HOME": os.path.join(home, "config")}

    def cached(self, env, name):
        """The bytes of a downloaded file in that run's download cache, or None."""
        for folder, _, files in os.walk(env["XDG_CACHE_HOME"]):
            for f in files:
                full = os.path.join(folder, f)
                if full.endswith("/" + name):
                    with open(full, "rb") as fh:
                        return fh.read()
        return None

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
        f.write("brightmoor-recording 2\nF 1 100 0.016\nN 2 packet 4 zz\n")
    def recording(name, text):
        path = c.path(name)
        with open(path, "w") as f:
            f.write(text)
        return path
    newer = recording("newer.rec", "brightmoor-recording 3\nF 1 100 0.016\n")
    orphan = recording("orphan.rec", "brightmoor-recording 2\nF 1 100 0.016\n"
                       "H 2 response 5 200 1 - - -\n")
    escape = recording("escape.rec", "brightmoor-recording 2\nH 1 request 1 0 http://x/%zz\n")
    check = recording("check.rec", "brightmoor-recording 2\nU 1 check http://x/v.json 2 - -\n")
    twice = recording("twice.rec", "brightmoor-recording 2\nH 1 request 1 0 http://x/a\n"
                      "H 3 response 1 200 1 - - 6869\nH 4 response 1 200 1 - - -\n")
    cases = [
        (["--replay", junk], 2, r"junk.rec:1: not a session recording"),
        (["--replay", newer], 2, r"newer.rec:1: a session recording of version 3, newer than "
                                 r"this client reads \(1 to 2\)"),
        (["--replay", orphan], 2, r"orphan.rec:3: HTTP response of no request"),
        (["--replay", escape], 2, r"escape.rec:2: bad HTTP request"),
        (["--replay", twice], 2, r"twice.rec:4: a second HTTP response to request 1"),
        (["--replay", check], 2, r"check.rec:2: bad update check"),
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


DOWNLOADS = "tests/devtools/data/downloads"
SERVED = "tools/devserver/files"


def download_lines(output):
    return [line for line in output.splitlines() if line.startswith("downloads: ")]


def hits(http_port, path):
    with urllib.request.urlopen("http://127.0.0.1:%d/_dev/hits?path=%s" % (http_port, path),
                                timeout=10) as answer:
        return int(answer.read().decode().strip())


def record_downloads(c, name, frames=60, extra_env=None, http_root=None):
    """Records the downloads bundle against a dev server; returns (output, env of the run)."""
    extra = ["--http-root", http_root] if http_root else []
    server, _, http_port = c.start_server(*extra, http=True)
    env = dict(c.fresh_home(name), DOWNLOADS_HTTP="http://127.0.0.1:%d" % http_port,
               **(extra_env or {}))
    try:
        status, out = c.client("--headless", "--frames", str(frames), "--record",
                               c.path(name + ".rec"), "--screenshot", c.path(name + ".png"),
                               "--bundle", os.path.join(c.args.source, DOWNLOADS), env=env,
                               status=0)
    finally:
        c.stop_server(server)
    c.expect(status == 0, "the recorded run ends normally (status %d)" % status)
    return out, env


def replay_downloads(c, name, recording, env, status=None):
    """Replays in a fresh home with the recorded run's environment otherwise."""
    run_env = dict(env, **c.fresh_home(name))
    code, out = c.client("--replay", recording, "--screenshot", c.path(name + ".png"),
                         "--bundle", os.path.join(c.args.source, DOWNLOADS), env=run_env,
                         status=status)
    return code, out, run_env


def http_lines(recording, what):
    """The H lines of one kind as (frame, id, rest of the fields)."""
    with open(recording) as f:
        return [(int(p[1]), int(p[3]), p[4:]) for p in (l.split() for l in f)
                if p[0] == "H" and p[2] == what]


def case_http_replay(c):
    recorded, env = record_downloads(c, "recorded")
    lines = download_lines(recorded)
    c.expect(len(lines) == 3 and "code 200, succeeded" in lines[0] and "code 404" in lines[1],
             "the session got its text, its missing file and its saved file: %s" % lines)
    requests = http_lines(c.path("recorded.rec"), "request")
    responses = http_lines(c.path("recorded.rec"), "response")
    c.expect(len(requests) == 4 and sorted(r[1] for r in responses) == [1, 2, 3, 4],
             "four requests and their responses are recorded: %s" % [r[2] for r in requests])
    c.expect(all(resp[0] > req[0] for req, resp in zip(requests, sorted(responses,
             key=lambda r: r[1]))), "each response is recorded at a frame after its request")
    # No dev server now: every answer comes from the recording.
    status, replayed, replay_env = replay_downloads(c, "replayed", c.path("recorded.rec"), env,
                                                    status=0)
    c.expect(status == 0, "the replay ends with status 0 (%d)" % status)
    c.expect(download_lines(replayed) == lines,
             "the replay's handlers read what the session's read:\n  %s\n  vs\n  %s" %
             (download_lines(replayed), lines))
    c.expect(re.search(r"^replay: 60 frames, no divergence$", replayed, re.M) is not None,
             "no divergence reported")
    c.expect(same_file(c.path("recorded.png"), c.path("replayed.png")),
             "the last frame's pixels are the same (the figure drawn from the recorded bytes)")
    for name in ("figures/wanderer.png", "icons/lantern.png"):
        with open(os.path.join(c.args.source, SERVED, name), "rb") as f:
            served = f.read()
        c.expect(c.cached(env, name) == served and c.cached(replay_env, name) == served,
                 "%s is saved byte for byte in both runs' download cache" % name)


def case_http_diverge(c):
    recorded, env = record_downloads(c, "recorded")
    with open(c.path("recorded.rec")) as f:
        lines = f.readlines()
    requests = {fields[1].rsplit("/", 1)[-1]: (frame, rid)
                for frame, rid, fields in http_lines(c.path("recorded.rec"), "request")}
    text_frame, text_id = requests["hero_walk.plist"]
    missing_frame, missing_id = requests["nobody.png"]

    def without(name, keep):
        path = c.path(name)
        with open(path, "w") as f:
            f.writelines(l for l in lines if keep(l.split()))
        return path

    # The text file's response is gone: reported at the frame of its request; the handler gets
    # a failed response and the replay goes on.
    edited = without("no-response.rec", lambda p: not (p[0] == "H" and p[2] == "response" and
                                                       int(p[3]) == text_id))
    status, out, _ = replay_downloads(c, "no-response", edited, env)
    c.expect(status == 1, "a replay without a response ends with status 1 (%d)" % status)
    c.expect(re.search(r"^(Cocos2d: )?replay: diverged at frame %d: the recording has no "
                       r"response to GET http://127\.0\.0\.1:\d+/figures/hero_walk\.plist$" %
                       text_frame, out, re.M) is not None,
             "reported at the frame of the request (%d)" % text_frame)
    c.expect(any("text /figures/hero_walk.plist: code -1, failed" in l
                 for l in download_lines(out)), "the request's handler gets a failed response")
    c.expect(re.search(r"^replay: 60 frames, 1 divergences, the first at frame %d$" % text_frame,
                       out, re.M) is not None, "summed up at the end")

    # The whole exchange of the missing file is gone: the request itself is the divergence.
    edited = without("no-exchange.rec", lambda p: not (p[0] == "H" and int(p[3]) == missing_id))
    status, out, _ = replay_downloads(c, "no-exchange", edited, env)
    c.expect(status == 1 and re.search(
        r"replay: diverged at frame %d: requested GET http://127\.0\.0\.1:\d+/figures/"
        r"nobody\.png, which the recording does not have$" % missing_frame, out, re.M)
        is not None, "a request the recording lacks is named at its frame (%d)" % missing_frame)

    # A recording made before HTTP was recorded is still read; its replay says why it diverges.
    old = c.path("version1.rec")
    with open(old, "w") as f:
        f.write("brightmoor-recording 1\n")
        f.writelines(l for l in lines[1:] if not l.startswith("H "))
    status, out, _ = replay_downloads(c, "version1", old, env)
    c.expect(status == 1 and re.search(r"replay: diverged at frame 1: requested download "
                                       r"\S+/figures/wanderer\.png, which the recording does not "
                                       r"have \(a recording of version 1 holds no HTTP "
                                       r"transfers\)", out) is not None,
             "a version 1 recording replays and names why its requests diverge")


def case_demo_replay(c):
    """The demo's title scene downloads its lantern icon on demand; its replay is the same."""
    server, port, http_port = c.start_server(http=True)
    # The demo checks for updates at its start: this server has no update service, so the
    # check's failure (a 404) is recorded, and the replay reads it from the recording.
    env = dict(c.fresh_home("recorded"), BRIGHTMOOR_GAME_PORT=str(port),
               BRIGHTMOOR_HTTP_PORT=str(http_port))
    game = os.path.join(c.args.source, "game")
    try:
        status, recorded = c.client("--headless", "--frames", "90", "--record",
                                    c.path("demo.rec"), "--screenshot", c.path("recorded.png"),
                                    "--bundle", game, env=env, status=0)
    finally:
        c.stop_server(server)
    c.expect(status == 0, "the recorded demo run ends normally (status %d)" % status)
    c.expect(any(f[-1].endswith("/icons/lantern.png") for _, _, f in
                 http_lines(c.path("demo.rec"), "request")), "the icon's download is recorded")
    with open(c.path("demo.rec")) as f:
        text = f.read()
    # The session logged in with the demo account's password (keys derived from it): the
    # password is nowhere in the file, as text or as the hex of a frame.
    password = "moorlight"
    c.expect("app.net: online" in recorded and password not in text and
             password.encode().hex() not in text, "the recording does not hold the password")
    with open(c.path("demo.rec")) as f:
        checks = [l.split() for l in f if l.startswith("U ")]
    c.expect(len(checks) == 1 and checks[0][3].endswith("/update/version.json") and
             checks[0][4] == "0", "the update check's failure is recorded: %s" % checks)
    replay_env = dict(env, **c.fresh_home("replayed"))
    status, replayed = c.client("--replay", c.path("demo.rec"), "--screenshot",
                                c.path("replayed.png"), "--bundle", game, env=replay_env,
                                status=0)
    c.expect(status == 0, "the demo's replay ends with status 0 (%d)" % status)

    def log(output):
        return [l for l in output.splitlines() if not l.startswith("replay: ")]
    c.expect(log(replayed) == log(recorded), "the replay logs what the session logged:\n  %s\n"
             "  vs\n  %s" % (log(replayed), log(recorded)))
    c.expect(same_file(c.path("recorded.png"), c.path("replayed.png")),
             "the last frame's pixels are the same")
    with open(os.path.join(c.args.source, SERVED, "icons/lantern.png"), "rb") as f:
        c.expect(c.cached(replay_env, "icons/lantern.png") == f.read(),
                 "the replay saved the icon's recorded bytes")


def case_update_offline(c):
    """A replay reaches no server, even with one running: the HTTP client's answers and the
    update manager's version file come from the recording, and the update's own download is
    refused and reported."""
    root = c.path("www")
    shutil.copytree(os.path.join(c.args.source, SERVED), root)
    def store(name):  # each run updates into a folder of its own
        path = c.path(name + "-store")
        os.makedirs(path)
        return path
    server, _, http_port = c.start_server("--http-root", root, http=True)
    base = "http://127.0.0.1:%d" % http_port
    # The offered archive is missing on the server: the recorded update fails with error 1.
    with open(os.path.join(root, "version.json"), "w") as f:
        f.write('{"code":0,"data":[{"bundleVersion":"0","bundleFileUrl":"",'
                '"resourceVersion":"1.0.1","resourceFileUrl":"%s/1.0.1.zip"}]}' % base)
    paths = ("/version.json", "/1.0.1.zip", "/figures/hero_walk.plist")
    try:
        env = dict(c.fresh_home("recorded"), DOWNLOADS_HTTP=base,
                   DOWNLOADS_UPDATE=base + "/version.json", DOWNLOADS_STORE=store("recorded"))
        status, recorded = c.client("--headless", "--frames", "60", "--record",
                                    c.path("recorded.rec"), "--bundle",
                                    os.path.join(c.args.source, DOWNLOADS), env=env, status=0)
        before = {p: hits(http_port, p) for p in paths}
        status, replayed, _ = replay_downloads(c, "replayed", c.path("recorded.rec"),
                                               dict(env, DOWNLOADS_STORE=store("replayed")))
        with open(c.path("recorded.rec")) as f:
            lines = f.readlines()
        checks = [l for l in lines if l.startswith("U ")]
        unchecked = c.path("unchecked.rec")
        with open(unchecked, "w") as f:
            f.writelines(l for l in lines if not l.startswith("U "))
        status_unchecked, out_unchecked, _ = replay_downloads(
            c, "unchecked", unchecked, dict(env, DOWNLOADS_STORE=store("unchecked")))
        after = {p: hits(http_port, p) for p in paths}
    finally:
        c.stop_server(server)
    c.expect(download_lines(recorded)[:2] == ["downloads: update check true",
                                              "downloads: update error 1"],
             "the recorded session's check finds the update, whose download fails: %s" %
             download_lines(recorded)[:2])
    c.expect(before == dict.fromkeys(paths, 1) and after == before,
             "the server saw the recorded session only: %s, then %s" % (before, after))
    # The update thread's error reaches the handler when that thread gets to it: its frame
    # is no part of the comparison.
    def answers(output):
        return [l for l in download_lines(output) if not l.startswith("downloads: update error")]
    c.expect(answers(replayed) == answers(recorded),
             "the replay's handlers read what the session's read, the version file included:"
             "\n  %s\n  vs\n  %s" % (answers(replayed), answers(recorded)))
    c.expect("downloads: update error 1" in download_lines(replayed),
             "the refused download fails as with no server")
    c.expect(len(checks) == 1 and re.search(
        r"^(Cocos2d: )?replay: diverged at frame \d+: the update manager tried to download an "
        r"update, which a replay does not do$", replayed, re.M) is not None and status == 1,
        "the update's download is refused and reported (status %d)" % status)
    check_frame = int(checks[0].split()[1]) if checks else -1
    c.expect(status_unchecked == 1 and re.search(
        r"replay: diverged at frame %d: checked for updates at %s/version\.json, which the "
        r"recording does not have" % (check_frame, re.escape(base)), out_unchecked) is not None
        and "downloads: update check false" in download_lines(out_unchecked),
        "a check the recording lacks is reported at its frame (%d) and fails" % check_frame)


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
             "record-touches": case_record_touches, "bad-files": case_bad_files,
             "http-replay": case_http_replay, "http-diverge": case_http_diverge,
             "demo-replay": case_demo_replay, "update-offline": case_update_offline}
    cases[args.case](c)
    if c.failures:
        print("%d failed" % len(c.failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
