#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/LogImport.h"
#include "files/SeriesFiles.h"
#include "tests/files/FilesFixture.h"

namespace {

struct Rec {
    std::string time;
    double sp, pv, mv;
};

bool operator==(const Rec& a, const Rec& b) {
    return a.time == b.time && a.sp == b.sp && a.pv == b.pv && a.mv == b.mv;
}

void PrintTo(const Rec& r, std::ostream* os) {
    *os << "{" << r.time << " sp=" << r.sp << " pv=" << r.pv << " mv=" << r.mv << "}";
}

std::vector<Rec> Records(const CLogSeries& log) {
    std::vector<Rec> out;
    for (long i = 0; i < log.GetCount(); ++i) {
        LogRecord r;
        EXPECT_TRUE(log.GetRecord(i, r));
        out.push_back({std::string(r.TimeText()), r.SP, r.PV, r.MV});
    }
    return out;
}

class LogImport : public FilesTest {
protected:
    bool Import(const std::string& path, LogImportResult* info = nullptr) {
        CFileCSV file;
        return ReadLogFile(file, path, info);
    }
    bool ImportText(const std::string& text, LogImportResult* info = nullptr) {
        WriteBytes(PathOf("log.csv"), text);
        return Import(PathOf("log.csv"), info);
    }
    std::vector<Rec> Log() { return Records(P().LogData()); }
};

struct FixtureCase {
    const char* file;
    int layout;
    TextEncoding encoding;
    std::vector<Rec> records;
};

class LoggerFixture : public LogImport, public ::testing::WithParamInterface<FixtureCase> {};

// Guards against a layout not being recognised (encoding, preamble lines,
// units line, loose header names), wrong columns, wrong time texts, or a
// wrong set-point reconstruction.
TEST_P(LoggerFixture, ImportsWithItsLayout) {
    const FixtureCase& c = GetParam();
    LogImportResult info;
    ASSERT_TRUE(Import(FilesData(c.file), &info));
    EXPECT_EQ(info.layout, c.layout);
    EXPECT_EQ(info.encoding, c.encoding);
    EXPECT_EQ(info.count, static_cast<long>(c.records.size()));
    EXPECT_EQ(Log(), c.records);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, LoggerFixture,
    ::testing::Values(
        FixtureCase{"log_layout1_own.csv", 1, TextEncoding::Ascii,
                    {{"09:00:00.00", 100, 25, 0}, {"09:00:01.00", 100, 25, 0}, {"09:00:02.00", 150, 26, 100},
                     {"09:00:03.00", 150, 30, 100}}},
        // Midnight: hours go on past 23; "00:00:01" has no fraction and keeps "00" from the line before.
        FixtureCase{"log_layout2_cp932.csv", 2, TextEncoding::Cp932,
                    {{"23:59:58.50", 20.6, 20.5, 0}, {"23:59:59.25", 20.6, 20.5, 0}, {"24:00:00.00", 80, 20.6, 60},
                     {"24:00:01.00", 80, 21.0, 60}}},
        FixtureCase{"log_layout3.csv", 3, TextEncoding::Ascii,
                    {{"10:00:00.00", 21, 20, 0}, {"10:00:01.00", 21, 20, 0}, {"10:00:02.00", 21, 20, 0},
                     {"10:00:03.00", 21, 20, 0}, {"10:00:04.00", 100, 21, 30}, {"10:00:05.00", 100, 24, 30}}},
        // Time from the second column; the fraction of a line without one is the previous line's.
        FixtureCase{"log_layout4.csv", 4, TextEncoding::Ascii,
                    {{"08:00:00.5", 50, 30, 0}, {"08:00:01.5", 50, 30, 0}, {"08:00:02.7", 80, 30.5, 40}}},
        FixtureCase{"log_layout12_utf8bom.csv", 12, TextEncoding::Utf8Bom,
                    {{"12:00:00.50", 21, 20, 0}, {"12:00:01.50", 21, 20, 0}, {"12:00:02.50", 21, 20, 0},
                     {"12:00:03.50", 25, 21, 50}, {"12:00:04.50", 25, 25, 50}}},
        // MV -3.2 is stored as 0, which also moves the step to the fourth line.
        FixtureCase{"log_layout13_utf8.csv", 13, TextEncoding::Utf8,
                    {{"10:00:00.00", 25, 20, 0}, {"10:00:01.00", 25, 20, 0}, {"10:00:02.00", 25, 22, 0},
                     {"10:00:03.00", 25, 25, 40}}},
        FixtureCase{"log_layout14.csv", 14, TextEncoding::Ascii,
                    {{"00:00:00.00", 20, 20, 0}, {"00:00:10.00", 20, 20, 0}, {"00:00:20.00", 35, 20, 70},
                     {"00:00:30.00", 35, 35, 70}}}),
    [](const auto& p) { return "Layout" + std::to_string(p.param.layout); });

// Guards against the two time parsers being swapped: layout 2 pads the
// fraction to two digits, layout 1 keeps it as written.
TEST_F(LogImport, FractionTextByLayout) {
    ASSERT_TRUE(ImportText("日付,時刻,PV,MV,SP\n,12:00:00.5,1,2,3\n,12:00:01.123,1,2,3\n"));
    EXPECT_EQ(Log()[0].time, "12:00:00.50");
    EXPECT_EQ(Log()[1].time, "12:00:01.12");
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,12:00:00.5,1,2,3\n"));
    EXPECT_EQ(Log()[0].time, "12:00:00.5");
}

// Guards against the midnight roll-over being lost on a second import of the
// written log (hours 24+ must read back the same).
TEST_F(LogImport, MidnightLogReimportsWithTheSameTimes) {
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,23:59:58,1,2,3\n,23:59:59,1,2,3\n,00:00:00,1,2,3\n,00:00:01,1,2,3\n"));
    const std::vector<Rec> first = Log();
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[0].time, "23:59:58.00");
    EXPECT_EQ(first[3].time, "24:00:01.00");
    ASSERT_TRUE(CLog_Data().SaveData(Dir(), "PJ1"));
    DeleteProjectData();
    ASSERT_TRUE(CLog_Data().LoadData(Dir(), "PJ1"));
    EXPECT_EQ(Log(), first);
}

