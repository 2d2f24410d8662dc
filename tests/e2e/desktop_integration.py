import http.server
import os
import re
import shutil
import signal
import stat
import subprocess
import tempfile
import uuid

import harness
from harness import wait_until

CHANNEL = os.environ["TAVOREN_CHANNEL_ID"]
LANDING = f"/hot_update/url_redirect/jump{CHANNEL}.html"
ENTRY_NAME = "Tavoren.desktop"
ICON = "io.github.tavoren.Tavoren"
# A folder name with every character the Exec quoting rules single out.
HOSTILE_FOLDER = 'My "Games" $x `y` \\z 100%'
CACHE_BUTTON = (1002 + 44, 570 + 10)
CLOSE_BUTTON = (1064 + 15, 143 + 16)
QUESTION = "^确认$"
BIG_SCRIPT_SIZE = 300 * 1024


def make_home():
    """A fresh home with a desktop folder, as xdg-user-dirs leaves one."""
    home = os.path.realpath(tempfile.mkdtemp(prefix="tavoren-home-"))
    os.makedirs(os.path.join(home, "Desktop"))
    return home


def session_env(desktop, home):
    """The environment harness.Program gives the program, for starting it by
    other means."""
    env = dict(desktop.env, HOME=home, QT_QPA_PLATFORM="xcb",
               XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"),
               XDG_RUNTIME_DIR=os.path.join(home, "runtime"))
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    return env


def unescape_string(value):
    """A string value with the Desktop Entry escapes resolved."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    out, i = [], 0
    while i < len(value):
        if value[i] == "\\":
            if i + 1 >= len(value) or value[i + 1] not in escapes:
                raise AssertionError(f"invalid escape in {value!r}")
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


def read_entry(path):
    """The keys of the [Desktop Entry] group, their values unescaped."""
    values, group = {}, None
    with open(path, encoding="utf-8") as f:
        for line in f.read().splitlines():
            if not line.strip() or line.startswith("#"):
                continue
            if line.startswith("["):
                group = line.strip()
                continue
            if group == "[Desktop Entry]":
                key, _, value = line.partition("=")
                values[key.strip()] = unescape_string(value.strip())
    return values


def exec_argv(value):
    """The argument vector an unescaped Exec value stands for: quoted
    arguments take a backslash before ", `, $ and \\; "%%" is a percent sign;
    this entry must carry no other field code."""
    args, i = [], 0
    while i < len(value):
        if value[i] == " ":
            i += 1
            continue
        arg = ""
        if value[i] == '"':
            i += 1
            while True:
                if i >= len(value):
                    raise AssertionError(f"unterminated quote in {value!r}")
                c = value[i]
                if c == '"':
                    i += 1
                    break
                if c == "\\":
                    if i + 1 >= len(value) or value[i + 1] not in '"`$\\':
                        raise AssertionError(f"invalid quoted escape in {value!r}")
                    c = value[i + 1]
                    i += 1
                arg += c
                i += 1
            if i < len(value) and value[i] != " ":
                raise AssertionError(f"a quoted argument runs on in {value!r}")
        else:
            while i < len(value) and value[i] != " ":
                if value[i] in '"\'\\><~|&;$*?#()`\t\n':
                    raise AssertionError(f"reserved character unquoted in {value!r}")
                arg += value[i]
                i += 1

        def field_code(m):
            if m.group(1) != "%":
                raise AssertionError(f"field code %{m.group(1)} in {value!r}")
            return "%"
        args.append(re.sub(r"%(.?)", field_code, arg))
    return args


def processes_running(path):
    """The processes whose executable is exactly this file."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            if os.readlink(f"/proc/{entry}/exe") == path:
                found.append(int(entry))
        except OSError:
            pass
    return found


def process_group(pid):
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[2])


def snapshot(path):
    """What the name holds, without following a link."""
    st = os.lstat(path)
    kind = ("link", os.readlink(path)) if stat.S_ISLNK(st.st_mode) else ("file", open(path, "rb").read())
    return kind, st.st_ino, st.st_mode, st.st_mtime_ns


def folder_size(folder):
    total = 0
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                total += os.lstat(os.path.join(root, name)).st_size
            except OSError:
                pass  # The engine removed it meanwhile.
    return total


