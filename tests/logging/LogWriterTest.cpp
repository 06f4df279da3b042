// The log writers: buffers, file contents, flushing and closing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "logging/LoggingCSVThread.h"
#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class LogWriter : public LoggingFixture {
protected:
    LogBufferRecord Record(double pv) {
        LogBufferRecord r{clock.LocalNow(), pv, 50.0, 100.0};
        clock.Advance(1000);
        return r;
    }
    static std::string FileText(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    CLogBuffers buffers;
};

// Guards against samples of the settling or end phases being kept for a file.
TEST_F(LogWriter, OnlyAtAndRisingSamplesAreBuffered) {
    const int phases[] = {LOGGING_PHASE_NONE, LOGGING_PHASE_START, LOGGING_PHASE_STOP, LOGGING_PHASE_EXIT};
    for (int phase : phases) EXPECT_FALSE(buffers.Append(phase, Record(1.0))) << phase;
    EXPECT_TRUE(buffers.Append(LOGGING_PHASE_AT, Record(2.0)));
    EXPECT_TRUE(buffers.Append(LOGGING_PHASE_RISING, Record(3.0)));
    EXPECT_EQ(buffers.Size(CLogBuffers::kAtSet), 1u);
    EXPECT_EQ(buffers.Size(CLogBuffers::kRisingSet), 1u);
}

struct ModeCase {
    const char* name;
    int mode;
    int phase;
    const char* file;
};

class WriterMode : public LogWriter, public testing::WithParamInterface<ModeCase> {};

// Guards against a writer emptying away the samples buffered before it started, losing order, or mixing the sets.
TEST_P(WriterMode, WritesEverySampleOfItsSetInOrderIncludingThoseBufferedBeforeStart) {
    const ModeCase& c = GetParam();
    CLoggingCSVThread writer(clock);
    writer.SetStepped(true);
    writer.SetMode(c.mode);
    writer.SetLogBuffers(&buffers);
    buffers.Append(c.phase, Record(10.0));   // taken before the writer starts
    buffers.Append(c.phase == LOGGING_PHASE_AT ? LOGGING_PHASE_RISING : LOGGING_PHASE_AT, Record(99.0));
    ASSERT_EQ(writer.Prepare(nullptr), 0);
    ASSERT_EQ(writer.Start(), 0);
    buffers.Append(c.phase, Record(11.0));
    writer.Step();
    buffers.Append(c.phase, Record(12.0));
    writer.Stop();   // the last record is still buffered: Stop writes it

    const std::string path = folder.Path() + "/PJ1_" + c.file;
    EXPECT_EQ(writer.GetPath(), path);
    const auto lines = ReadLogLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"2024/05/01", "09:00:00.00", "100", "10", "50.0"}));
    EXPECT_EQ(lines[1].at(1), "09:00:02.00");
    EXPECT_EQ(lines[1].at(3), "11");
    EXPECT_EQ(lines[2].at(1), "09:00:03.00");
    EXPECT_EQ(writer.GetWritten(), 3);
    EXPECT_EQ(writer.GetWriteFailures(), 0);
    EXPECT_FALSE(writer.IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Cases, WriterMode,
                         testing::Values(ModeCase{"AtWriter", CLoggingCSVThread::kModeAt, LOGGING_PHASE_AT,
                                                  "Log_AT.csv"},
                                         ModeCase{"RisingWriter", CLoggingCSVThread::kModeRising,
                                                  LOGGING_PHASE_RISING, "Log_data.csv"}),
                         [](const testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

// Guards against records sitting in a stdio buffer while the file is open (lost if the tool crashes).
TEST_F(LogWriter, EachWrittenRecordIsOnDiskBeforeTheFileIsClosed) {
    CLoggingCSVThread writer(clock);
    writer.SetStepped(true);
    writer.SetMode(CLoggingCSVThread::kModeRising);
    writer.SetLogBuffers(&buffers);
    writer.Prepare(nullptr);
    ASSERT_EQ(writer.Start(), 0);
    for (int k = 1; k <= 3; ++k) {
        buffers.Append(LOGGING_PHASE_RISING, Record(k));
        writer.Step();
        EXPECT_EQ(ReadLogLines(DataLogPath()).size(), static_cast<size_t>(k));
    }
    writer.Stop();
}

// Guards against a second run appending to the first run's file.
TEST_F(LogWriter, StartingAgainRecreatesTheFile) {
    CLoggingCSVThread writer(clock);
    writer.SetStepped(true);
    writer.SetMode(CLoggingCSVThread::kModeAt);
    writer.SetLogBuffers(&buffers);
    writer.Prepare(nullptr);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(writer.Start(), 0);
        buffers.Append(LOGGING_PHASE_AT, Record(run));
        buffers.Append(LOGGING_PHASE_AT, Record(run));
        writer.Stop();
    }
    const std::string text = FileText(AtLogPath());
    EXPECT_EQ(ReadLogLines(AtLogPath()).size(), 2u);
    EXPECT_EQ(text.find("Date,Time,SP,PV,MV"), 0u);
    EXPECT_EQ(text.find("Date", 1), std::string::npos);
}

// Guards against a file that cannot be created stopping the writer, or its records being counted as written.
TEST_F(LogWriter, UnwritableFolderIsCountedAndTheWriterGoesOn) {
    S().SetWorkFolder("/dev/null/nowhere");
    CLoggingCSVThread writer(clock);
    writer.SetStepped(true);
    writer.SetMode(CLoggingCSVThread::kModeRising);
    writer.SetLogBuffers(&buffers);
    writer.Prepare(nullptr);
    ASSERT_EQ(writer.Start(), 0);
    EXPECT_TRUE(writer.OpenFailed());
    buffers.Append(LOGGING_PHASE_RISING, Record(1.0));
    writer.Step();
    buffers.Append(LOGGING_PHASE_RISING, Record(2.0));
    writer.Stop();
    EXPECT_EQ(writer.GetWritten(), 0);
    EXPECT_EQ(writer.GetWriteFailures(), 2);
    EXPECT_EQ(buffers.Size(CLogBuffers::kRisingSet), 0u);
}

}  // namespace
