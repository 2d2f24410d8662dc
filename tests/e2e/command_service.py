import re

import harness
from harness import command, wait_until

LAUNCHER_PORT = 3581
GAME_PORT = 10803


class CommandService(harness.ProgramTest):
    """The loopback command service of the running program, reached with tavoren-cmd."""

    def test_launcher_and_game_servers(self):
        program = self.start_program()
        self.wait_launcher()
        wait_until(lambda: command("check", port=LAUNCHER_PORT) == (0, "count:1"), 30, "the launcher's server")
        self.assertEqual(command("policy", port=LAUNCHER_PORT)[1],
                         '<?xml version="1.0" ?> <cross-domain-policy> '
                         '<allow-access-from domain="*" to-ports="*"/> </cross-domain-policy>')
        self.assertEqual(command("raw", "你好#x", port=LAUNCHER_PORT), (0, "服务器：你好#x"))
        # Refused, and nothing is opened.
        self.assertEqual(command("jumpto", "client://loadgame|javascript:alert(1)", port=LAUNCHER_PORT)[0], 3)
        wait_until(lambda: "TCPServer异常：jumpto refused" in program.output(), 10, "the refusal line")

        # A plug-in starts the game as the portal would.
        game = f"http://{self.hosts['game']}/playgame_1.html?server=7"
        command("jumpto", "client://loadgame|client://loadgame|" + game, port=LAUNCHER_PORT)
        wait_until(lambda: self.portal.requested(lambda p: p == "/playgame_1.html?server=7"), 60, "the game page")
        self.wait_game_window()
        wait_until(lambda: self.desktop.window_of_size(harness.LAUNCHER_SIZE) is None, 30, "the launcher to hide")
        # The launcher's server stopped with the hand-off; the game window's listens.
        self.assertEqual(command("check", port=LAUNCHER_PORT)[0], 1)
        wait_until(lambda: command("check", port=GAME_PORT) == (0, "count:1"), 30, "the game server")

        self.assertEqual(command("showTip", "来自页面", "<b>plain</b> text", "2", port=GAME_PORT, wait_ms=300),
                         (0, ""))
        self.desktop.screenshot("game-balloon")

        # A failed request: the disconnect line comes before the exception line.
        self.assertEqual(command("showTip", "title", "text", "word", port=GAME_PORT)[0], 3)
        failure = "TCPServer异常：'word' is not a valid integer value"
        wait_until(lambda: failure in program.output(), 10, "the exception line")
        lines = re.findall(r"^(TCP断开连接：.*|" + re.escape(failure) + ")$", program.output(), re.M)[-2:]
        self.assertTrue(lines[0].startswith("TCP断开连接："), lines)
        self.assertEqual(lines[1], failure)
        self.assertIn("TCP连接成功：", program.output())


if __name__ == "__main__":
    harness.main()
