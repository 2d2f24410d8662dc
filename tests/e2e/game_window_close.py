import shutil
import signal
import tempfile
import uuid

import harness
from harness import command, wait_until
from game_window import GAME_PORT, GameWindowTest, normal_geometry

QUESTION = "^呜呜呜。。。$"
COUNTDOWN_SIZE = (350, 133)

# Reports what it finds stored, stores the token it is given, and says so a
# second later.
KEEPING_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>keeping</title></head>
<body style="background:#4060a0"><script>
function report(what) { fetch("/report?" + what).catch(function () {}); }
report("found=" + encodeURIComponent(localStorage.getItem("k") || ""));
var token = new URLSearchParams(location.search).get("token");
if (token) {
  document.cookie = "k=" + token + "; max-age=86400; path=/";
  localStorage.setItem("k", token);
  setTimeout(function () { report("saved=" + token); }, 1000);
}
</script></body></html>"""


class GameWindowClose(GameWindowTest):
    """Closing the game asks first; a yes ends the program at once and keeps
    what the game stored."""

    def wait_question(self):
        question = wait_until(lambda: self.desktop.visible_windows(QUESTION), 10, "the question")[0]
        wait_until(lambda: self.xdo("getactivewindow").strip() == question, 10, "the question to take the keys")
        return question

    def wait_question_gone(self, question):
        wait_until(lambda: not self.is_shown(question), 10, "the question to go")

    def wait_end(self, program):
        # Ended by the answer itself, not by the countdown that takes over
        # when a close fails.
        wait_until(lambda: program.process.poll() is not None or self.desktop.window_of_size(COUNTDOWN_SIZE), 10,
                   "the program to end")
        self.assertEqual(program.process.poll(), 0, "ended by the answer, not by the countdown")
        wait_until(lambda: not harness.group_members(program.process.pid), 10, "the engine's helpers to end")

    def test_close_asks_and_only_yes_ends_the_program(self):
        program, window = self.open_game("server=9")
        normal = normal_geometry(self.work_area())
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)

        self.click(self.button(window, "close"))
        question = self.wait_question()
        properties = self.desktop.run(["xprop", "-id", question, "_NET_WM_STATE", "WM_TRANSIENT_FOR"])
        self.assertIn("_NET_WM_STATE_MODAL", properties)
        self.assertIn(f"window id # {int(window):#x}", properties)
        self.desktop.screenshot("game-close-question")
        self.xdo("key", "Escape")
        self.wait_question_gone(question)

        def still_playing():
            self.assertIsNone(program.process.poll())
            self.assertTrue(self.is_shown(window))
            self.assertEqual(command("check", port=GAME_PORT)[0], 0, "the game's command service")

        still_playing()
        # The window manager's close asks the same; "N" is the no button's key.
        self.xdo("windowactivate", "--sync", window, "key", "alt+F4")
        question = self.wait_question()
        self.xdo("key", "n")
        self.wait_question_gone(question)
        still_playing()

        # Yes is the default answer.
        self.click(self.button(window, "close"))
        self.wait_question()
        self.xdo("key", "Return")
        self.wait_end(program)

    def check_stored_values_outlive(self, end):
        """The game stores a token a second before the program is ended by
        `end`; the next start finds it in its cookie and local storage."""
        home = tempfile.mkdtemp(prefix="tavoren-home-")
        self.addCleanup(shutil.rmtree, home, True)
        self.portal.pages["/keeping.html"] = KEEPING_PAGE
        token = uuid.uuid4().hex

        program, window = self.open_game(f"token={token}", path="/keeping.html", home=home)
        wait_until(lambda: self.portal.requested(lambda p: p == f"/report?saved={token}"), 30, "the page to store")
        self.assertIn("/report?found=", self.portal.requests, "nothing stored before")
        self.assertNotIn("Cookie", self.portal.headers_of(f"/keeping.html?token={token}")[0])
        end(program, window)
        self.wait_end(program)

        self.open_game("again=1", path="/keeping.html", home=home)
        self.assertIn(f"k={token}", self.portal.headers_of("/keeping.html?again=1")[0].get("Cookie", ""))
        wait_until(lambda: self.portal.requested(lambda p: p == f"/report?found={token}"), 30,
                   "the page to find its stored value")

    def test_stored_values_outlive_a_close(self):
        def close(program, window):
            self.click(self.button(window, "close"))
            self.wait_question()
            self.xdo("key", "y")
        self.check_stored_values_outlive(close)

    def test_stored_values_outlive_the_end_of_the_session(self):
        # As at logout: the session manager sends SIGTERM to the program alone.
        self.check_stored_values_outlive(lambda program, window: program.process.send_signal(signal.SIGTERM))


if __name__ == "__main__":
    harness.main()
