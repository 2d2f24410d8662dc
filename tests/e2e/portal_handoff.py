import os

import harness
from harness import wait_until

LANDING_DIR = os.path.join(os.environ["TAVOREN_DEMO"], "hot_update", "url_redirect")
CHANNEL = os.environ["TAVOREN_CHANNEL_ID"]


def landing_that_clicks(element_id):
    """The demo's landing page, choosing one of its servers once it has loaded."""
    with open(os.path.join(LANDING_DIR, f"jump{CHANNEL}.html"), encoding="utf-8") as f:
        page = f.read()
    chooser = ("<script>addEventListener('load', function () {"
               f" setTimeout(function () {{ document.getElementById('{element_id}').click(); }}, 300); }});</script>")
    return page.replace("</body>", chooser + "</body>")


class PortalHandOff(harness.ProgramTest):
    """Every way the portal starts a game hides the launcher and loads the
    handed-off address in the game window."""

    def start_route(self, element_id):
        self.portal.pages[f"/hot_update/url_redirect/jump{CHANNEL}.html"] = landing_that_clicks(element_id)
        self.start_program()
        self.wait_launcher()

    def expect_game(self, game_path, requests_expected=1):
        wait_until(lambda: len(self.portal.requested(lambda p: p == game_path)) >= requests_expected, 60,
                   f"the game page {game_path}")
        window, geometry = self.wait_game_window()
        wait_until(lambda: self.desktop.window_of_size(harness.LAUNCHER_SIZE) is None, 30, "the launcher to hide")
        self.assertEqual(self.desktop.visible_windows(), [window])
        return geometry

    def test_script_assignment_of_the_hand_off_form(self):
        self.start_route("server-script")
        geometry = self.expect_game("/playgame_1.html?server=1")
        self.desktop.wait_painted(geometry)
        self.desktop.screenshot("game-window")

    def test_link_with_the_hand_off_form(self):
        self.start_route("server-link")
        self.expect_game("/playgame_1.html?server=2")

    def test_plain_link_to_a_game_page(self):
        self.start_route("server-plain")
        # Once by the launcher itself, whose navigation starts the game, once by the game window.
        self.expect_game("/playgame_1.html?server=3", requests_expected=2)

    def test_frame_navigating_to_the_hand_off_form(self):
        self.start_route("server-frame")
        self.expect_game("/playgame_1.html?server=4")
        # The launcher never loaded the game page itself.
        self.assertEqual(len(self.portal.requested(lambda p: p.startswith("/playgame_1.html"))), 1)


if __name__ == "__main__":
    harness.main()
