#include "rules/PortalRules.h"

#include <cstdlib>

namespace PortalRules {
namespace {

std::string jumpAddress(const std::string& prefix, int channelId, int type, int ver)
{
    return prefix + std::to_string(channelId) + ".html?type=" + std::to_string(type) + "&ver=" + std::to_string(ver);
}

}

std::string portalJumpPrefix(const Hosts& hosts)
{
    return "http://" + hosts.portal + "/hot_update/url_redirect/jump";
}

std::string resourceJumpPrefix(const Hosts& hosts)
{
    return "http://" + hosts.resource + "/publish/hot_update/url_redirect/jump";
}

// Both prefixes start at "ttp://", so the secure scheme never matches them.
std::string gamePagePrefix(const Hosts& hosts)
{
    return "ttp://" + hosts.game + "/playgame_";
}

std::string portalIndexPrefix(const Hosts& hosts)
{
    return "ttp://" + hosts.portal + "/index";
}

std::string landingAddress(const Hosts& hosts, int channelId, int ver)
{
    return jumpAddress(portalJumpPrefix(hosts), channelId, 0, ver);
}

std::string linkAddress(const Hosts& hosts, int channelId, int linkType, int ver)
{
    return jumpAddress(resourceJumpPrefix(hosts), channelId, linkType, ver);
}

int drawVer()
{
    return std::rand() % 32768;
}

NavigationVerdict judgeNavigation(std::string_view address, bool firstBlankPending, const Hosts& hosts)
{
    using Kind = NavigationVerdict::Kind;
    if (firstBlankPending && address == BlankAddress)
        return {Kind::StyleFirstBlank, {}};
    // The first character is not looked at, so any scheme letter case passes,
    // and the whole prefix length is cut wherever the text was found.
    if (address.find(HandOffPrefix.substr(1)) != std::string_view::npos) {
        const auto cut = HandOffPrefix.size();
        return {Kind::HandOff, address.size() > cut ? std::string(address.substr(cut)) : std::string()};
    }
    if (address.find(gamePagePrefix(hosts)) != std::string_view::npos
        || address.find(portalIndexPrefix(hosts)) != std::string_view::npos)
        return {Kind::HandOff, std::string(address)};
    return {Kind::UpdateOnly, {}};
}

}
