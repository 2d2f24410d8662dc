/*
 * Checks PortalRules. It builds portal addresses from a Hosts of portal, resource and game hosts,
 * and draws a random ver value. Its judgeNavigation sorts a navigation address into styling the
 * first blank page, handing an address to the game, or only updating.
 */
#include "rules/PortalRules.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using PortalRules::judgeNavigation;
using Kind = PortalRules::NavigationVerdict::Kind;

// Hosts fields in order: portal host, resource host, game host, each with its port where one is
// given.
const PortalRules::Hosts hosts{"portal.example:81", "res.example", "game.example:8080"};

TEST(PortalAddresses, LandingAndLinksCarryChannelTypeAndVer)
{
    // The landing page uses the portal host with type 0. Links use the resource host under
    // /publish with the given type. Both put the channel number in the jump page name and carry
    // ver as passed.
    EXPECT_EQ(PortalRules::landingAddress(hosts, 9, 1234),
              "http://portal.example:81/hot_update/url_redirect/jump9.html?type=0&ver=1234");
    EXPECT_EQ(PortalRules::linkAddress(hosts, 9, 3, 0),
              "http://res.example/publish/hot_update/url_redirect/jump9.html?type=3&ver=0");
    EXPECT_EQ(PortalRules::linkAddress(hosts, 12, 4, 32767),
              "http://res.example/publish/hot_update/url_redirect/jump12.html?type=4&ver=32767");
    EXPECT_EQ(PortalRules::gamePagePrefix(hosts), "ttp://game.example:8080/playgame_");
    EXPECT_EQ(PortalRules::portalIndexPrefix(hosts), "ttp://portal.example:81/index");
}

TEST(PortalAddresses, VerStaysInRangeAndFollowsTheSeed)
{
    // Reseeding with the same value repeats the first draw, so drawVer follows std::rand, and
    // every draw lies between 0 and 32767.
    std::srand(42);
    const int first = PortalRules::drawVer();
    for (int i = 0; i < 10000; ++i) {
        const int ver = PortalRules::drawVer();
        ASSERT_GE(ver, 0);
        ASSERT_LE(ver, 32767);
    }
    std::srand(42);
    EXPECT_EQ(PortalRules::drawVer(), first);
}

struct Case {
    const char* name;
    std::string address;
    bool firstBlankPending;
    Kind kind;
    std::string gameAddress;
};

class NavigationRules : public testing::TestWithParam<Case> {};

TEST_P(NavigationRules, Judge)
{
    const Case& c = GetParam();
    // judgeNavigation takes the address, whether the first blank page still waits to be styled,
    // and the hosts.
    const auto verdict = judgeNavigation(c.address, c.firstBlankPending, hosts);
    EXPECT_EQ(verdict.kind, c.kind);
    EXPECT_EQ(verdict.gameAddress, c.gameAddress);
}

const std::string game = "http://game.example:8080/playgame_7.html?server=2";

INSTANTIATE_TEST_SUITE_P(Table, NavigationRules, testing::Values(
    Case{"FirstBlankStyled", "about:blank", true, Kind::StyleFirstBlank, ""},
    Case{"LaterBlankOnlyUpdates", "about:blank", false, Kind::UpdateOnly, ""},
    Case{"BlankMatchIsCaseSensitive", "About:blank", true, Kind::UpdateOnly, ""},
    Case{"BlankMatchIsExact", "about:blank#x", true, Kind::UpdateOnly, ""},
    Case{"HandOffForm", "client://loadgame|" + game, false, Kind::HandOff, game},
    Case{"HandOffBeatsPendingBlank", "client://loadgame|about:blank", true, Kind::HandOff, "about:blank"},
    Case{"HandOffPrefixAloneGivesEmpty", "client://loadgame|", false, Kind::HandOff, ""},
    Case{"NineteenCharactersGiveOne", "client://loadgame|x", false, Kind::HandOff, "x"},
    Case{"FirstLetterIsNotLookedAt", "Xlient://loadgame|" + game, false, Kind::HandOff, game},
    // Found further in, the first 18 characters are still what is cut.
    Case{"FoundLaterStillCutsEighteen", "http://p/?client://loadgame|abc", false, Kind::HandOff,
         "/loadgame|abc"},
    Case{"ShortTextContainingTheForm", "lient://loadgame|", false, Kind::HandOff, ""},
    Case{"HandOffIsCaseSensitive", "client://LOADGAME|http://x/", false, Kind::UpdateOnly, ""},
    Case{"GamePage", game, false, Kind::HandOff, game},
    Case{"GamePageEvenWhileBlankPending", game, true, Kind::HandOff, game},
    Case{"GamePageInsideAnotherAddress", "http://x/?to=http://game.example:8080/playgame_", false,
         Kind::HandOff, "http://x/?to=http://game.example:8080/playgame_"},
    Case{"PortalIndex", "http://portal.example:81/index.html", false, Kind::HandOff,
         "http://portal.example:81/index.html"},
    Case{"SecureGamePageDoesNotMatch", "https://game.example:8080/playgame_7.html", false, Kind::UpdateOnly, ""},
    Case{"UpperCaseGamePageDoesNotMatch", "HTTP://GAME.EXAMPLE:8080/PLAYGAME_7.html", false, Kind::UpdateOnly, ""},
    Case{"OtherHostDoesNotMatch", "http://other.example/playgame_7.html", false, Kind::UpdateOnly, ""},
    Case{"IndexOnGameHostDoesNotMatch", "http://game.example:8080/index.html", false, Kind::UpdateOnly, ""},
    Case{"PortalLanding", "http://portal.example:81/hot_update/url_redirect/jump9.html?type=0&ver=5", false,
         Kind::UpdateOnly, ""},
    Case{"Empty", "", true, Kind::UpdateOnly, ""}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}
