#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "files/FileCSV.h"
#include "tests/files/FilesFixture.h"

namespace {

using Fields = std::vector<std::string>;

std::vector<Fields> LoadRows(const std::string& bytes) {
    CFileCSV csv;
    EXPECT_TRUE(csv.LoadBytes(bytes));
    std::vector<Fields> rows;
    for (int r = 0; r < csv.GetRowCount(); ++r) rows.push_back(csv.GetRecord(r).Fields());
    return rows;
}

// Guards against losing the empty last field, keeping blanks, or splitting a
// comma-free line into a field (such rows must have no cells).
TEST(CsvLoad, SplitsTrimsAndKeepsCommaFreeLinesEmpty) {
    EXPECT_EQ(LoadRows("a,b,\n"), (std::vector<Fields>{{"a", "b", ""}}));
    EXPECT_EQ(LoadRows("a\n"), (std::vector<Fields>{{}}));
    EXPECT_EQ(LoadRows(" 12 , x \n"), (std::vector<Fields>{{"12", "x"}}));
    EXPECT_EQ(LoadRows("\t1\t,\t2\r\n"), (std::vector<Fields>{{"1", "2"}}));
}

// Guards against mishandling CR LF, bare LF, a blank line or a last line
// without a line end.
TEST(CsvLoad, AcceptsBothLineEndsAndAnUnterminatedLastLine) {
    EXPECT_EQ(LoadRows("a,1\r\nb,2\nc,3"), (std::vector<Fields>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
    EXPECT_EQ(LoadRows("a,1\r\n\r\nb,2\r\n"), (std::vector<Fields>{{"a", "1"}, {}, {"b", "2"}}));
    EXPECT_TRUE(LoadRows("").empty());
}

struct LineCase {
    const char* name;
    std::string bytes;
    std::vector<Fields> rows;
};

class CsvLines : public ::testing::TestWithParam<LineCase> {};

// Guards against a record being swallowed into the line before it when a
// file mixes line ends (a lone CR left the next record inside a field),
// against quoted fields being split at their commas, and against a line
// whose quotes are not well-formed reaching the plain split altered.
TEST_P(CsvLines, SplitAsWritten) { EXPECT_EQ(LoadRows(GetParam().bytes), GetParam().rows); }

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvLines,
    ::testing::Values(
        LineCase{"LoneCrEndsALine", "a,1\rb,2\r\nc,3\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        LineCase{"CrOnlyFile", "a,1\rb,2\r", {{"a", "1"}, {"b", "2"}}},
        LineCase{"CrCrLfIsOneLineEnd", "a,1\r\r\nb,2\r\r\n", {{"a", "1"}, {"b", "2"}}},
        LineCase{"QuotedComma", "\"/data/a,b.csv\",1\n", {{"/data/a,b.csv", "1"}}},
        LineCase{"QuotedKeepsBlanksAndDoubledQuote", "x, \" say \"\"hi\"\" \" ,y\n", {{"x", " say \"hi\" ", "y"}}},
        LineCase{"QuotedEmptyAndLast", "\"\",\"a,b\"\n", {{"", "a,b"}}},
        LineCase{"QuoteInsideAFieldIsText", "12\",x\"y\n", {{"12\"", "x\"y"}}},
        LineCase{"UnclosedQuoteSplitsAtEveryComma", "\"a,b,c\n", {{"\"a", "b", "c"}}},
        LineCase{"TextAfterClosingQuoteSplitsAtEveryComma", "\"a,b\"c,d\n", {{"\"a", "b\"c", "d"}}},
        LineCase{"BadQuoteLineKeepsItsTextForThePlainSplit", "\"a\"\"b\",\"c\"x,d\n", {{"\"a\"\"b\"", "\"c\"x", "d"}}},
        LineCase{"QuotedThenTrailingComma", "\"a\" ,\r\n", {{"a", ""}}},
        LineCase{"QuotedWithoutCommaIsAFieldlessLine", "\"a,b\n\"x\"\n", {{"\"a", "b"}, {}}},
        LineCase{"LfLinesThenLoneCr", "a,1\nb,2\nc,3\rd,4\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}},
        LineCase{"OnlyLineEnds", "\n\r\n\r", {{}, {}, {}}},
        LineCase{"Empty", "", {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Guards against a CP932 file being split or compared in raw bytes.
TEST(CsvLoad, DecodesCp932BeforeSplitting) {
    CFileCSV csv;
    // 表 is 95 5C in CP932: its second byte is a backslash.
    ASSERT_TRUE(csv.LoadBytes("\x95\x5C,\x93\xFA\x95\x74\r\n1,2\r\n"));
    EXPECT_EQ(csv.GetEncoding(), TextEncoding::Cp932);
    EXPECT_EQ(csv.GetRecord(0).Fields(), (Fields{"表", "日付"}));
}

// Guards against a huge line or garbage exhausting memory instead of failing.
TEST(CsvLoad, RefusesAnOverlongLine) {
    CFileCSV csv;
    std::string bytes = "a,b\n" + std::string(CFileCSV::kMaxLineBytes + 1, 'x') + "\n";
    EXPECT_FALSE(csv.LoadBytes(bytes));
    EXPECT_EQ(csv.GetRowCount(), 0);
}

class CsvFileTest : public FilesTest {};

// Guards against reporting success for a file that is not there.
TEST_F(CsvFileTest, LoadOfAMissingFileFails) {
    CFileCSV csv;
    EXPECT_FALSE(csv.Load(PathOf("absent.csv")));
    EXPECT_NE(csv.GetLoadError().find("cannot open"), std::string::npos) << csv.GetLoadError();
}

// Guards against a FIFO blocking the reader for ever (the open waited for a
// writer that never came) and against a folder or device being read as a file.
TEST_F(CsvFileTest, LoadRefusesWhatIsNotARegularFile) {
    const std::string fifo = PathOf("pipe.csv");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string error;
    auto load = std::async(std::launch::async, [&] {
        CFileCSV csv;
        const bool ok = csv.Load(fifo);
        error = csv.GetLoadError();
        return ok;
    });
    if (load.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Release the blocked reader so that the test ends, then fail.
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
        load.wait();
        FAIL() << "Load blocked on a FIFO";
    }
    EXPECT_FALSE(load.get());
    EXPECT_EQ(error, "not a regular file");
    for (const char* other : {"/dev/zero", "/"}) {
        CFileCSV csv;
        EXPECT_FALSE(csv.Load(other)) << other;
        EXPECT_EQ(csv.GetLoadError(), "not a regular file") << other;
    }
}

struct HeaderCase {
    const char* name;
    std::string text;
    Fields wanted;
    int row;   // expected header row, -1 none
};

class ExactHeader : public ::testing::TestWithParam<HeaderCase> {};

// Guards against finding a header after the data, as the last line, or
// only when the names come in table order.
TEST_P(ExactHeader, FindsTheRowBeforeTheFirstDataRow) {
    const HeaderCase& c = GetParam();
    CFileCSV csv;
    ASSERT_TRUE(csv.LoadBytes(c.text));
    EXPECT_EQ(csv.FindHeaderRow(c.wanted), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExactHeader,
    ::testing::Values(HeaderCase{"AfterTwoTextLines", "Logger,X\nModel,Y\nH,I\n1,2\n", {"H", "I"}, 2},
                      HeaderCase{"AfterDataRow", "12:00:01,5\nH,I\n1,2\n", {"H", "I"}, -1},
                      HeaderCase{"AfterDateRow", "2024/01/02,x\nH,I\n1,2\n", {"H", "I"}, -1},
                      HeaderCase{"LastLine", "x,y\nH,I\n", {"H", "I"}, -1},
                      HeaderCase{"CaseMatters", "h,i\n1,2\n", {"H", "I"}, -1},
                      HeaderCase{"MissingName", "H,X\n1,2\n", {"H", "I"}, -1},
                      HeaderCase{"CommaFreeLineSkipped", "title\nH,I\n1,2\n", {"H", "I"}, 1},
                      HeaderCase{"SubstringIsNotEnough", "HH,I\n1,2\n", {"H", "I"}, -1}),
    [](const auto& p) { return std::string(p.param.name); });

// Guards against column indexes taken from the table instead of the file.
TEST(CsvHeader, MapsEachNameToItsOwnColumnInAnyOrder) {
    CFileCSV csv;
    ASSERT_TRUE(csv.LoadBytes("x,K,J,extra,H,I,H\n1,2,3,4,5,6,7\n"));
    ASSERT_EQ(csv.FindHeaderRow({"H", "I", "J", "K"}), 0);
    EXPECT_EQ(csv.ColumnOf("H"), 4);   // a repeated name keeps its first column
    EXPECT_EQ(csv.ColumnOf("I"), 5);
    EXPECT_EQ(csv.ColumnOf("J"), 2);
    EXPECT_EQ(csv.ColumnOf("K"), 1);
    EXPECT_EQ(csv.ColumnOf("unknown"), 0);
}

// Guards against a header-only series file being unreadable.
TEST(CsvHeader, LastLineHeaderOnlyWhenAllowed) {
    CFileCSV csv;
    ASSERT_TRUE(csv.LoadBytes("H,I\r\n"));
    EXPECT_EQ(csv.FindHeaderRow({"H", "I"}), -1);
    EXPECT_EQ(csv.FindHeaderRow({"H", "I"}, true), 0);
}

// Guards against an empty first cell passing silently in the exact search.
TEST(CsvHeader, EmptyFirstCellAbortsTheExactSearch) {
    CFileCSV csv;
    ASSERT_TRUE(csv.LoadBytes(",H,I\n1,2,3\n"));
    EXPECT_THROW(csv.FindHeaderRow({"H", "I"}), CsvAccessError);
}

// Guards against the loose search matching case-sensitively, wholly, or
// giving a cell to a later name once its first name is taken.
TEST(CsvHeader, LooseSearchMatchesSubstringsInLowerCase) {
    CFileCSV csv;
    ASSERT_TRUE(csv.LoadBytes(",CH1 PV [degC],PV2,CH1 SV,Output MV %\n1,2,3,4,5\n"));
    ASSERT_EQ(csv.FindHeaderRowLoose({"pv", "sv", "mv"}), 0);
    EXPECT_EQ(csv.ColumnOf("pv"), 1);
    EXPECT_EQ(csv.ColumnOf("sv"), 3);
    EXPECT_EQ(csv.ColumnOf("mv"), 4);
    // "PV SV" is taken for "pv" (first name it holds), so "sv" is not found.
    CFileCSV other;
    ASSERT_TRUE(other.LoadBytes("PV,PV SV,MV\n1,2,3\n"));
    EXPECT_EQ(other.FindHeaderRowLoose({"pv", "sv", "mv"}), -1);
}

// Guards against reading outside a row or accepting an empty value.
TEST(CsvCells, OutOfRangeAndEmptyCellsThrow) {
    CFileCSV csv;
    ASSERT_TRUE(csv.LoadBytes("a,,c\nx,y\n"));
    EXPECT_EQ(csv.GetCell(2, 0), "c");
    EXPECT_EQ(csv.GetCell(1, 0), "");
    EXPECT_THROW(csv.GetValue(1, 0), CsvAccessError);
    EXPECT_THROW(csv.GetCell(2, 1), CsvAccessError);   // the row has two fields
    EXPECT_THROW(csv.GetCell(0, 2), CsvAccessError);
    EXPECT_THROW(csv.GetCell(0, -1), CsvAccessError);
    EXPECT_THROW(csv.GetCell(-1, 0), CsvAccessError);
}

struct ClockCase {
    const char* text;
    int seconds;
};

class Clock : public ::testing::TestWithParam<ClockCase> {};
class ClockFraction : public ::testing::TestWithParam<ClockCase> {};

// Guards against wrong limits (hour 47 after midnight), length checks or colon counts.
TEST_P(Clock, ParsesHoursMinutesSeconds) {
    EXPECT_EQ(CFileCSV::ParseClock(GetParam().text), GetParam().seconds) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, Clock,
                         ::testing::Values(ClockCase{"23:59:59", 86399}, ClockCase{"47:59:59", 172799},
                                           ClockCase{"48:00:00", -1}, ClockCase{"1:2", -1},
                                           ClockCase{"123:00:00", -1}, ClockCase{"0:0:5", 5},
                                           ClockCase{"12:60:00", -1}, ClockCase{"12:00:60", -1},
                                           ClockCase{"-1:00:00", -1}, ClockCase{"1:2:", 3720},
                                           ClockCase{":1:2:3", 0}, ClockCase{"", -1}));

// Guards against keeping the fraction or mis-reading the three forms.
TEST_P(ClockFraction, ParsesWholeSeconds) {
    EXPECT_EQ(CFileCSV::ParseClockFraction(GetParam().text), GetParam().seconds) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(Texts, ClockFraction,
                         ::testing::Values(ClockCase{"59.5", 59}, ClockCase{"1:00.25", 60},
                                           ClockCase{"10:00:00.5", 36000}, ClockCase{"10:00:00.5000", -1},
                                           ClockCase{"23:59:59", 86399}, ClockCase{"60.1", -1},
                                           ClockCase{"1:2:3:4", 0}, ClockCase{"48:00:00.0", -1}));

struct SplitCase {
    const char* text;
    Fields parts;
};

class Split : public ::testing::TestWithParam<SplitCase> {};

// Guards against dropping inner empty parts or keeping a trailing empty one.
TEST_P(Split, AtBlanks) { EXPECT_EQ(CFileCSV::SplitFields(GetParam().text, " "), GetParam().parts); }

INSTANTIATE_TEST_SUITE_P(Texts, Split,
                         ::testing::Values(SplitCase{"1 2 3", {"1", "2", "3"}}, SplitCase{"1 2 ", {"1", "2"}},
                                           SplitCase{"1  2", {"1", "", "2"}}, SplitCase{"", {}},
                                           SplitCase{"abc", {"abc"}}, SplitCase{" a", {"", "a"}}));

// Guards against a wrong separator or a doubled one.
TEST(ProjectPath, JoinsFolderPrefixAndName) {
    EXPECT_EQ(MakeProjectFilePath("/w", "PJ1", "Set.csv"), "/w/PJ1_Set.csv");
    EXPECT_EQ(MakeProjectFilePath("/w/", "PJ1", "Set.csv"), "/w/PJ1_Set.csv");
}

// Guards against a data line without a header.
TEST_F(CsvFileTest, WriteRowWithoutHeaderFailsAndCloses) {
    CFileCSV csv;
    ASSERT_TRUE(csv.OpenForWrite(PathOf("a.csv")));
    EXPECT_FALSE(csv.WriteRow({"1", "2"}));
    EXPECT_FALSE(csv.IsOpen());
    EXPECT_EQ(ReadBytes(PathOf("a.csv")), "");
}

// Guards against LF-only lines or UTF-8 bytes in files meant for Windows.
TEST_F(CsvFileTest, WritesCp932WithCrLf) {
    CFileCSV csv;
    ASSERT_TRUE(csv.OpenForWrite(PathOf("a.csv")));
    ASSERT_TRUE(csv.WriteHeader({"日付", "時刻", "PV"}));
    ASSERT_TRUE(csv.WriteRow({"", "12:00:00.00", "12.5"}));
    ASSERT_TRUE(csv.Close());
    EXPECT_EQ(ReadBytes(PathOf("a.csv")), "\x93\xFA\x95\x74,\x8E\x9E\x8D\x8F,PV\r\n,12:00:00.00,12.5\r\n");
}

// Guards against losing a text CP932 cannot hold: the file is written in
// UTF-8 instead and reads back unchanged.
TEST_F(CsvFileTest, TextOutsideCp932SwitchesTheFileToUtf8) {
    CFileCSV csv;
    ASSERT_TRUE(csv.OpenForWrite(PathOf("a.csv")));
    ASSERT_TRUE(csv.WriteHeader({"LogFile", "X"}));
    ASSERT_TRUE(csv.WriteRow({"/home/rené/log.csv", "1"}));
    ASSERT_TRUE(csv.Close());
    CFileCSV in;
    ASSERT_TRUE(in.Load(PathOf("a.csv")));
    EXPECT_EQ(in.GetEncoding(), TextEncoding::Utf8);
    EXPECT_EQ(in.GetCell(0, 1), "/home/rené/log.csv");
}

// Guards against a file mixing CP932 and UTF-8 lines (unreadable either way).
TEST_F(CsvFileTest, RefusesUtf8AfterCp932Text) {
    CFileCSV csv;
    ASSERT_TRUE(csv.OpenForWrite(PathOf("a.csv")));
    ASSERT_TRUE(csv.WriteHeader({"日付", "X"}));
    EXPECT_FALSE(csv.WriteRow({"rené", "1"}));
    EXPECT_FALSE(csv.IsOpen());
}

// Guards against a text with a line end splitting its line.
TEST_F(CsvFileTest, RefusesFieldsWithALineEnd) {
    for (const std::string& bad : {std::string("a\nb"), std::string("a\rb")}) {
        CFileCSV csv;
        ASSERT_TRUE(csv.OpenForWrite(PathOf("a.csv")));
        ASSERT_TRUE(csv.WriteHeader({"LogFile", "X"}));
        EXPECT_FALSE(csv.WriteRow({bad, "1"}));
        EXPECT_FALSE(csv.IsOpen());
        EXPECT_EQ(ReadBytes(PathOf("a.csv")), "LogFile,X\r\n");
    }
}

// Guards against a text with a comma (or a leading quote) failing the write
// or coming back cut: such a field is quoted, every other field is written
// as it stands.
TEST_F(CsvFileTest, QuotesOnlyFieldsThatNeedItAndReadsThemBack) {
    const Fields row = {"/data/a,b.csv", "\"x\" y", "plain \"z\"", "1.5", ""};
    CFileCSV csv;
    ASSERT_TRUE(csv.OpenForWrite(PathOf("a.csv")));
    ASSERT_TRUE(csv.WriteHeader({"A", "B", "C", "D", "E"}));
    ASSERT_TRUE(csv.WriteRow(row));
    ASSERT_TRUE(csv.Close());
    EXPECT_EQ(ReadBytes(PathOf("a.csv")),
              "A,B,C,D,E\r\n\"/data/a,b.csv\",\"\"\"x\"\" y\",plain \"z\",1.5,\r\n");
    CFileCSV back;
    ASSERT_TRUE(back.Load(PathOf("a.csv")));
    ASSERT_EQ(back.GetRowCount(), 2);
    EXPECT_EQ(back.GetRecord(1).Fields(), row);
}

// Guards against creating more than one missing folder level or writing to "".
TEST_F(CsvFileTest, OpenForWriteCreatesOneFolderLevel) {
    CFileCSV csv;
    EXPECT_TRUE(csv.OpenForWrite(PathOf("sub/a.csv")));
    EXPECT_TRUE(csv.Close());
    struct stat st;
    EXPECT_EQ(::stat(PathOf("sub").c_str(), &st), 0);
    EXPECT_FALSE(csv.OpenForWrite(PathOf("x/y/a.csv")));
    EXPECT_FALSE(csv.OpenForWrite(""));
}

// Guards against reporting success when the data never reached the disk.
TEST(CsvWrite, CloseReportsAFailedFlush) {
    CFileCSV csv;
    ASSERT_TRUE(csv.OpenForWrite("/dev/full"));
    ASSERT_TRUE(csv.WriteHeader({"A", "B"}));   // buffered
    EXPECT_FALSE(csv.Close());
}

}  // namespace
