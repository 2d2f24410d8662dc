import json
import re
import subprocess
import xml.etree.ElementTree as ET

import harness
from harness import command, wait_until

LAUNCHER_PORT = 3581
GAME_PORT = 10803
WATCHER = "org.kde.StatusNotifierWatcher"
NOTIFICATIONS = "org.freedesktop.Notifications"
TRAY_HEIGHT = 30


class StatusNotifierDesktop(harness.Desktop):
    """The test desktop with the tray of newer desktops instead of an XEmbed
    one: a StatusNotifierItem watcher and host, and a freedesktop
    notification server (dunst)."""

    def start_tray(self):
        self.start(["status-notifier-watcher"])
        wait_until(lambda: self.has_owner(WATCHER), 30, "the StatusNotifierWatcher")
        # No accessibility bus: the tray would start one on our bus otherwise.
        self.start(["gtk-sni-tray-standalone", "--bottom", "--end", "--size", str(TRAY_HEIGHT)],
                   env=dict(self.env, NO_AT_BRIDGE="1"))
        wait_until(lambda: self.watcher_property("IsStatusNotifierHostRegistered") == "true", 30,
                   "the tray to register as StatusNotifierHost")
        # The system's configuration, whatever the user running the test has.
        self.start(["dunst", "-config", "/etc/xdg/dunst/dunstrc"])
        wait_until(lambda: self.has_owner(NOTIFICATIONS), 30, "the notification server")

    def gdbus(self, destination, path, method, *args):
        """gdbus call's reply in GVariant text, or "" when the call fails."""
        r = subprocess.run(["gdbus", "call", "--session", "--timeout", "10", "--dest", destination,
                            "--object-path", path, "--method", method] + list(args),
                           env=self.env, capture_output=True, text=True, timeout=30)
        return r.stdout.strip() if r.returncode == 0 else ""

    def has_owner(self, name):
        return self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner",
                          name) == "(true,)"

    def watcher_property(self, name):
        """The property's value in GVariant text, without the variant's brackets."""
        reply = self.gdbus(WATCHER, "/StatusNotifierWatcher", "org.freedesktop.DBus.Properties.Get", WATCHER, name)
        m = re.fullmatch(r"\(<(.*)>,\)", reply)
        return m.group(1) if m else None

    def status_notifier_items(self):
        """(service, object path) of each item the watcher lists; an entry is
        a bus name, or a bus name followed by the object path."""
        items = []
        for entry in re.findall(r"'([^']*)'", self.watcher_property("RegisteredStatusNotifierItems") or ""):
            service, slash, path = entry.partition("/")
            items.append((service, slash + path if slash else "/StatusNotifierItem"))
        return items

    def process_of(self, service):
        reply = self.gdbus("org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus.GetConnectionUnixProcessID", service)
        m = re.fullmatch(r"\(uint32 (\d+),\)", reply)
        return int(m.group(1)) if m else None

    def dunstctl(self, *argv):
        return subprocess.run(["dunstctl"] + list(argv), env=self.env, capture_output=True, text=True,
                              timeout=30).stdout

    def notifications(self):
        """Every notification dunst received, oldest first: the displayed ones
        are closed into its history, where dunstctl can read them."""
        self.dunstctl("close-all")
        history = json.loads(self.dunstctl("history") or '{"data": [[]]}')["data"][0]
        return [{k: v["data"] for k, v in n.items()} for n in reversed(history)]


def shown_text(markup):
    """The text that a Pango markup string shows: tags are formatting,
    entities stand for their characters."""
    try:
        return "".join(ET.fromstring("<markup>" + markup + "</markup>").itertext())
    except ET.ParseError as e:
        raise AssertionError(f"not valid markup ({e}): {markup!r}")


class StatusNotifierTray(harness.ProgramTest):
    """The game's tray icon and balloons on a desktop whose tray is a
    StatusNotifierItem host and whose balloons go to a notification server."""

    desktop_class = StatusNotifierDesktop

    def is_shown(self, window):
        return "Map State: IsViewable" in self.desktop.run(["xwininfo", "-id", window])

    def wait_notification(self, summary, seen):
        """The first notification with this summary after the `seen` first ones."""
        def arrived():
            found = [n for n in self.desktop.notifications()[seen:] if n["summary"] == summary]
            return found[0] if found else None
        try:
            return wait_until(arrived, 20, f"the notification {summary!r}")
        except AssertionError:
            self.fail(f"no notification {summary!r}; dunst has: {self.desktop.notifications()}")

    def test_tray_icon_activation_and_balloons(self):
        program = self.start_program()
        self.wait_launcher()
        wait_until(lambda: command("check", port=LAUNCHER_PORT)[0] == 0, 30, "the launcher's command service")
        # The icon belongs to the game: none while the launcher shows.
        self.assertEqual(self.desktop.status_notifier_items(), [])

        game = f"http://{self.hosts['game']}/playgame_1.html?server=3"
        command("jumpto", "client://loadgame|client://loadgame|" + game, port=LAUNCHER_PORT)
        window, _ = self.wait_game_window()

        # The game's icon is registered with the watcher, by the program itself.
        items = wait_until(self.desktop.status_notifier_items, 30, "the item to register with the watcher")
        self.assertEqual(len(items), 1, items)
        service, path = items[0]
        self.assertEqual(self.desktop.process_of(service), program.process.pid)
        # ... and the host shows it at the right end of its bar, which is black elsewhere.
        icon_area = (harness.SCREEN_W - 40, harness.SCREEN_H - TRAY_HEIGHT, 40, TRAY_HEIGHT)
        wait_until(lambda: self.desktop.brightness(*icon_area) > 0.05, 30, "the tray to show the icon")
        seen = len(self.desktop.notifications())

        # F9 hides the game to the tray, with a balloon that says how to bring it back.
        self.desktop.run(["xdotool", "windowactivate", "--sync", window, "key", "F9"])
        wait_until(lambda: not self.is_shown(window), 10, "the game window to hide")
        hidden = self.wait_notification("游戏已经最小化", seen)
        self.assertEqual(hidden["body"], "恢复请双击右下角游戏图标。")
        seen = len(self.desktop.notifications())

        # What a StatusNotifierItem host sends when the user opens the item.
        self.assertEqual(self.desktop.gdbus(service, path, "org.kde.StatusNotifierItem.Activate", "0", "0"), "()")
        wait_until(lambda: self.is_shown(window), 10, "the game window to come back")

        # A page's balloon: the notification server renders markup in the body,
        # so the program escapes it, and the user reads the page's text as sent.
        title, text = "<i>标题</i>", "<b>plain</b> & text"
        self.assertEqual(command("showTip", title, text, "1", port=GAME_PORT, wait_ms=300), (0, ""))
        # The tray with the icon, and the balloon as the user sees it.
        wait_until(lambda: self.desktop.dunstctl("count", "displayed").strip() not in ("", "0"), 20,
                   "the notification to show")
        self.desktop.screenshot("sni-tray")
        tip = self.wait_notification(title, seen)
        self.assertEqual(tip["body"], "&lt;b&gt;plain&lt;/b&gt; &amp; text")
        # dunst's message is the markup it draws: the summary, a line break, the body.
        self.assertEqual(shown_text(tip["message"]), title + "\n" + text)


if __name__ == "__main__":
    harness.main()
