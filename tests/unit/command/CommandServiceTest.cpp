/*
 * Covers three helpers used by the command service: isOpenableAddress, which filters jumpto
 * addresses, dateTimeText, which formats event-line time stamps, and joinFields, whose output must
 * split back into the same fields with splitFields. Each test calls one helper directly with fixed
 * inputs.
 */
#include "command/CommandService.h"
#include "command/CommandText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace {

TEST(JumpToAddress, OnlyWebPagesAndTheBlankPageMayBeOpened)
{
    struct Case {
        std::u16string address;
        bool openable;
    };
    const Case cases[] = {
        {u"http://example.com/", true},
        {u"HTTPS://example.com/", true},
        {u"http:example.com", true},
        {u"about:blank", true},
        {u"About:Blank", true},
        {u"", true},
        {u"client://loadgame|http://x/playgame_1.html", true},
        {u"client://loadgame|about:blank", true},
        {u"about:blank#x", false},
        {u"about:config", false},
        {u"javascript:alert(1)", false},
        {u"JavaScript:alert(1)", false},
        {u" http://example.com/", false},
        {u"\thttp://example.com/", false},
        {u"file:///etc/passwd", false},
        {u"data:text/html,hi", false},
        {u"client://loadgame|javascript:alert(1)", false},
        {u"client://loadgame|client://loadgame|http://x/", false},
        {u"Client://loadgame|http://x/", false},
        {u"ftp://example.com/", false},
        {u"client://loadgame|", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(command::isOpenableAddress(c.address), c.openable)
            << std::string(c.address.begin(), c.address.end());
}

TEST(EventLines, TheTimeIsLeftOutAtExactlyMidnight)
{
    // POSIX setenv and tzset fix the time zone so the chosen instant is exactly midnight when
    // formatted.
    setenv("TZ", "UTC", 1);
    tzset();
    const std::time_t midnight = 1798675200; // 2027-01-01 00:00:00 UTC
    const std::string date = command::dateTimeText(midnight);
    EXPECT_EQ(date.find(' '), std::string::npos) << date;
    const std::string later = command::dateTimeText(midnight + 1);
    // rfind with position 0 is a starts-with test: one second later the text is the same date, a
    // blank, then the time.
    EXPECT_EQ(later.rfind(date + ' ', 0), 0u) << later;
    EXPECT_NE(later.find("00:00:01"), std::string::npos) << later;
}

TEST(CommandFields, JoinedFieldsSplitBackUnchanged)
{
    // The cases hold blanks, '#', quotes, empty fields, a leading empty field, a tab and a
    // newline. splitFields would otherwise drop or break each of these, so joinFields has to
    // protect them.
    const std::vector<std::vector<std::u16string>> cases = {
        {u"check"},
        {u"showTip", u"two words", u"text # with hash", u"2"},
        {u"showTip", u"\"quoted\"", u"say \"hi\"", u"0x10"},
        {u"jumpto", u"client://loadgame|http://x/?a=1&b=2"},
        {u"a", u"", u"b", u""},
        {u"", u"x"},
        {u"tab\there", u"line\nend"},
    };
    for (const auto& fields : cases)
        EXPECT_EQ(command::splitFields(command::joinFields(fields)), fields);
}

}