// Guards against importing beyond 60000 s after the first line.
TEST_F(LogImport, StopsAtTheFirstLineMoreThan60000SecondsAfterTheFirst) {
    LogImportResult info;
    ASSERT_TRUE(ImportText("Time,PV,OUT\n01:00:00,1,0\n17:40:00,2,0\n17:40:01,3,0\n01:00:00,4,0\n", &info));
    EXPECT_EQ(info.count, 2);
    EXPECT_TRUE(info.timeLimitReached);
    EXPECT_EQ(Log().back().time, "17:40:00.00");   // exactly 60000 s: still kept
}

// Guards against the span being measured from 99999 s instead of the first
// line when the first clock is past 27:46:39.
TEST_F(LogImport, SpanIsMeasuredFromTheFirstLineEvenLateInTheSecondDay) {
    LogImportResult info;
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,30:00:00,1,2,3\n,45:00:00,1,2,3\n", &info));
    EXPECT_EQ(info.count, 2);
    EXPECT_FALSE(info.timeLimitReached);
}

// Guards against the series overflowing, and against the lines beyond the
// 60000th record being dropped without a word: they are read, not kept, and
// named in the description.
TEST_F(LogImport, KeepsAtMost60000Records) {
    std::string text = "Date,Time,SP,PV,MV\n";
    char time[32];
    for (int i = 0; i < 60003; ++i) {   // one line every half second
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.%s", 10 + i / 7200, i / 120 % 60, i / 2 % 60,
                      i % 2 ? "50" : "00");
        text += std::string(",") + time + ",1," + std::to_string(i) + ",0\n";
    }
    LogImportResult info;
    ASSERT_TRUE(ImportText(text, &info));
    EXPECT_EQ(info.count, 60000);
    EXPECT_EQ(info.recordsDropped, 3);
    EXPECT_EQ(P().LogData().GetCount(), 60000);
    EXPECT_EQ(Log().back().pv, 59999);
    EXPECT_EQ(DescribeLogImport(info), (std::vector<std::string>{"layout 1, 60000 records, ASCII",
                                                                 "3 lines beyond the 60000-record table not kept"}));
}

struct FractionCase {
    const char* name;
    std::string text;
    const char* time;
};

class LongFraction : public LogImport, public ::testing::WithParamInterface<FractionCase> {};

// Guards against a logger that writes seven or more fraction digits having
// its whole log refused: the time keeps as much of the fraction as the record
// holds, else the two digits the model preparation reads.
TEST_P(LongFraction, IsAcceptedWithTheDigitsThatAreRead) {
    ASSERT_TRUE(ImportText(GetParam().text));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].time, GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LongFraction,
    ::testing::Values(FractionCase{"OwnSixDigits", "Date,Time,SP,PV,MV\n,12:00:00.123456,1,2,3\n", "12:00:00.123456"},
                      FractionCase{"OwnSevenDigits", "Date,Time,SP,PV,MV\n,12:00:00.1234567,1,2,3\n", "12:00:00.12"},
                      FractionCase{"OwnTwentyDigits", "Date,Time,SP,PV,MV\n,12:00:00.98765432109876543210,1,2,3\n",
                                   "12:00:00.98"},
                      FractionCase{"ClockWithFractionSevenDigits", "日付,時刻,PV,MV,SP\n,12:00:00.1234567,1,2,3\n",
                                   "12:00:00.12"},
                      FractionCase{"ClockWithFractionMinutes", "日付,時刻,PV,MV,SP\n,1:05.987654321,1,2,3\n",
                                   "00:01:05.98"}),
    [](const auto& p) { return std::string(p.param.name); });

