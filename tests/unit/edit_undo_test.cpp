/*
 * Replays user actions against EditUndo and checks the text each undo gives back. The table test
 * feeds every reported text to Changed, closes the action with Seal, and treats a step without
 * changes as an undo. Separate tests cover Reset, an undo before Seal, and the selection returned
 * with the text. Reset has to come first, since it gives the text that later changes are measured
 * against.
 */
#include "platform/ui/edit_undo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::EditUndo;

// One user action: the field's text after each change the toolkit reports
// for it. An empty list is 元に戻す, which must give `undone`.
struct Step {
    // An empty list is what marks the step as an undo, so a user action has to list at least one
    // text.
    std::vector<std::u32string> changes;
    std::u32string undone = {};
    bool nothingToUndo = false;
};

struct Case {
    const char* name;
    std::u32string start;
    std::vector<Step> steps;
};

// Serves for pastes, cuts and deletions too: EditUndo is given only the resulting text and has to
// tell the kind of change from the difference.
Step Type(std::u32string text) { return {{std::move(text)}}; }
Step Undo(std::u32string expected) { return {{}, std::move(expected)}; }
Step NothingToUndo() { return {{}, {}, true}; }

class EditUndoTest : public ::testing::TestWithParam<Case> {};

TEST_P(EditUndoTest, GivesBackTheTextOfBeforeTheLastChange) {
    const Case& c = GetParam();
    EditUndo undo;
    undo.Reset(c.start);
    std::u32string shown = c.start;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
        const Step& step = c.steps[i];
        if (!step.changes.empty()) {
            for (const std::u32string& text : step.changes) undo.Changed(shown = text);
            // Sealing after the whole list makes the texts one action: "hello" to "h" to "hX" is
            // undone in one go, and "abc" to "ab" to "abc" leaves nothing to undo.
            undo.Seal();
            continue;
        }
        const auto undone = undo.Undo();
        if (step.nothingToUndo) {
            EXPECT_FALSE(undo.CanUndo()) << "step " << i;
            EXPECT_FALSE(undone.has_value()) << "step " << i;
            continue;
        }
        // Has to stop the test here, because the lines below read the optional's value.
        ASSERT_TRUE(undone.has_value()) << "step " << i;
        EXPECT_TRUE(undone->text == step.undone) << "step " << i;
        shown = undone->text;
    }
}

const std::u32string kEmpty;

// Seal alone does not end a change: single characters typed next to each other join across
// actions, so "a", "ab", "abc" go back to empty at once. In "xy" the "a" goes in at 1 and the "b"
// at 3, not at 2 where typing would go on, so only the "b" is undone. Three characters arriving at
// once, as in "ab123", take no later typing in.
INSTANTIATE_TEST_SUITE_P(
    Table, EditUndoTest,
    ::testing::Values(
        Case{"nothing_changed", U"abc", {NothingToUndo()}},
        Case{"typing_a_run_is_one_change", kEmpty, {Type(U"a"), Type(U"ab"), Type(U"abc"), Undo(kEmpty)}},
        Case{"undo_again_redoes", kEmpty, {Type(U"a"), Type(U"ab"), Undo(kEmpty), Undo(U"ab"), Undo(kEmpty)}},
        Case{"typing_elsewhere_starts_a_new_change", U"xy", {Type(U"xay"), Type(U"xayb"), Undo(U"xay")}},
        Case{"a_paste_stands_alone", U"ab", {Type(U"ab123"), Type(U"ab1234"), Undo(U"ab123"), Undo(U"ab1234")}},
        Case{"typing_after_a_paste", U"ab", {Type(U"a"), Type(U"aXYZ"), Undo(U"a")}},
        Case{"typing_over_a_selection_is_one_change_with_what_follows",
             U"hello",
             {Step{{U"h", U"hX"}}, Type(U"hXY"), Undo(U"hello")}},
        Case{"backspaces_are_one_change", U"abc", {Type(U"ab"), Type(U"a"), Undo(U"abc")}},
        Case{"deletes_are_one_change", U"abc", {Type(U"bc"), Type(U"c"), Undo(U"abc")}},
        Case{"backspace_after_typing_is_a_change_of_its_own",
             kEmpty,
             {Type(U"a"), Type(U"ab"), Type(U"a"), Undo(U"ab")}},
        Case{"a_cut_stands_alone", U"abcdef", {Type(U"af"), Type(U"a"), Undo(U"af")}},
        Case{"typing_after_an_undo_starts_anew", kEmpty, {Type(U"a"), Undo(kEmpty), Type(U"b"), Undo(kEmpty)}},
        Case{"japanese_text", U"順位", {Type(U"順位検"), Type(U"順位検索"), Undo(U"順位"), Undo(U"順位検索")}},
        Case{"a_change_and_its_reversal_in_one_action_is_none", U"abc", {Step{{U"ab", U"abc"}}, NothingToUndo()}}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(EditUndo, SettingTheTextLeavesNothingToUndo) {
    EditUndo undo;
    undo.Reset(U"x");
    undo.Changed(U"xy");
    undo.Seal();
    ASSERT_TRUE(undo.CanUndo());
    undo.Reset(U"new");
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.Undo().has_value());
}

TEST(EditUndo, AChangeNotYetSealedCanBeUndone) {
    EditUndo undo;
    undo.Reset(U"ab");
    undo.Changed(U"abc");
    EXPECT_TRUE(undo.CanUndo());
    const auto undone = undo.Undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_TRUE(undone->text == U"ab");
}

// The positions count characters in the text given back: "two" returns at 4 and ends before 7.
TEST(EditUndo, WhatComesBackIsSelected) {
    EditUndo undo;
    undo.Reset(U"one two");
    undo.Changed(U"one ");  // a cut of "two"
    undo.Seal();
    auto undone = undo.Undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->selectionStart, 4u);
    EXPECT_EQ(undone->selectionEnd, 7u);
    // Undoing again takes it away: nothing to select, the place stays.
    undone = undo.Undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_TRUE(undone->text == U"one ");
    EXPECT_EQ(undone->selectionStart, 4u);
    EXPECT_EQ(undone->selectionEnd, 4u);
}

}  // namespace
