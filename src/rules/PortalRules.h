#pragma once

#include <array>
#include <string>
#include <string_view>

// The launcher's portal addresses and the rules that recognise a game start.
// Addresses here are 8-bit text in the ANSI code page (GBK), as the launcher
// compares and cuts them.
namespace PortalRules {

// The pseudo-address that hands a game address to the game window.
inline constexpr std::string_view HandOffPrefix = "client://loadgame|";
inline constexpr std::string_view BlankAddress = "about:blank";

struct Hosts {
    std::string portal;   // landing and index pages
    std::string resource; // the four link pages
    std::string game;     // game pages
};

std::string portalJumpPrefix(const Hosts& hosts);
std::string resourceJumpPrefix(const Hosts& hosts);
std::string gamePagePrefix(const Hosts& hosts);
std::string portalIndexPrefix(const Hosts& hosts);

// ver is the 0..32767 number that keeps addresses distinct.
std::string landingAddress(const Hosts& hosts, int channelId, int ver);
// linkType is 1 (official site), 2 (top-up), 3 (customer service) or 4 (game centre).
std::string linkAddress(const Hosts& hosts, int channelId, int linkType, int ver);

// Draws ver from the C library's generator, which the caller may have seeded.
int drawVer();

// Styles the launcher's first blank page, run in this order.
// UTF-8 text.
inline constexpr std::array<std::string_view, 3> FirstBlankScripts = {
    "document.write('<p align=\"center\"><font color=\"#cccccc\">loading\u2026\u2026</font></p>')",
    "document.body.style.backgroundColor='#0e0905';",
    "document.body.scroll='no';",
};

struct NavigationVerdict {
    enum class Kind {
        StyleFirstBlank, // run the first-blank scripts; nothing else
        HandOff,         // hand gameAddress to the game window, then update the debug field
        UpdateOnly,      // only update the debug field
    };
    Kind kind;
    std::string gameAddress; // for HandOff
};

// Judges one completed navigation of the launcher's browser, top document or frame.
NavigationVerdict judgeNavigation(std::string_view address, bool firstBlankPending, const Hosts& hosts);

}
