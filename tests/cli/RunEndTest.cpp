// How the command line tells the end of a run that drove the controller.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/Messages.h"
#include "cli/RunEnd.h"
#include "resources/StringTable.h"
#include "store/Store.h"

namespace {

using namespace varnex::cli;

constexpr int kCannotStop = 18002;
constexpr int kCommunication = 13000;

// Every failed or unconfirmed safety command makes the end a failure and is
// named; a failed AT cancel or write-enable restore (13000) used to leave the
// exit status at 0, and "AT cancelled" was claimed whatever happened.
TEST(SafeStop, EachReportedFailureIsNamedAndFailsTheRun) {
    const struct {
        const char* name;
        std::vector<int> messages;
        bool stopSent;
        bool failed;
        const char* line;
    } cases[] = {
        {"all acknowledged", {}, true, false, "controller left safe: STOP acknowledged, AT off, write enable as found"},
        {"left running as asked", {}, false, false,
         "controller left safe: AT off, write enable as found; left running as asked"},
        {"STOP failed", {kCannotStop}, true, true,
         "controller NOT confirmed safe: STOP failed; the AT cancel, the write-enable restore not confirmed; "
         "check the controller"},
        {"AT cancel or write enable failed", {kCommunication}, true, true,
         "controller NOT confirmed safe: the AT cancel, the write-enable restore not confirmed; STOP acknowledged; "
         "check the controller"},
        {"both messages", {kCannotStop, kCommunication}, true, true, "STOP failed"},
        {"failure without STOP", {kCommunication}, false, true, "the AT cancel, the write-enable restore not confirmed"},
        {"other messages only", {27000}, true, false, "controller left safe:"},
    };
    for (const auto& c : cases) {
        const SafeStopState state = SafeStopFromMessages(c.messages, c.stopSent);
        EXPECT_EQ(SafeStopFailed(state), c.failed) << c.name;
        const std::string line = SafeStopLine(state);
        EXPECT_NE(line.find(c.line), std::string::npos) << c.name << ": " << line;
        if (c.failed) {
            EXPECT_EQ(line.find("left safe"), std::string::npos) << c.name << ": " << line;
        }
    }
}

// The stop's own account decides, command by command: a failed write-enable
// restore after an acknowledged STOP and AT cancel used to be reported as
// "AT cancel, write enable not confirmed" because only message ids were read.
TEST(SafeStop, ReportNamesExactlyTheCommandThatFailed) {
    const struct {
        const char* name;
        SafetyResult stop, atCancel, writeEnable;
        bool failed;
        const char* line;
    } cases[] = {
        {"all acknowledged", SafetyResult::kAcknowledged, SafetyResult::kAcknowledged, SafetyResult::kNotNeeded, false,
         "controller left safe: STOP acknowledged, AT off, write enable as found"},
        {"AT was not running", SafetyResult::kAcknowledged, SafetyResult::kNotRunning, SafetyResult::kAcknowledged,
         false, "controller left safe: STOP acknowledged, AT off, write enable as found"},
        {"left running", SafetyResult::kNotNeeded, SafetyResult::kNotRunning, SafetyResult::kAcknowledged, false,
         "left running as asked"},
        {"write enable failed", SafetyResult::kAcknowledged, SafetyResult::kAcknowledged, SafetyResult::kFailed, true,
         "controller NOT confirmed safe: the write-enable restore failed; STOP acknowledged, AT off; check"},
        {"STOP failed", SafetyResult::kFailed, SafetyResult::kAcknowledged, SafetyResult::kAcknowledged, true,
         "controller NOT confirmed safe: STOP failed; AT off, write enable as found; check"},
    };
    for (const auto& c : cases) {
        SafeStopReport report;
        report.made = true;
        report.stop = c.stop;
        report.atCancel = c.atCancel;
        report.writeEnable = c.writeEnable;
        // Messages that would say otherwise are not consulted once a report exists.
        const SafeStopState state = SafeStopFromReport(report, {kCannotStop}, true);
        EXPECT_EQ(SafeStopFailed(state), c.failed) << c.name;
        const std::string line = SafeStopLine(state);
        EXPECT_NE(line.find(c.line), std::string::npos) << c.name << ": " << line;
    }
    // No stop made: the messages are all there is.
    EXPECT_TRUE(SafeStopFailed(SafeStopFromReport(SafeStopReport{}, {kCannotStop}, true)));
}

// The cannot-STOP warning carries an English line whatever the table's
// language, then the table text; `tune` used to print the Japanese text alone.
TEST(SafetyWarning, EnglishLineThenTheTableText) {
    varnex::UseBuiltinLanguage();
    const std::string japanese = SafetyWarning(kCannotStop);
    EXPECT_EQ(japanese.rfind("THE CONTROLLER COULD NOT BE SWITCHED TO STOP: switch the heater power off\n    ", 0), 0u)
        << japanese;
    EXPECT_NE(japanese.find("温度調節器をSTOPにできません。\n    "), std::string::npos) << japanese;
    EXPECT_NE(SafetyWarning(kCommunication).find("communication failed while leaving the controller safe"),
              std::string::npos);
    EXPECT_EQ(SafetyWarning(3005), "");

    // With English configured beside the program, the table text is English too.
    GetSettingData()->SetLanguage("English");
    ASSERT_TRUE(UseConfiguredLanguage());
    const std::string english = SafetyWarning(kCannotStop);
    EXPECT_NE(english.find("The temperature controller cannot be switched to STOP."), std::string::npos) << english;
    GetSettingData()->SetLanguage("Esperanto");
    std::string error;
    EXPECT_FALSE(UseConfiguredLanguage(&error));
    EXPECT_NE(error.find("Esperanto"), std::string::npos);
    varnex::UseBuiltinLanguage();
    DeleteSettingData();
}

// A pipe whose reader has closed is seen as left; an open pipe and a regular
// file are not (the tool must not stop a run while its output is read).
TEST(ReaderLeft, OnlyAClosedPipeCounts) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    EXPECT_FALSE(ReaderLeft(fds[1]));
    ::close(fds[0]);
    EXPECT_TRUE(ReaderLeft(fds[1]));
    ::close(fds[1]);

    const std::string path = testing::TempDir() + "/reader_left.txt";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    EXPECT_FALSE(ReaderLeft(file));
    ::close(file);
    ::unlink(path.c_str());
}

}  // namespace
