/*
 * Chooses the recovery after a renderer death: reload, unless the last self-reload came less than
 * CrashLoopSpan before now.
 */
#include "rules/RendererRecoveryRules.h"

namespace RendererRecoveryRules {

Recovery afterRendererDeath(std::optional<std::chrono::milliseconds> lastReloadAt, std::chrono::milliseconds now)
{
    if (lastReloadAt && now - *lastReloadAt < CrashLoopSpan)
        return Recovery::ShowCrashNotice;
    return Recovery::ReloadPage;
}

}
