import os
import re
import urllib.parse

import harness
from harness import wait_until

CHANNEL = os.environ["TAVOREN_CHANNEL_ID"]
GAME_PATH = "/playgame_webgl.html"
RESULT_PATH = "/webgl-result"
# What the game page clears its canvas to, as 8-bit RGB.
COLOUR = (51, 153, 204)

# The portal hands the game off at once, so only the game window loads it.
LANDING = ("<!doctype html><html><body><script>"
           f"location.href = 'client://loadgame|http://{os.environ['TAVOREN_GAME_HOST']}{GAME_PATH}';"
           "</script></body></html>")

# A canvas over the whole page, cleared with WebGL; the page reports the
# pixel it reads back, the renderer, and whether the engine exposed gc() (a
# switch the test may pass in QTWEBENGINE_CHROMIUM_FLAGS).
GAME = """<!doctype html><html><body style="margin:0;background:#000;overflow:hidden">
<canvas id="c" style="display:block;width:100vw;height:100vh"></canvas><script>
var canvas = document.getElementById("c");
canvas.width = innerWidth;
canvas.height = innerHeight;
var gl = canvas.getContext("webgl");
var report = "context=" + (gl ? "webgl" : "none");
if (gl) {
  gl.clearColor(%.1f, %.1f, %.1f, 1);
  gl.clear(gl.COLOR_BUFFER_BIT);
  var pixel = new Uint8Array(4);
  gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
  var info = gl.getExtension("WEBGL_debug_renderer_info");
  report += "&pixel=" + Array.from(pixel).join(",")
          + "&renderer=" + encodeURIComponent(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
}
fetch("%s?" + report + "&gc=" + typeof gc);
</script></body></html>""" % (*(c / 255 for c in COLOUR), RESULT_PATH)


class GameWebGl(harness.ProgramTest):
    """On this machine OpenGL is drawn in software (llvmpipe under Xvfb),
    where the engine's GPU blocklist refuses WebGL unless the program lets
    it: a game page gets a WebGL context, draws with it, and it shows."""

    pages = {
        f"/hot_update/url_redirect/jump{CHANNEL}.html": LANDING,
        GAME_PATH: GAME,
        RESULT_PATH: "",
    }

    def open_game(self):
        """Starts the program; returns the game page's report and the game window's geometry."""
        self.start_program()
        path = wait_until(lambda: self.portal.requested(lambda p: p.startswith(RESULT_PATH + "?")), 60,
                          "the game page's WebGL report")[0]
        report = dict(urllib.parse.parse_qsl(path.partition("?")[2]))
        _, geometry = self.wait_game_window()
        return report, geometry

    def screen_colour(self, x, y):
        out = self.desktop.run(["import", "-window", "root", "-crop", f"1x1+{x}+{y}", "-depth", "8", "txt:-"])
        found = re.search(r"#([0-9A-Fa-f]{6})", out)
        return tuple(bytes.fromhex(found.group(1))) if found else None

    def assert_drawn(self, report, geometry):
        self.assertEqual(report.get("context"), "webgl", report)
        self.assertEqual(report.get("pixel"), ",".join(map(str, COLOUR + (255,))), report)
        # What WebGL drew reaches the screen through the engine's compositing.
        x, y, w, h = geometry
        centre = (x + w // 2, y + h // 2)
        try:
            wait_until(lambda: self.screen_colour(*centre) == COLOUR, 30, "the canvas on the screen")
        finally:
            self.desktop.screenshot("game-webgl")

    def test_a_game_page_draws_with_webgl(self):
        self.assert_drawn(*self.open_game())

    def test_the_users_engine_flags_still_apply(self):
        self.desktop.env["QTWEBENGINE_CHROMIUM_FLAGS"] = "--js-flags=--expose-gc"
        report, geometry = self.open_game()
        self.assertEqual(report.get("gc"), "function", report)
        self.assert_drawn(report, geometry)


if __name__ == "__main__":
    harness.main()
