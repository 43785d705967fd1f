// Where Tab, Shift+Tab and the arrows of a radio group take the focus, from a
// template's tab order and the controls' states.
#include "platform/ui/tab_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "res/dialog_templates.h"
#include "res/resource.h"

namespace {

using platform::ControlKind;
using platform::DialogTemplate;
using platform::TabStopState;

// A button, a pair of radio buttons (the second without a tab stop), a field,
// a label, a button without a tab stop and a list; Tab goes in another order.
const DialogTemplate kDialog{
    1,
    "t",
    100,
    100,
    "f",
    9,
    false,
    false,
    {
        {10, ControlKind::PushButton, "a", 0, 0, 1, 1, platform::StyleNone},
        {11, ControlKind::ListView, "", 0, 0, 1, 1, platform::StyleNone},
        {12, ControlKind::RadioButton, "r1", 0, 0, 1, 1, platform::StyleNone},
        {13, ControlKind::RadioButton, "r2", 0, 0, 1, 1, platform::StyleNoTabStop},
        {14, ControlKind::Edit, "", 0, 0, 1, 1, platform::StyleNone},
        {15, ControlKind::Static, "s", 0, 0, 1, 1, platform::StyleNone},
        {16, ControlKind::PushButton, "b", 0, 0, 1, 1, platform::StyleNoTabStop},
        {17, ControlKind::PushButton, "c", 0, 0, 1, 1, platform::StyleNone},
    },
    {},
    {10, 12, 13, 14, 11},
};

struct States {
    std::map<int, TabStopState> byId;
    TabStopState operator()(int id) const {
        auto it = byId.find(id);
        return it == byId.end() ? TabStopState{true, false} : it->second;
    }
};

// The stops Tab (or Shift+Tab) visits from `from`, until it comes back.
std::vector<int> Cycle(const DialogTemplate& d, const States& states, bool forward, int from = 0) {
    std::vector<int> seen;
    int at = from;
    for (int i = 0; i < 20; ++i) {
        at = platform::NextTabStop(d, at, forward, states);
        if (at == 0 || (!seen.empty() && at == seen.front())) break;
        seen.push_back(at);
    }
    return seen;
}

TEST(TabOrder, NamedControlsComeFirstThenTheRestInTemplateOrder) {
    std::vector<int> ids;
    for (const auto* c : platform::ControlsInTabOrder(kDialog)) ids.push_back(c->id);
    EXPECT_EQ(ids, (std::vector<int>{10, 12, 13, 14, 11, 15, 16, 17}));
}

TEST(TabOrder, TabVisitsEachStopOnceAndTheRadioPairIsOneStopAtItsCheckedButton) {
    struct Case {
        const char* name;
        States states;
        std::vector<int> forward;
    };
    const Case cases[] = {
        {"none checked: the first radio", {}, {10, 12, 14, 11, 17}},
        {"the second checked, though it has no tab stop", {{{13, {true, true}}}}, {10, 13, 14, 11, 17}},
        {"hidden or disabled controls are passed", {{{14, {false, false}}, {10, {false, false}}}}, {12, 11, 17}},
        {"the checked radio unavailable: the other", {{{13, {false, true}}}}, {10, 12, 14, 11, 17}},
        {"both radios unavailable", {{{12, {false, false}}, {13, {false, true}}}}, {10, 14, 11, 17}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Cycle(kDialog, c.states, true), c.forward);
        std::vector<int> backward(c.forward.rbegin(), c.forward.rend());
        EXPECT_EQ(Cycle(kDialog, c.states, false), backward);
    }
}

TEST(TabOrder, FromAnyControlOfAStopTheNextStopFollows) {
    const States none;
    // From the radio without a tab stop, and from a control that is no stop at all.
    EXPECT_EQ(platform::NextTabStop(kDialog, 13, true, none), 14);
    EXPECT_EQ(platform::NextTabStop(kDialog, 13, false, none), 10);
    EXPECT_EQ(platform::NextTabStop(kDialog, 16, true, none), 10);
    EXPECT_EQ(platform::NextTabStop(kDialog, 15, false, none), 17);
    // Round from the last to the first, and back.
    EXPECT_EQ(platform::NextTabStop(kDialog, 17, true, none), 10);
    EXPECT_EQ(platform::NextTabStop(kDialog, 10, false, none), 17);
    // Nothing available: nowhere.
    States off;
    for (int id : {10, 11, 12, 13, 14, 16, 17}) off.byId[id] = {false, false};
    EXPECT_EQ(platform::NextTabStop(kDialog, 10, true, off), 0);
}

TEST(TabOrder, ArrowsMoveRoundTheRadioGroupAndNowhereElse) {
    States states;
    EXPECT_EQ(platform::NextInRadioGroup(kDialog, 12, true, states), 13);
    EXPECT_EQ(platform::NextInRadioGroup(kDialog, 13, true, states), 12);
    EXPECT_EQ(platform::NextInRadioGroup(kDialog, 12, false, states), 13);
    EXPECT_EQ(platform::NextInRadioGroup(kDialog, 14, true, states), 0);
    states.byId[13] = {false, false};
    EXPECT_EQ(platform::NextInRadioGroup(kDialog, 12, true, states), 0);
}

// The main window in reading order; every control that can take the focus
// and is shown has its place in it.
TEST(TabOrder, TheMainWindowIsVisitedInReadingOrder) {
    const DialogTemplate* main = res::FindTemplate(IDD_MAIN);
    ASSERT_NE(main, nullptr);
    States states;
    states.byId[IDC_MANUAL] = {true, true};
    for (const auto& c : main->controls)  // as the window is at start: the template's hidden ones hidden
        if (c.style & platform::StyleHidden) states.byId[c.id] = {false, false};
    EXPECT_EQ(Cycle(*main, states, true),
              (std::vector<int>{IDC_NEW_ITEM, IDC_MANUAL, IDC_HOUR, IDC_MINUTE, IDC_START_IN_TRAY, IDC_SEARCH_MAX,
                                IDC_RANGE, IDC_RUN, IDC_STOP, IDC_MENU, IDC_DELETE_ALL, IDC_ITEM_LIST}));
    for (const auto& c : main->controls) {
        const bool focusable = c.kind == ControlKind::PushButton || c.kind == ControlKind::DefPushButton ||
                               c.kind == ControlKind::RadioButton || c.kind == ControlKind::AutoCheckBox ||
                               c.kind == ControlKind::Edit || c.kind == ControlKind::ListView;
        if (!focusable || (c.style & platform::StyleHidden)) continue;
        EXPECT_NE(std::find(main->tabOrder.begin(), main->tabOrder.end(), c.id), main->tabOrder.end())
            << "control " << c.id << " has no place in the tab order";
    }
}

}  // namespace
