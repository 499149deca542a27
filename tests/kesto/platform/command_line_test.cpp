/*
 * Checks the platform's pure helpers: joining arguments after the program name, matching commands,
 * mapping exit codes to shell statuses, describing errors, and the activation tracker that turns
 * focus, minimise and modal events into at most one change per transition.
 */
#include "kesto/gluck.h"
#include "kesto/platform/activation.h"
#include "kesto/platform/command_line.h"

#include <gtest/gtest.h>

using namespace kesto::platform;

TEST(CommandLine, JoinsArgumentsWithSingleSpaces) {
    const char* argv[] = {"tarbell", "-nofullscreen", "settings"};
    EXPECT_EQ(join_command_line(3, argv), "-nofullscreen settings");
    // With argc 1 only the program name is present, so the result is empty.
    EXPECT_EQ(join_command_line(1, argv), "");
}

TEST(CommandLine, WholeStringAndSubstringRules) {
    EXPECT_TRUE(is_settings_command("settings"));
    // The settings and starter commands must match the whole string and its case. wants_windowed
    // looks for a case-sensitive substring, so "-nofullscreenish" still counts.
    EXPECT_FALSE(is_settings_command("settings -nofullscreen"));
    EXPECT_FALSE(is_settings_command("Settings"));
    EXPECT_TRUE(wants_windowed("-nofullscreen"));
    EXPECT_TRUE(wants_windowed("x -nofullscreenish y"));
    EXPECT_FALSE(wants_windowed("-NoFullscreen"));
    EXPECT_TRUE(is_starter_command("Starter"));
    EXPECT_FALSE(is_starter_command("starter"));
    EXPECT_FALSE(is_starter_command("Starter "));
}

TEST(ExitCodes, ShellSeesTheLowEightBits) {
    // The shell keeps only the low eight bits: 2000000000 is 7812500*256, giving 0, while +1 and
    // +2 give 1 and 2.
    EXPECT_EQ(process_exit_status(kExitNormal), 0);
    EXPECT_EQ(process_exit_status(kExitBadResource), 1);
    EXPECT_EQ(process_exit_status(kExitError), 2);
    EXPECT_EQ(process_exit_status(kExitCrash), 255);
    EXPECT_EQ(process_exit_status(kExitAlreadyRunning), 0);
    EXPECT_EQ(exit_code_line(kExitNormal), "exit code 2000000000\n");
}

TEST(ExitCodes, ErrorReportsNameThePlaceAndResource) {
    const auto bad = describe_error(kesto::GluckBadResource("A::b", "Failed to load", "data/x.scene"));
    EXPECT_EQ(bad.text, "In: A::b\nDescription: Failed to load\nResource: data/x.scene\n");
    EXPECT_EQ(bad.caption, "catch( const GluckBadResource & gluck )");
    EXPECT_EQ(bad.exit_code, 2000000001);
    const auto other = describe_error(kesto::Gluck("A::c", "Broken"));
    EXPECT_EQ(other.text, "In: A::c\nDescription: Broken\n");
    EXPECT_EQ(other.caption, "catch( const Gluck & gluck )");
    EXPECT_EQ(other.exit_code, 2000000002);
}

TEST(ActivationTracker, AnswersOneChangePerTransition) {
    using Change = ActivationTracker::Change;
    ActivationTracker t;
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.focus(true), Change::none);
    // Only real transitions report a change. A focus loss while already minimised, or a second
    // minimise, gives none.
    EXPECT_EQ(t.user_minimize(), Change::deactivated);
    EXPECT_EQ(t.focus(false), Change::none); // the focus loss after a minimise
    EXPECT_EQ(t.user_minimize(), Change::none);
    EXPECT_EQ(t.focus(true), Change::activated);
    EXPECT_EQ(t.begin_modal(), Change::deactivated);
    EXPECT_EQ(t.focus(false), Change::none);
    EXPECT_EQ(t.end_modal(), Change::activated);
}
