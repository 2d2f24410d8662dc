import os

import harness
from harness import wait_until

FIELD = (128 + 160, 587 + 10)
GO = (471 + 37, 585 + 12)


class DebugGo(harness.ProgramTest):
    """In the debug channel the address field and "GO" navigate the launcher
    to exactly the typed text."""

    binary = os.environ.get("TAVOREN_CHANNEL0_BIN")

    def type_and_go(self, origin, text):
        x, y = origin
        self.desktop.click(x + FIELD[0], y + FIELD[1])
        self.desktop.keys("key", "--clearmodifiers", "ctrl+a")
        self.desktop.keys("type", "--delay", "5", text)
        self.desktop.click(x + GO[0], y + GO[1])

    def test_go_navigates_to_the_text_unchanged(self):
        self.start_program()
        _, geometry = self.wait_launcher()
        x, y = geometry[:2]
        self.desktop.wait_painted(geometry)
        # No landing page in the debug channel.
        self.assertEqual(self.portal.requested(lambda p: "jump" in p), [])
        self.desktop.screenshot("launcher-debug")

        portal = self.hosts["portal"]
        self.type_and_go((x, y), f"http://{portal}/hot_update/url_redirect/debug.html?a=1&b=2")
        wait_until(lambda: self.portal.requested(lambda p: p == "/hot_update/url_redirect/debug.html?a=1&b=2"),
                   30, "the typed address")
        self.assertIsNotNone(self.desktop.window_of_size(harness.LAUNCHER_SIZE), "no hand-off for a plain page")

        game = self.hosts["game"]
        self.type_and_go((x, y), f"client://loadgame|http://{game}/playgame_1.html?server=42")
        wait_until(lambda: self.portal.requested(lambda p: p == "/playgame_1.html?server=42"), 30, "the game page")
        self.wait_game_window()
        wait_until(lambda: self.desktop.window_of_size(harness.LAUNCHER_SIZE) is None, 30, "the launcher to hide")


if __name__ == "__main__":
    harness.main()