struct SkipCase {
    const char* name;
    std::string badLine;   // the third data line (line 4 of the file)
    const char* reason;
};

class SkippedLine : public LogImport, public ::testing::WithParamInterface<SkipCase> {};

// Guards against a value that is not a number as written being stored as
// something else (NaN or 0x1p3 as 0, 1e308 as a huge number, infinity
// printed as "inf", a row of NUL bytes as zeros), and against a time that
// repeats or runs backwards being taken as the next sample.
TEST_P(SkippedLine, IsSkippedCountedAndNamed) {
    LogImportResult info;
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,10:00:00,100,20,0\n,10:00:01,100,21,5\n" + GetParam().badLine +
                               "\n,10:00:03,100,23,5\n",
                           &info));
    EXPECT_EQ(Log(), (std::vector<Rec>{{"10:00:00.00", 100, 20, 0}, {"10:00:01.00", 100, 21, 5},
                                       {"10:00:03.00", 100, 23, 5}}));
    EXPECT_EQ(info.count, 3);
    EXPECT_EQ(info.skippedLines, 1);
    ASSERT_EQ(info.skipped.size(), 1u);
    EXPECT_EQ(info.skipped[0].line, 4);
    EXPECT_EQ(info.skipped[0].reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, SkippedLine,
    ::testing::Values(SkipCase{"NaN", ",10:00:02,100,nan,5", "PV is not a number"},
                      SkipCase{"Infinity", ",10:00:02,100,22,inf", "MV is not a number"},
                      SkipCase{"NegativeInfinity", ",10:00:02,-Infinity,22,5", "SP is not a number"},
                      SkipCase{"HexFloat", ",10:00:02,100,0x1p3,5", "PV is not a number"},
                      SkipCase{"TextAfterTheNumber", ",10:00:02,100,22abc,5", "PV is not a number"},
                      SkipCase{"NulBytes", std::string(",10:00:02,\0\0,\0,\0", 16), "PV is not a number"},
                      SkipCase{"Overflow", ",10:00:02,100,1e400,5", "PV is beyond any temperature or MV"},
                      SkipCase{"BeyondAnyTemperature", ",10:00:02,100,1e308,5", "PV is beyond any temperature or MV"},
                      SkipCase{"JustBeyondTheBound", ",10:00:02,100,22,-1000000.5", "MV is beyond any temperature or MV"},
                      SkipCase{"RepeatedTime", ",10:00:01,100,22,5", "time repeats"},
                      SkipCase{"RepeatedTimeWithFraction", ",10:00:01.00,100,22,5", "time repeats"},
                      SkipCase{"BackwardsTime", ",10:00:00.50,100,22,5", "time runs backwards"}),
    [](const auto& p) { return std::string(p.param.name); });

// Guards against numbers that are plain decimals being skipped.
TEST_F(LogImport, PlainDecimalFormsAreNumbers) {
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,10:00:00,+1.5e2,.5,5.\n,10:00:01,-0,1E+2,1000000\n"));
    EXPECT_EQ(Log(), (std::vector<Rec>{{"10:00:00.00", 150, 0.5, 5}, {"10:00:01.00", 0, 100, 1000000}}));
}

// Guards against a file full of bad lines naming every one (or none): the
// count is complete, the first five are named, and the description says so.
TEST_F(LogImport, DescriptionNamesTheFirstSkippedLines) {
    std::string text = "Time,PV,OUT\n10:00:00,20,0\n";
    for (int i = 1; i <= 7; ++i) text += "10:00:0" + std::to_string(i) + ",nan,0\n";
    text += "10:00:08,25,40\n";
    LogImportResult info;
    ASSERT_TRUE(ImportText(text, &info));
    EXPECT_EQ(info.count, 2);
    EXPECT_EQ(info.skippedLines, 7);
    EXPECT_EQ(DescribeLogImport(info),
              (std::vector<std::string>{"layout 13, 2 records, ASCII",
                                        "7 lines skipped: line 3 PV is not a number; line 4 PV is not a number; "
                                        "line 5 PV is not a number; line 6 PV is not a number; "
                                        "line 7 PV is not a number; ..."}));
}

// Guards against the time limit cutting the log without saying where and how much.
TEST_F(LogImport, DescriptionNamesTheTimeLimit) {
    LogImportResult info;
    ASSERT_TRUE(ImportText("Time,PV,OUT\n01:00:00,1,0\n17:40:01,2,0\n17:40:02,3,0\n", &info));
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(DescribeLogImport(info),
              (std::vector<std::string>{"layout 13, 1 records, ASCII",
                                        "stopped at line 3, more than 60000 s after the first data line: 2 lines "
                                        "not read"}));
}

