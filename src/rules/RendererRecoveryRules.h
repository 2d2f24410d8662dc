#pragma once

#include <chrono>
#include <optional>

// What a browser does when its page's renderer process dies (killed, out of
// memory, crashed): load the page again by itself once; should it die again
// soon after, reloading by itself would only loop, so the player is told and
// decides.
namespace RendererRecoveryRules {

enum class Recovery { ReloadPage, ShowCrashNotice };

// A death this long after the last reload by itself counts as a new one.
constexpr std::chrono::milliseconds CrashLoopSpan{60'000};

// lastReloadAt: when the page was last reloaded by itself, if ever; both
// times on one monotonic clock.
Recovery afterRendererDeath(std::optional<std::chrono::milliseconds> lastReloadAt, std::chrono::milliseconds now);

}
