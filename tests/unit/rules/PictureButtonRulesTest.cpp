/*
 * Checks the picture button rules. skinDrawnOn gives the picture drawn for a pointer event and
 * mouse button, or nothing. isClick decides whether a button at a point counts as a click, given
 * whether a handler is set and the size of the normal picture.
 */
#include "rules/PictureButtonRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using PictureButtonRules::Event;
using PictureButtonRules::isClick;
using PictureButtonRules::MouseButton;
using PictureButtonRules::PictureSize;
using PictureButtonRules::Skin;
using PictureButtonRules::skinDrawnOn;

TEST(PictureButtonPictures, EachEventDrawsItsPicture)
{
    struct Row {
        Event event;
        MouseButton button;
        std::optional<Skin> drawn;
    };
    // A press draws the Down picture only for the left button, and other presses draw nothing. A
    // release with any button draws Over.
    const Row rows[] = {
        {Event::Repaint, MouseButton::Left, Skin::Normal},
        {Event::PointerEnter, MouseButton::Left, Skin::Over},
        {Event::PointerLeave, MouseButton::Left, Skin::Normal},
        {Event::Press, MouseButton::Left, Skin::Down},
        {Event::Press, MouseButton::Right, std::nullopt},
        {Event::Press, MouseButton::Middle, std::nullopt},
        {Event::Release, MouseButton::Left, Skin::Over},
        {Event::Release, MouseButton::Right, Skin::Over},
        {Event::Release, MouseButton::Middle, Skin::Over},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "event " << static_cast<int>(row.event) << ", button "
                                        << static_cast<int>(row.button));
        EXPECT_EQ(skinDrawnOn(row.event, row.button), row.drawn);
    }
}

// One named row of the click table; the lambda at the end of INSTANTIATE_TEST_SUITE_P turns name
// into the test's name.
struct ClickCase {
    const char* name;
    MouseButton button;
    bool handlerSet;
    int x;
    int y;
    PictureSize normal;
    bool clicks;
};

class PictureButtonClick : public testing::TestWithParam<ClickCase> {};

TEST_P(PictureButtonClick, Decide)
{
    const ClickCase& c = GetParam();
    EXPECT_EQ(isClick(c.button, c.handlerSet, c.x, c.y, c.normal), c.clicks);
}

// For a 128 by 35 picture, x from 0 to 128 and y from 0 to 35, both ends included, count as
// inside. So (128, 35) clicks and (129, 0) does not.
constexpr PictureSize link{128, 35};
// With a zero size, only (0, 0) is inside.
constexpr PictureSize empty{0, 0};

// Only the left button with a handler set can click, and only inside the bounds above.
INSTANTIATE_TEST_SUITE_P(Table, PictureButtonClick, testing::Values(
    ClickCase{"LeftInside", MouseButton::Left, true, 60, 17, link, true},
    ClickCase{"TopLeftCorner", MouseButton::Left, true, 0, 0, link, true},
    ClickCase{"OneBeyondBottomRightStillClicks", MouseButton::Left, true, 128, 35, link, true},
    ClickCase{"TwoBeyondRight", MouseButton::Left, true, 129, 0, link, false},
    ClickCase{"TwoBeyondBottom", MouseButton::Left, true, 0, 36, link, false},
    ClickCase{"LeftOfTheButton", MouseButton::Left, true, -1, 0, link, false},
    ClickCase{"AboveTheButton", MouseButton::Left, true, 0, -1, link, false},
    ClickCase{"RightButton", MouseButton::Right, true, 60, 17, link, false},
    ClickCase{"MiddleButton", MouseButton::Middle, true, 60, 17, link, false},
    ClickCase{"NoHandler", MouseButton::Left, false, 60, 17, link, false},
    ClickCase{"EmptyPictureAtOrigin", MouseButton::Left, true, 0, 0, empty, true},
    ClickCase{"EmptyPictureOneRight", MouseButton::Left, true, 1, 0, empty, false},
    ClickCase{"EmptyPictureOneDown", MouseButton::Left, true, 0, 1, empty, false}),
    [](const testing::TestParamInfo<ClickCase>& info) { return std::string(info.param.name); });

}