// Guards against a FIFO or another special file blocking the import.
TEST_F(LogImport, SpecialFileIsRefused) {
    LogImportResult info;
    EXPECT_FALSE(Import("/dev/null", &info));
    EXPECT_EQ(info.error, "not a regular file");
}

struct BadLogCase {
    const char* name;
    std::string text;
};

class BadLog : public LogImport, public ::testing::WithParamInterface<BadLogCase> {};

// Guards against a bad file half-overwriting the log that was loaded before
// (its records would be mixed with the old count).
TEST_P(BadLog, FailsAndLeavesThePreviousLogIntact) {
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,09:00:00,1,2,3\n,09:00:01,4,5,6\n,09:00:02,7,8,9\n"));
    const std::vector<Rec> before = Log();
    EXPECT_FALSE(ImportText(GetParam().text));
    EXPECT_EQ(Log(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadLog,
    ::testing::Values(BadLogCase{"NoHeader", "a,b,c\n1,2,3\n"},
                      BadLogCase{"HeaderAfterData", "12:00:00,1\nTime,PV,OUT\n12:00:00,1,2\n"},
                      BadLogCase{"BadTime", "Time,PV,OUT\n12:00:00,1,2\n25:61:00,1,2\n"},
                      BadLogCase{"TimeTooLong", "Time,PV,OUT\n12:00:00,1,2\n123:00:00,1,2\n"},
                      BadLogCase{"EmptyPv", "Time,PV,OUT\n12:00:00,1,2\n12:00:01,,2\n"},
                      BadLogCase{"ShortRow", "Time,PV,OUT\n12:00:00,1,2\n12:00:01,1\n"},
                      BadLogCase{"BlankLine", "Time,PV,OUT\n12:00:00,1,2\n\n12:00:02,1,2\n"},
                      BadLogCase{"Binary", std::string("\x00\xFF\xFE,\x80\x81\n\x01,\x02\n", 12)},
                      BadLogCase{"Empty", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// Guards against an import failure that does not tell the user where the file is wrong.
TEST_F(LogImport, FailureNamesTheReasonAndLine) {
    LogImportResult info;
    EXPECT_FALSE(ImportText("title\nTime,PV,OUT\n12:00:00,1,2\n12:00:01,1,2\n12:99:00,1,2\n", &info));
    EXPECT_EQ(info.layout, 13);
    EXPECT_EQ(info.failedLine, 5);
    EXPECT_EQ(info.error, "invalid time");
    EXPECT_FALSE(ImportText("Time,PV,OUT\n12:00:00,1,\n", &info));
    EXPECT_EQ(info.failedLine, 2);
    EXPECT_EQ(info.error, "missing or empty cell");
    EXPECT_FALSE(ImportText("x,y\n1,2\n", &info));
    EXPECT_EQ(info.failedLine, 0);
    EXPECT_EQ(info.error, "no header line of a known log layout");
}

// Guards against a missing file touching the log or reporting success.
TEST_F(LogImport, MissingFileFails) {
    LogImportResult info;
    EXPECT_FALSE(Import(PathOf("absent.csv"), &info));
    EXPECT_EQ(info.layout, 0);
}

// Guards against the set point being rebuilt when the SP column varies, or
// when no step from MV 0 exists.
TEST_F(LogImport, SetPointKeptWhenItVariesOrNoStep) {
    ASSERT_TRUE(ImportText("Time,PV,SV,OUT\n10:00:00,20,100,0\n10:00:01,21,110,30\n"));
    EXPECT_EQ(Log()[0].sp, 100);
    ASSERT_TRUE(ImportText("Time,PV,OUT\n10:00:00,20,10\n10:00:01,21,30\n"));
    EXPECT_EQ(Log()[0].sp, 0);
    EXPECT_EQ(Log()[1].sp, 0);
    // Layout 1 is never rebuilt, even with a constant SP and a step.
    ASSERT_TRUE(ImportText("Date,Time,SP,PV,MV\n,10:00:00,5,20,0\n,10:00:01,5,21,30\n"));
    EXPECT_EQ(Log()[0].sp, 5);
}

// Guards against a header with no data lines failing: it imports nothing.
TEST_F(LogImport, HeaderWithoutDataGivesZeroRecords) {
    LogImportResult info;
    ASSERT_TRUE(ImportText("No.,Clock,PV,SV,MV\nunits,,,,\n", &info));
    EXPECT_EQ(info.layout, 4);
    EXPECT_EQ(info.count, 0);
}

}  // namespace
