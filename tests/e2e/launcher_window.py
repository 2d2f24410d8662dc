import os
import re

import harness
from harness import LAUNCHER_SIZE, SCREEN_H, SCREEN_W, wait_until


class LauncherWindow(harness.ProgramTest):
    def test_launcher_appears_centred_and_requests_the_landing_page(self):
        self.start_program()
        window, (x, y, w, h) = self.wait_launcher()
        self.assertEqual((w, h), LAUNCHER_SIZE)
        self.assertLessEqual(abs(x - (SCREEN_W - w) // 2), 1)
        self.assertLessEqual(abs(y - (SCREEN_H - h) // 2), 1)
        self.assertEqual(self.desktop.visible_windows(), [window], "only the launcher is shown")

        channel = os.environ["TAVOREN_CHANNEL_ID"]
        landing = re.compile(rf"^/hot_update/url_redirect/jump{channel}\.html\?type=0&ver=(\d+)$")
        path = wait_until(lambda: self.portal.requested(landing.match), 60, "the landing page request")[0]
        self.assertLessEqual(int(landing.match(path).group(1)), 32767)
        self.desktop.wait_painted((x, y, w, h))
        self.desktop.screenshot("launcher")

    def test_close_button_ends_the_program_with_status_zero(self):
        program = self.start_program()
        _, geometry = self.wait_launcher()
        self.desktop.wait_painted(geometry)
        x, y = geometry[:2]
        self.desktop.click(x + 1064 + 15, y + 143 + 16)
        self.assertEqual(program.process.wait(timeout=30), 0)
        # The engine's helper processes went with it.
        wait_until(lambda: not harness.group_members(program.process.pid), 10, "the helper processes to end")


if __name__ == "__main__":
    harness.main()
