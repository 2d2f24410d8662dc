import os
import time

import harness
from harness import LAUNCHER_SIZE, wait_until
from game_window import TITLE_BACKGROUND, GameWindowTest, normal_geometry

QUESTION = "^呜呜呜。。。$"
# The launcher's portal page, in window coordinates.
PORTAL_PAGE = (486, 195, 605, 365)
# A spot of the skin's artwork, away from the page and the buttons.
SKIN_SPOT = (300, 500)
# How much a size the window manager sets may exceed the pointer's travel.
WM_TOLERANCE = 6

# Tells the server which mouse buttons and keys reach it.
REPORTING_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>input</title></head>
<body style="margin:0;height:100vh;background:#305070"><script>
function report(what) { fetch("/report?%(who)s&" + what).catch(function () {}); }
document.addEventListener("mousedown", function (e) { report("mousedown=" + e.button); });
document.addEventListener("contextmenu", function () { report("contextmenu=1"); });
document.addEventListener("keydown", function (e) {
  report("keydown=" + encodeURIComponent(e.key.toLowerCase()) + (e.ctrlKey ? "&ctrl=1" : ""));
});
report("loaded=1");
</script></body></html>"""


class WindowInput(GameWindowTest):
    """The mouse and keys on the launcher and the game window: what moves and
    resizes them, which clicks and keys the program keeps from the pages, and
    the keys it acts on itself."""

    def setUp(self):
        super().setUp()
        channel = os.environ["TAVOREN_CHANNEL_ID"]
        self.portal.pages[f"/hot_update/url_redirect/jump{channel}.html"] = REPORTING_PAGE % {"who": "portal"}
        self.portal.pages["/input.html"] = REPORTING_PAGE % {"who": "game"}
        self.portal.pages["/report"] = ""

    # --- helpers -----------------------------------------------------------

    def drag(self, point, dx, dy):
        # Held still a moment at both ends, as a hand does: a resize starts
        # where the program last saw the pointer when it handled the press,
        # and ends where the window manager last saw it.
        self.xdo("mousemove", *point, "mousedown", 1, "sleep", 0.4, *self.moves(dx, dy), "sleep", 0.3, "mouseup", 1)

    def right_click(self, point):
        self.xdo("mousemove", *point, "click", 3)

    def top_level_windows(self):
        """Every mapped child of the root: frames, and override-redirect
        windows such as menus and tooltips."""
        return set(self.desktop.search("--onlyvisible", "--maxdepth", "1", "--name", ""))

    def assert_no_new_window(self, before, seconds=1.5):
        # A menu, once shown, stays until dismissed: watching a while after the
        # click is enough to see one.
        deadline = time.monotonic() + seconds
        while time.monotonic() < deadline:
            new = self.top_level_windows() - before
            if new:
                path = self.desktop.screenshot("window-input-unexpected-window")
                self.fail(f"new windows {sorted(new)} ({[self.desktop.geometry(w) for w in new]}); see {path}")
            time.sleep(0.1)

    def reports(self, who, what=""):
        return self.portal.requested(lambda p: p.startswith(f"/report?{who}&{what}"))

    def wait_report(self, who, what, timeout=30):
        wait_until(lambda: self.reports(who, what), timeout, f"the {who} page to report {what}")

    def wait_taking_clicks(self, who, point):
        self.click_until(point, lambda: self.reports(who, "mousedown=0"), f"the {who} page to take clicks")

    def wait_left_click(self, who, point):
        """One more left click, and the page's report of it."""
        seen = len(self.reports(who, "mousedown=0"))
        self.click(point)
        wait_until(lambda: len(self.reports(who, "mousedown=0")) > seen, 30, f"the {who} page to report the click")

    def wait_resized(self, window, before, dx, dy):
        """Waits for the window manager's resize by a drag of (dx, dy) to
        settle; returns the geometry. The resize starts from the pointer
        position the program last read when it handles the press, and a busy
        program may have read part of the drag by then: the size may change by
        less than the drag, never by much more."""
        def fits(change, drag):
            if drag == 0:
                return change == 0
            return change * drag > 0 and abs(drag) // 2 <= abs(change) <= abs(drag) + WM_TOLERANCE

        def settled():
            g = self.desktop.geometry(window)
            time.sleep(0.2)
            return g if g == self.desktop.geometry(window) and fits(g[2] - before[2], dx) and \
                fits(g[3] - before[3], dy) else None
        try:
            return wait_until(settled, 10, f"a resize by about {dx}x{dy}")
        except AssertionError:
            self.fail(f"{self.desktop.geometry(window)} after a resize of {before} by {dx}x{dy}")

    def debug_lines(self, program):
        return [line for line in program.output().splitlines() if line == "调试"]

    def activate(self, window):
        self.xdo("windowactivate", "--sync", window)

    def stacking(self):
        out = self.desktop.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [str(int(w.strip(), 16)) for w in out.split("#", 1)[1].split(",")]

    # --- tests -------------------------------------------------------------

    def test_launcher_moves_by_its_background_and_keeps_its_size(self):
        self.start_program()
        window, (x, y, w, h) = self.wait_launcher()
        self.desktop.wait_painted((x, y, w, h))

        # The spot taken stays under the pointer.
        self.drag(self.point(window, *SKIN_SPOT), 100, 60)
        self.wait_geometry(window, (x + 100, y + 60, w, h), timeout=10)

        # Its right edge band is skin too, but the size is fixed.
        self.drag(self.point(window, 1125, 400), 40, 0)
        self.drag(self.point(window, 1126, 300), 60, 30)
        self.assertEqual(self.desktop.geometry(window)[2:], LAUNCHER_SIZE)
        # Nothing of those drags is left pending: the next one moves the
        # window back exactly.
        self.drag(self.point(window, *SKIN_SPOT), -100, -60)
        self.wait_geometry(window, (x, y, w, h), timeout=10)

    def test_game_window_frame_resizes_and_moves_it_at_normal_size_only(self):
        _, window = self.open_game("server=21")
        area = self.work_area()
        normal = normal_geometry(area)
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)
        x, y, w, h = normal

        # The right edge, through the window manager.
        self.drag(self.point(window, w - 1, h // 2), 60, 0)
        g = self.wait_resized(window, normal, 60, 0)
        self.assertEqual(g[:2], (x, y), "the left edge stays")

        # The bottom-right corner.
        self.drag(self.point(window, g[2] - 1, g[3] - 1), -50, -40)
        g2 = self.wait_resized(window, g, -50, -40)
        self.assertEqual(g2[:2], (x, y), "the top-left corner stays")
        w, h = g2[2:]

        # The top row moves the window, the spot taken staying under the pointer.
        self.drag(self.point(window, w // 2, 0), -30, -20)
        self.wait_geometry(window, (x - 30, y - 20, w, h), timeout=10)

        self.click(self.point(window, *TITLE_BACKGROUND), repeat=2)
        self.wait_geometry(window, area)
        self.desktop.wait_painted(area)
        self.drag(self.point(window, area[2] - 1, area[3] // 2), -60, 0)
        self.drag(self.point(window, area[2] // 2, 0), 0, 40)
        self.assertEqual(self.desktop.geometry(window), area)
        # No resize or move is left pending: the next double click is the
        # program's, and the size it sets is the window's.
        self.click(self.point(window, *TITLE_BACKGROUND), repeat=2)
        self.wait_geometry(window, normal)

    def test_right_click_shows_no_menu_and_reaches_the_game_page_only(self):
        self.start_program()
        launcher, geometry = self.wait_launcher()
        self.wait_report("portal", "loaded=1")
        self.desktop.wait_painted(geometry)

        page = self.point(launcher, PORTAL_PAGE[0] + 300, PORTAL_PAGE[1] + 180)
        self.wait_taking_clicks("portal", page)
        before = self.top_level_windows()
        self.right_click(page)
        self.assert_no_new_window(before)
        # A later left click reaches the page, and the right one has not.
        self.wait_left_click("portal", page)
        self.assertEqual(self.reports("portal", "mousedown=2") + self.reports("portal", "contextmenu"), [])

        window = self.hand_off("at=1", path="/input.html")
        self.wait_report("game", "loaded=1")
        x, y, w, h = self.desktop.geometry(window)
        self.desktop.wait_painted((x, y, w, h))
        page = self.point(window, w // 2, h // 2)
        self.wait_taking_clicks("game", page)
        before = self.top_level_windows()
        self.right_click(page)
        self.wait_report("game", "mousedown=2")
        self.wait_report("game", "contextmenu=1")
        self.assert_no_new_window(before)
        self.desktop.screenshot("window-input-game-right-click")
        # No menu holds the pointer either.
        self.wait_left_click("game", page)

    def test_f5_reloads_the_game_page_and_ctrl_n_does_nothing(self):
        _, window = self.open_game("at=2", path="/input.html")
        self.wait_report("game", "loaded=1")
        self.desktop.wait_painted(self.desktop.geometry(window))
        self.activate(window)
        before = self.top_level_windows()
        shown = self.desktop.visible_windows()

        # The key after it comes through: Ctrl+N was kept from the page.
        self.xdo("key", "ctrl+n", "key", "k")
        self.wait_report("game", "keydown=k")
        self.assertEqual(self.reports("game", "keydown=n"), [])
        self.assert_no_new_window(before)
        self.assertEqual(self.desktop.visible_windows(), shown)

        def loads():
            return len(self.portal.requested(lambda p: p == "/input.html?at=2"))

        count = loads()
        self.xdo("key", "F5")
        wait_until(lambda: loads() == count + 1, 30, "the game page again")
        # Once: the page that came has loaded, and no second request came with it.
        wait_until(lambda: len(self.reports("game", "loaded=1")) == 2, 30, "the reloaded page")
        self.assertEqual(loads(), count + 1)
        self.assertEqual(self.reports("game", "keydown=f5"), [], "the program keeps F5 from the page")

    def test_f9_hides_the_game_window_and_shows_it_from_the_launcher(self):
        _, window = self.open_game("server=22")
        normal = normal_geometry(self.work_area())
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)
        icon = self.tray_icon()

        self.activate(window)
        self.xdo("key", "F9")
        wait_until(lambda: not self.is_shown(window), 10, "the game window to hide")
        self.assertTrue(self.is_shown(icon), "the tray icon stays")
        self.double_click_tray_icon(icon)
        wait_until(lambda: self.is_shown(window), 10, "the game window to come back")
        self.wait_geometry(window, normal)

        self.click(self.button(window, "back"))
        launcher, _ = wait_until(lambda: self.desktop.window_of_size(LAUNCHER_SIZE), 30, "the launcher")
        wait_until(lambda: not self.is_shown(window), 10, "the game window to go")
        wait_until(lambda: not self.is_shown(icon), 10, "the tray icon to go")

        game_loads = len(self.portal.requested(lambda p: p.startswith("/playgame_1.html")))
        self.activate(launcher)
        self.xdo("key", "F9")
        wait_until(lambda: self.is_shown(window), 10, "the game window to show")
        self.wait_geometry(window, normal)
        wait_until(lambda: self.stacking().index(window) > self.stacking().index(launcher), 10,
                   "the game window over the launcher")
        self.assertTrue(self.is_shown(launcher))
        self.assertEqual(len(self.portal.requested(lambda p: p.startswith("/playgame_1.html"))), game_loads,
                         "no game is loaded again")
        self.desktop.screenshot("window-input-f9-from-launcher")

    def test_window_manager_close_writes_one_debug_line(self):
        program, window = self.open_game("server=23")
        normal = normal_geometry(self.work_area())
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)
        self.assertEqual(self.debug_lines(program), [])

        self.activate(window)
        self.xdo("key", "alt+F4")
        question = wait_until(lambda: self.desktop.visible_windows(QUESTION), 10, "the question")[0]
        wait_until(lambda: self.xdo("getactivewindow").strip() == question, 10, "the question to take the keys")
        self.xdo("key", "Escape")
        wait_until(lambda: not self.is_shown(question), 10, "the question to go")
        self.assertTrue(self.is_shown(window))
        self.assertIsNone(program.process.poll())
        self.assertEqual(len(self.debug_lines(program)), 1, program.output()[-2000:])


if __name__ == "__main__":
    harness.main()
