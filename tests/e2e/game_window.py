import struct

import harness
from harness import LAUNCHER_SIZE, command, wait_until

LAUNCHER_PORT = 3581
GAME_PORT = 10803
# The single-precision 0.9, as the program scales the work area by it.
SCALE = struct.unpack("f", struct.pack("f", 0.9))[0]

# Window coordinates: the title bar starts inside the 2-pixel frame; the
# button strip is the title bar's right end.
FRAME = 2
STRIP_WIDTH = 422
TITLE_BACKGROUND = (300, 20)
TITLE_LABEL = (395, 20)
BUTTONS = {  # (x, y, width, height) in the strip
    "close": (358, 2, 57, 24),
    "size": (329, 2, 29, 24),
    "minimise": (300, 2, 29, 24),
    "hide": (170, 18, 81, 24),
    "refresh": (85, 18, 81, 24),
    "back": (0, 18, 81, 24),
}


def normal_geometry(area):
    x, y, w, h = area
    width, height = int(w * SCALE), int(h * SCALE)
    return x + int((w - width) / 2), y + int((h - height) / 2), width, height


class GameWindowTest(harness.ProgramTest):
    """Opens a game the way the portal's plug-in does and works the game
    window with the mouse and keyboard, as a player would."""

    def work_area(self):
        # The window manager sets it a moment after it announces itself.
        out = wait_until(lambda: self.desktop.run(["xprop", "-root", "-notype", "_NET_WORKAREA"]).partition("=")[2],
                         10, "the work area")
        return tuple(int(v) for v in out.split(",")[:4])

    def xdo(self, *argv):
        return self.desktop.run(["xdotool"] + [str(a) for a in argv])

    def open_game(self, query="server=1", path="/playgame_1.html", home=None):
        """Starts the program and hands a game off to it; returns the program
        and the game window."""
        program = self.start_program(home=home)
        return program, self.hand_off(query, path)

    def hand_off(self, query, path="/playgame_1.html"):
        self.wait_launcher()
        wait_until(lambda: command("check", port=LAUNCHER_PORT)[0] == 0, 30, "the launcher's command service")
        address = f"http://{self.hosts['game']}{path}?{query}"
        command("jumpto", "client://loadgame|client://loadgame|" + address, port=LAUNCHER_PORT)
        wait_until(lambda: self.portal.requested(lambda p: p == f"{path}?{query}"), 60, "the game page")
        window, _ = self.wait_game_window()
        return window

    def wait_geometry(self, window, expected, timeout=30):
        try:
            wait_until(lambda: self.desktop.geometry(window) == tuple(expected), timeout, f"geometry {expected}")
        except AssertionError:
            self.assertEqual(self.desktop.geometry(window), tuple(expected))

    def is_shown(self, window):
        return "Map State: IsViewable" in self.desktop.run(["xwininfo", "-id", window])

    def point(self, window, x, y):
        """A point of the window, in screen coordinates."""
        gx, gy = self.desktop.geometry(window)[:2]
        return gx + x, gy + y

    def button(self, window, name):
        """The centre of one of the six buttons, in screen coordinates."""
        bx, by, bw, bh = BUTTONS[name]
        width = self.desktop.geometry(window)[2]
        return self.point(window, width - FRAME - STRIP_WIDTH + bx + bw // 2, FRAME + by + bh // 2)

    @staticmethod
    def moves(dx, dy, steps=10):
        """xdotool's words for moving the pointer by (dx, dy) in small steps."""
        words = []
        for i in range(steps):
            words += ["mousemove_relative", "--", dx * (i + 1) // steps - dx * i // steps,
                      dy * (i + 1) // steps - dy * i // steps, "sleep", 0.02]
        return words

    def click(self, point, repeat=1):
        # No --sync: it stalls when the pointer is already there.
        self.xdo("mousemove", *point, "click", "--repeat", repeat, "--delay", 100, 1)

    def click_until(self, point, done, what):
        """Clicks until `done` holds: a page just shown may miss its first click."""
        return wait_until(lambda: done() or self.click(point) or done(), 30, what)

    def drag(self, point, dx, dy):
        self.xdo("mousemove", *point, "mousedown", 1, *self.moves(dx, dy), "mouseup", 1)

    def trayed(self):
        """The program's windows inside the tray, and the tray's geometry."""
        panels = [g for g in map(self.desktop.geometry, self.desktop.search("--onlyvisible", "--class", "trayer"))
                  if g and g[2] > 10]
        if not panels:
            return [], None
        px, py, pw, ph = panels[0]
        inside = []
        for w in self.desktop.search("--onlyvisible", "--class", "tavoren"):
            g = self.desktop.geometry(w)
            if g and px <= g[0] and g[0] + g[2] <= px + pw and py <= g[1] and g[1] + g[3] <= py + ph:
                inside.append(w)
        return inside, panels[0]

    def tray_icon(self):
        icons = wait_until(lambda: self.trayed()[0], 30, "the tray icon")
        self.assertEqual(len(icons), 1, icons)
        return icons[0]

    def double_click_tray_icon(self, icon):
        # Its lowest rows: a balloon pointing at the icon covers its top.
        x, y, w, h = self.desktop.geometry(icon)
        self.click((x + w // 2, y + h - 3), repeat=2)

    def wait_page_title(self, window):
        """Waits for the page's title in the title bar: white where the bar
        is dark, past the blank that holds its place until then."""
        x, y = self.point(window, 420, 14)
        wait_until(lambda: self.desktop.brightness(x, y, 50, 16) > 0.5, 30, "the page's title in the title bar")

    def wm_state(self, window):
        return self.desktop.run(["xprop", "-id", window, "_NET_WM_STATE"])


# Asks for the whole screen on a click and says when it has it and when not.
FULL_SCREEN_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>full</title></head>
<body style="margin:0;background:#206040;height:100vh" onclick="document.documentElement.requestFullscreen()">
<script>
document.addEventListener("fullscreenchange", function () {
  fetch("/report?fullscreen=" + (document.fullscreenElement ? "on" : "off")).catch(function () {});
});
document.addEventListener("fullscreenerror", function () { fetch("/report?fullscreen=error"); });
</script></body></html>"""

# Holds the pointer on a click and says when it has it and when not.
POINTER_LOCK_PAGE = """<!doctype html><html><head><meta charset="utf-8"><title>lock</title></head>
<body style="margin:0;background:#402060;height:100vh" onclick="document.body.requestPointerLock()">
<script>
document.addEventListener("pointerlockchange", function () {
  fetch("/report?pointerlock=" + (document.pointerLockElement ? "on" : "off")).catch(function () {});
});
document.addEventListener("pointerlockerror", function () { fetch("/report?pointerlock=error"); });
var moved = 0;
document.addEventListener("mousemove", function (e) {
  if (!document.pointerLockElement || moved > 200) return;
  moved += Math.abs(e.movementX);
  if (moved > 200) fetch("/report?pointerlock=moved");
});
</script></body></html>"""


class GameWindow(GameWindowTest):

    def test_opening_size_follows_the_address(self):
        area = self.work_area()
        cases = [
            ("server=5", normal_geometry(area), "game-window-normal"),
            ("server=5&windowsize=max", area, "game-window-full"),
            ("server=5&WindowSize=max", normal_geometry(area), None),
        ]
        for query, expected, screenshot in cases:
            with self.subTest(query=query):
                program = self.start_program()
                try:
                    window = self.hand_off(query)
                    self.wait_geometry(window, expected)
                    self.desktop.wait_painted(expected)
                    # Still so once the page shows: no late change of size.
                    self.assertEqual(self.desktop.geometry(window), tuple(expected))
                    if screenshot:
                        self.wait_page_title(window)
                        self.desktop.screenshot(screenshot)
                finally:
                    program.close()

    def test_page_full_screen_and_back_to_the_size_it_had(self):
        self.portal.pages["/full.html"] = FULL_SCREEN_PAGE
        _, window = self.open_game("a=1", path="/full.html")
        normal = normal_geometry(self.work_area())
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)

        def reported(state):
            return self.portal.requested(lambda p: p == f"/report?fullscreen={state}")

        self.click_until(self.point(window, normal[2] // 2, normal[3] // 2), lambda: reported("on"),
                         "the page to report full screen on")
        self.wait_geometry(window, (0, 0, harness.SCREEN_W, harness.SCREEN_H))
        self.assertIn("_NET_WM_STATE_FULLSCREEN", self.wm_state(window))
        self.desktop.screenshot("game-page-full-screen")
        # Escape always reaches the page, which leaves full screen by it.
        self.xdo("key", "Escape")
        wait_until(lambda: reported("off"), 30, "the page to report full screen off")
        self.wait_geometry(window, normal)
        self.assertNotIn("_NET_WM_STATE_FULLSCREEN", self.wm_state(window))
        self.assertNotIn("/report?fullscreen=error", self.portal.requests)

    def test_page_holds_the_pointer_until_escape(self):
        self.portal.pages["/lock.html"] = POINTER_LOCK_PAGE
        _, window = self.open_game("a=1", path="/lock.html")
        normal = normal_geometry(self.work_area())
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)

        def reported(state):
            return self.portal.requested(lambda p: p == f"/report?pointerlock={state}")

        self.click_until(self.point(window, normal[2] // 2, normal[3] // 2), lambda: reported("on"),
                         "the page to report the pointer held")
        # Held, the pointer's moves reach the page and the pointer stays in the window.
        self.xdo(*self.moves(harness.SCREEN_W, 0, steps=20))
        wait_until(lambda: reported("moved"), 30, "the page to see the pointer's moves")
        x, y = (int(v.partition(":")[2]) for v in self.xdo("getmouselocation").split()[:2])
        gx, gy, gw, gh = self.desktop.geometry(window)
        self.assertTrue(gx <= x < gx + gw and gy <= y < gy + gh, (x, y))
        self.xdo("key", "Escape")
        wait_until(lambda: reported("off"), 30, "the page to report the pointer let go")
        self.assertNotIn("/report?pointerlock=error", self.portal.requests)

    def test_drag_on_the_title_bar_moves_the_window_at_normal_size_only(self):
        area = self.work_area()
        normal = normal_geometry(area)
        _, window = self.open_game("server=6")
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)

        # The spot taken stays under the pointer.
        self.drag(self.point(window, *TITLE_BACKGROUND), 60, 40)
        x, y, w, h = normal
        self.wait_geometry(window, (x + 60, y + 40, w, h), timeout=10)

        self.click(self.button(window, "size"))
        self.wait_geometry(window, area)
        self.drag(self.point(window, *TITLE_BACKGROUND), 60, 40)
        self.assertEqual(self.desktop.geometry(window), area)
        # No move is left pending either: the next click is the program's.
        self.click(self.button(window, "size"))
        self.wait_geometry(window, normal)

    def test_double_click_on_the_title_bar_toggles_full_size(self):
        area = self.work_area()
        normal = normal_geometry(area)
        _, window = self.open_game("server=6")
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)

        self.click(self.point(window, *TITLE_BACKGROUND), repeat=2)
        self.wait_geometry(window, area)
        self.desktop.screenshot("game-window-full-by-title")
        # The title text is part of the bar too.
        self.click(self.point(window, *TITLE_LABEL), repeat=2)
        self.wait_geometry(window, normal)

    def test_size_and_minimise_buttons(self):
        area = self.work_area()
        normal = normal_geometry(area)
        _, window = self.open_game("server=7")
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)

        self.click(self.button(window, "size"))
        self.wait_geometry(window, area)
        self.click(self.button(window, "size"))
        self.wait_geometry(window, normal)

        icon = self.tray_icon()
        self.click(self.button(window, "minimise"))
        wait_until(lambda: "_NET_WM_STATE_HIDDEN" in self.wm_state(window) and not self.is_shown(window), 10,
                   "the window to be minimised")
        wait_until(lambda: icon in self.trayed()[0], 10, "the tray icon")

        # The tray icon brings a minimised window back maximised.
        self.double_click_tray_icon(icon)
        wait_until(lambda: self.is_shown(window), 10, "the window to come back")
        maximised = ("_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ")
        wait_until(lambda: all(a in self.wm_state(window) for a in maximised), 10, "the window to be maximised")
        self.assertNotIn("_NET_WM_STATE_HIDDEN", self.wm_state(window))
        self.wait_geometry(window, area)

    def test_hide_refresh_and_back_buttons(self):
        normal = normal_geometry(self.work_area())
        _, window = self.open_game("server=8")
        self.wait_geometry(window, normal)
        self.desktop.wait_painted(normal)
        icon = self.tray_icon()

        self.click(self.button(window, "hide"))
        wait_until(lambda: not self.is_shown(window), 10, "the window to hide")
        wait_until(lambda: self.trayed()[0] == [icon], 10, "the tray icon to stay")

        def balloon():
            tx, ty, tw, th = self.trayed()[1]
            for w in self.desktop.search("--onlyvisible", "--class", "tavoren"):
                g = self.desktop.geometry(w)
                # Above the tray, by its right end.
                if w != icon and g and g[1] + g[3] <= ty + th and g[0] + g[2] >= tx and g[1] >= harness.SCREEN_H // 2:
                    return w
            return None

        wait_until(balloon, 10, "the balloon")
        self.desktop.screenshot("game-window-hidden-to-tray")
        self.double_click_tray_icon(icon)
        wait_until(lambda: self.is_shown(window), 10, "the window to come back")
        self.wait_geometry(window, normal)

        game_page = "/playgame_1.html?server=8"
        loads = len(self.portal.requested(lambda p: p == game_page))
        self.click(self.button(window, "refresh"))
        wait_until(lambda: len(self.portal.requested(lambda p: p == game_page)) == loads + 1, 30, "the page again")

        def landings():
            return len(self.portal.requested(lambda p: p.startswith("/hot_update/url_redirect/jump")))

        before = landings()
        self.click(self.button(window, "back"))
        wait_until(lambda: self.desktop.window_of_size(LAUNCHER_SIZE), 30, "the launcher")
        wait_until(lambda: landings() == before + 1, 30, "the landing page again")
        self.assertFalse(self.is_shown(window))
        wait_until(lambda: not self.is_shown(icon), 10, "the tray icon to go")


if __name__ == "__main__":
    harness.main()
