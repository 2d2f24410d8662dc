"""The install tree and the Debian package, as a user's machine gets them.

Installs the build tree into a temporary prefix and checks what a desktop
reads from it, then makes the package with cpack and checks what it holds.
"""
import configparser
import os
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

BUILD_DIR = os.environ["TAVOREN_BUILD_DIR"]
CMAKE = os.environ["TAVOREN_CMAKE"]
CPACK = os.environ["TAVOREN_CPACK"]
APP_ID = os.environ["TAVOREN_APP_ID"]
VERSION = os.environ["TAVOREN_VERSION"]

# What menus, panels and launchers ask an icon theme for.
ICON_SIZES = {16, 22, 24, 32, 48, 64, 128, 256}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"
TIMEOUT = 300


def run(*args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT, **kwargs)


def png_size(path):
    """Width and height from the IHDR chunk, which a PNG must start with."""
    head = path.read_bytes()[:24]
    if head[:8] != PNG_SIGNATURE or head[12:16] != b"IHDR":
        return None
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def files_under(root):
    return {p.relative_to(root).as_posix() for p in root.rglob("*") if not p.is_dir()}


class InstallTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory(prefix="tavoren-install-")
        cls.prefix = Path(cls.temp.name) / "prefix"
        done = run(CMAKE, "--install", BUILD_DIR, "--prefix", str(cls.prefix))
        if done.returncode != 0:
            cls.temp.cleanup()
            raise AssertionError("cmake --install failed:\n" + done.stdout + done.stderr)
        cls.share = cls.prefix / "share"
        cls.desktop_file = cls.share / "applications" / f"{APP_ID}.desktop"
        cls.metainfo_file = cls.share / "metainfo" / f"{APP_ID}.metainfo.xml"

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def test_programs(self):
        for name in ("tavoren", "tavoren-cmd"):
            path = self.prefix / "bin" / name
            self.assertTrue(path.is_file() and os.access(path, os.X_OK), f"{path} is not an executable file")
        # The installed client runs on its own, without the build tree.
        done = run(str(self.prefix / "bin" / "tavoren-cmd"), "--help")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("usage: tavoren-cmd", done.stdout)

    def test_desktop_entry(self):
        done = run("desktop-file-validate", str(self.desktop_file))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        entry = configparser.ConfigParser(interpolation=None)
        entry.optionxform = str
        entry.read(self.desktop_file, encoding="utf-8")
        group = entry["Desktop Entry"]
        # What the menu starts and shows must be installed under these names.
        self.assertTrue((self.prefix / "bin" / group["Exec"]).is_file(), group["Exec"])
        self.assertEqual(group["Icon"], APP_ID)
        self.assertEqual(group["Categories"], "Game;")
        self.assertIn("Comment[zh_CN]", group)

    def test_icons(self):
        theme = self.share / "icons" / "hicolor"
        icons = sorted(theme.rglob("*.png"))
        self.assertEqual({p.relative_to(theme).as_posix() for p in icons},
                         {f"{n}x{n}/apps/{APP_ID}.png" for n in ICON_SIZES})
        for icon in icons:
            size = icon.relative_to(theme).parts[0]
            with self.subTest(size=size):
                self.assertEqual(png_size(icon), tuple(int(n) for n in size.split("x")))

    def test_metainfo(self):
        done = run("appstreamcli", "validate", "--no-net", str(self.metainfo_file))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        component = ET.parse(self.metainfo_file).getroot()
        self.assertEqual(component.findtext("id"), APP_ID)
        self.assertEqual(component.findtext("launchable[@type='desktop-id']"), self.desktop_file.name)

    def test_debian_package(self):
        with tempfile.TemporaryDirectory(prefix="tavoren-cpack-") as out:
            done = run(CPACK, "-G", "DEB", "--config", os.path.join(BUILD_DIR, "CPackConfig.cmake"), "-B", out)
            self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
            debs = list(Path(out).glob("*.deb"))
            self.assertEqual(len(debs), 1, done.stdout)
            deb = str(debs[0])
            listing = run("dpkg-deb", "-c", deb)
            self.assertEqual(listing.returncode, 0, listing.stderr)
            fields = {name: run("dpkg-deb", "-f", deb, name).stdout.strip()
                      for name in ("Package", "Version", "Section", "Architecture", "Depends")}

        # The package holds the install tree under /usr, nothing less and nothing more.
        packaged = {line.split()[-1].removeprefix("./usr/") for line in listing.stdout.splitlines()
                    if not line.startswith("d")}
        self.assertEqual(packaged, files_under(self.prefix))
        self.assertEqual(fields["Package"], "tavoren")
        self.assertEqual(fields["Version"], VERSION)
        self.assertEqual(fields["Section"], "games")
        self.assertEqual(fields["Architecture"], run("dpkg", "--print-architecture").stdout.strip())
        depends = {d.split()[0] for d in fields["Depends"].split(",") if d.strip()}
        for package in ("libqt6webenginewidgets6", "libqt6widgets6", "fonts-wqy-microhei"):
            self.assertIn(package, depends, fields["Depends"])


if __name__ == "__main__":
    sys.exit(unittest.main(verbosity=2))