def stays(condition, seconds, what):
    """Asserts that the condition holds throughout the given time."""
    try:
        wait_until(lambda: not condition(), seconds, what)
    except AssertionError:
        return
    raise AssertionError(f"{what} no longer holds")


class DesktopIntegration(harness.ProgramTest):
    """The desktop shortcut the program writes at its start, and the
    launcher's cache button."""

    def launcher_origin(self):
        _, geometry = self.wait_launcher()
        self.desktop.wait_painted(geometry)
        return geometry[:2]

    def wait_question(self):
        question = wait_until(lambda: self.desktop.visible_windows(QUESTION), 10, "the question")[0]
        wait_until(lambda: self.desktop.run(["xdotool", "getactivewindow"]).strip() == question, 10,
                   "the question to take the keys")
        self.desktop.wait_painted(self.desktop.geometry(question))
        return question

    def wait_question_gone(self, question):
        wait_until(lambda: question not in self.desktop.visible_windows(QUESTION), 10, "the question to go")

    def new_home(self):
        home = make_home()
        self.addCleanup(shutil.rmtree, home, True)
        return home

    def test_shortcut_starts_the_program_from_a_hostile_path(self):
        home = self.new_home()
        desktop_folder = os.path.join(home, "Desktop")
        folder = os.path.realpath(tempfile.mkdtemp(prefix="tavoren-bin-"))
        self.addCleanup(shutil.rmtree, folder, True)
        binary = os.path.join(folder, HOSTILE_FOLDER, "tavoren")
        os.makedirs(os.path.dirname(binary))
        shutil.copy2(self.binary, binary)

        program = self.start_program(binary=binary, home=home)
        self.wait_launcher()
        self.assertEqual(os.listdir(desktop_folder), [ENTRY_NAME], "one new file, and no temporary one")
        shortcut = os.path.join(desktop_folder, ENTRY_NAME)
        self.assertTrue(stat.S_ISREG(os.lstat(shortcut).st_mode))
        self.assertTrue(os.stat(shortcut).st_mode & stat.S_IXUSR, "file managers trust only an executable entry")
        validation = subprocess.run(["desktop-file-validate", shortcut], capture_output=True, text=True)
        self.assertEqual(validation.returncode, 0, validation.stdout + validation.stderr)
        entry = read_entry(shortcut)
        self.assertEqual(entry["Comment"], desktop_folder)
        self.assertEqual(entry["Icon"], ICON)
        argv = exec_argv(entry["Exec"])
        self.assertEqual(argv[-1], binary, entry["Exec"])
        self.assertIn(argv[:-1], ([], ["env"]), entry["Exec"])
        program.close()
        self.assertEqual(processes_running(binary), [])

        # The program inherits gio's output: a file, not a pipe that would stay open.
        with tempfile.TemporaryFile(dir=home) as output:
            launch = subprocess.run(["gio", "launch", shortcut], env=session_env(self.desktop, home), stdout=output,
                                    stderr=subprocess.STDOUT, timeout=60, start_new_session=True)
            output.seek(0)
            launch_output = output.read().decode("utf-8", "replace")
        launched = []

        def stop_launched():
            # gio ran as the leader of a group of its own, which the program
            # and the engine's helpers inherit.
            for pid in launched:
                group = process_group(pid)
                if group != os.getpgid(0):
                    os.killpg(group, signal.SIGTERM)
                    wait_until(lambda: not harness.group_members(group), 20, "the launched program to end")
        self.addCleanup(stop_launched)
        launched += wait_until(lambda: processes_running(binary), 30, "the program gio launched")
        self.assertEqual(launch.returncode, 0, launch_output)
        self.wait_launcher()

    def test_an_existing_entry_is_left_as_it_is(self):
        home = self.new_home()
        desktop_folder = os.path.join(home, "Desktop")
        shortcut = os.path.join(desktop_folder, ENTRY_NAME)
        # Its folder exists, so that a write through the link would succeed.
        missing = os.path.join(home, "elsewhere", "missing.desktop")
        os.makedirs(os.path.dirname(missing))
        os.symlink(missing, shortcut)
        before = snapshot(shortcut)
        program = self.start_program(home=home)
        self.wait_launcher()
        self.assertEqual(snapshot(shortcut), before)
        self.assertFalse(os.path.lexists(missing), "nothing was written through the link")
        self.assertEqual(os.listdir(desktop_folder), [ENTRY_NAME], "no temporary file left")
        program.close()

        # The user's own entry of that name, seen by the next start.
        os.unlink(shortcut)
        with open(shortcut, "w", encoding="utf-8") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n")
        os.chmod(shortcut, 0o644)
        before = snapshot(shortcut)
        self.start_program(home=home)
        self.wait_launcher()
        self.assertEqual(snapshot(shortcut), before)
        self.assertEqual(os.listdir(desktop_folder), [ENTRY_NAME], "no temporary file left")

    def serve_big_script(self):
        """/big.js: a large script the engine may keep for a day; everything
        else stays uncached."""
        body = ("/*" + uuid.uuid4().hex * (BIG_SCRIPT_SIZE // 32) + "*/\n"
                "fetch('/report?big-ran').catch(function () {});\n").encode()
        portal = self.portal
        base = portal.httpd.RequestHandlerClass

        class Handler(base):
            def do_GET(self):
                if self.path.split("?")[0] != "/big.js":
                    return super().do_GET()
                portal.requests.append(self.path)
                portal.headers.append((self.path, dict(self.headers)))
                self.send_response(200)
                self.send_header("Content-Type", "application/javascript")
                self.send_header("Content-Length", str(len(body)))
                self.send_header("Cache-Control", "max-age=86400")
                http.server.BaseHTTPRequestHandler.end_headers(self)
                self.wfile.write(body)

        portal.httpd.RequestHandlerClass = Handler
        return len(body)

    def landing_page(self, token):
        """The demo's landing page, storing a day-long cookie and loading the
        large script."""
        with open(os.path.join(os.environ["TAVOREN_DEMO"], LANDING.lstrip("/")), encoding="utf-8") as f:
            page = f.read()
        extra = (f'<script>document.cookie = "k={token}; max-age=86400; path=/";</script>'
                 '<script src="/big.js"></script>')
        return page.replace("</body>", extra + "</body>")

    def landing_headers(self):
        return [h for p, h in list(self.portal.headers) if p.startswith(LANDING + "?")]

    def test_cache_button_asks_and_empties_only_the_cache(self):
        home = self.new_home()
        cache = os.path.join(home, ".cache/Tavoren/QtWebEngine/Tavoren")
        size = self.serve_big_script()
        token = uuid.uuid4().hex
        self.portal.pages[LANDING] = self.landing_page(token)
        program = self.start_program(home=home)
        x, y = self.launcher_origin()
        wait_until(lambda: "/report?big-ran" in self.portal.requests, 60, "the large script to run")
        wait_until(lambda: folder_size(cache) > size, 30, "the script to reach the disk cache")
        self.assertNotIn("Cookie", self.landing_headers()[0], "a fresh profile")
        full = folder_size(cache)

        self.desktop.click(x + CACHE_BUTTON[0], y + CACHE_BUTTON[1])
        question = self.wait_question()
        self.desktop.screenshot("launcher-with-cache-question")
        self.desktop.keys("key", "Escape")
        self.wait_question_gone(question)
        # A yes empties it before its question has gone; the engine may still
        # add to its index meanwhile.
        stays(lambda: folder_size(cache) >= full, 2, "the cache's size after a no")

        self.desktop.click(x + CACHE_BUTTON[0], y + CACHE_BUTTON[1])
        question = self.wait_question()
        self.desktop.keys("key", "Return")
        self.wait_question_gone(question)
        wait_until(lambda: folder_size(cache) <= full - size, 15, "the cache to lose the script")

        self.desktop.click(x + CLOSE_BUTTON[0], y + CLOSE_BUTTON[1])
        self.assertEqual(program.process.wait(timeout=30), 0)
        wait_until(lambda: not harness.group_members(program.process.pid), 10, "the engine's helpers to end")

        landings, scripts = len(self.landing_headers()), len(self.portal.requested(lambda p: p == "/big.js"))
        self.start_program(home=home)
        self.wait_launcher()
        landing = wait_until(lambda: self.landing_headers()[landings:], 60, "the landing page again")[0]
        self.assertIn(f"k={token}", landing.get("Cookie", ""), "the login outlives the cache")
        wait_until(lambda: len(self.portal.requested(lambda p: p == "/big.js")) > scripts, 60,
                   "the script to be fetched again")


if __name__ == "__main__":
    harness.main()
