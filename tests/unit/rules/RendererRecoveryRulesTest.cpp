/*
 * Checks afterRendererDeath, which chooses between reloading the page and showing a crash notice,
 * from the time of the last reload and the current time.
 */
#include "rules/RendererRecoveryRules.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using RendererRecoveryRules::Recovery;

TEST(RendererDeath, ReloadsOnceThenTellsThePlayerWhileItKeepsDying)
{
    struct Row {
        const char* what;
        std::optional<std::chrono::milliseconds> lastReloadAt;
        std::chrono::milliseconds now;
        Recovery recovery;
    };
    // With no earlier reload it reloads. A death less than 60 seconds after the last reload shows
    // the notice instead, so a reload at 10 s followed by a death at 69.999 s gives the notice,
    // and a death at 70 s reloads.
    const Row rows[] = {
        {"first death", std::nullopt, 5s, Recovery::ReloadPage},
        {"first death at the clock's start", std::nullopt, 0ms, Recovery::ReloadPage},
        {"dies again at once", 10s, 10s, Recovery::ShowCrashNotice},
        {"dies again within the span", 10s, 69'999ms, Recovery::ShowCrashNotice},
        {"dies again a span later", 10s, 70s, Recovery::ReloadPage},
        {"dies again long after", 10s, 1h, Recovery::ReloadPage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(RendererRecoveryRules::afterRendererDeath(row.lastReloadAt, row.now), row.recovery);
    }
}

}
