// The log writers: buffers, file contents, flushing and closing.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "files/CsvFormat.h"
#include "logging/LoggingCSVThread.h"
#include "logging/LoggingRules.h"
#include "tests/logging/FaultyFileSystem.h"
#include "tests/logging/LoggingFixture.h"

using namespace varnex;
using namespace varnex::test;

namespace {

class LogWriter : public LoggingFixture {
protected:
    using Kinds_ = std::vector<LogWriteEvent::Kind>;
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
    // A stepped rising-phase writer on `fs`, reporting to the recorder.
    void Wire(CLoggingCSVThread& writer, ILogFileSystem& fs) {
        writer.SetStepped(true);
        writer.SetMode(CLoggingCSVThread::kModeRising);
        writer.SetLogBuffers(&buffers);
        writer.SetFileSystem(fs);
        writer.Prepare(&recorder);
    }
    std::vector<LogWriteEvent::Kind> Kinds() const {
        std::vector<LogWriteEvent::Kind> out;
        for (const auto& e : recorder.writeEvents) out.push_back(e.event.kind);
        return out;
    }
    // A folder of the test's own that stands for the temp folder.
    std::string TempFolder() const { return temp.Path(); }
    static void WriteText(const std::string& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    // The bytes of a log file holding exactly these records.
    static std::string ExpectedText(const std::vector<LogBufferRecord>& records) {
        std::string text = "Date,Time,SP,PV,MV\r\n";
        for (const LogBufferRecord& r : records)
            text += logging::FormatLogDate(r.time) + "," + logging::FormatLogTime(r.time) + "," +
                    FormatSpPv(r.sp, 5) + "," + FormatSpPv(r.pv, 5) + "," + FormatF1(r.mv) + "\r\n";
        return text;
    }
    CLogBuffers buffers;
    CTempFolder temp;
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
    EXPECT_EQ(writer.GetFacts().failedWrites, 0);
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

// Guards against a file that cannot be created stopping the writer, its records being counted as written, or
// their being dropped.
TEST_F(LogWriter, UnwritableFolderIsCountedAndTheWriterGoesOn) {
    S().SetWorkFolder("/dev/null/nowhere");
    CFaultyFileSystem fs(TempFolder());   // the real file system
    CLoggingCSVThread writer(clock);
    writer.SetStepped(true);
    writer.SetMode(CLoggingCSVThread::kModeRising);
    writer.SetLogBuffers(&buffers);
    writer.SetFileSystem(fs);
    writer.Prepare(&recorder);
    ASSERT_EQ(writer.Start(), 0);
    EXPECT_TRUE(writer.GetFacts().openFailed);
    buffers.Append(LOGGING_PHASE_RISING, Record(1.0));
    writer.Step();
    buffers.Append(LOGGING_PHASE_RISING, Record(2.0));
    writer.Stop();
    const LogWriteFacts f = writer.GetFacts();
    EXPECT_EQ(writer.GetWritten(), 0);
    EXPECT_TRUE(f.openFailed);
    EXPECT_EQ(f.failedWrites, 2);
    EXPECT_EQ(f.saved, 2);
    EXPECT_EQ(f.savedPath, TempFolder() + "/PJ1_Log_data-unsaved.csv");
    EXPECT_EQ(ReadLogLines(f.savedPath).size(), 2u);
    EXPECT_EQ(buffers.Size(CLogBuffers::kRisingSet), 0u);
    EXPECT_EQ(Kinds(), (Kinds_{LogWriteEvent::kFailed, LogWriteEvent::kSaved}));
}

// ---------------------------------------------------------------- a log file that cannot be written

struct FailureCase {
    const char* name;
    int writtenBefore;     // records written before the disk fills
    size_t partialBytes;   // bytes of the failing piece that still reach the file
    bool unopenable;       // the file cannot even be opened (from Start)
};

class WriteFailure : public LogWriter, public testing::WithParamInterface<FailureCase> {};

// Guards against records that met a full disk being dropped, written twice, out of order or after a broken line
// once the disk has room again, and against the failure being told only at the end.
TEST_P(WriteFailure, HeldRecordsAreWrittenInOrderWhenWritingWorksAgain) {
    const FailureCase& c = GetParam();
    CFaultyFileSystem fs(TempFolder());
    CLoggingCSVThread writer(clock);
    Wire(writer, fs);
    if (c.unopenable) fs.SetUnopenable({folder.Path()});
    ASSERT_EQ(writer.Start(), 0);
    std::vector<LogBufferRecord> all;
    const auto sample = [&] {
        all.push_back(Record(static_cast<double>(all.size() + 1)));
        buffers.Append(LOGGING_PHASE_RISING, all.back());
        writer.Step();
    };
    for (int k = 0; k < c.writtenBefore; ++k) sample();
    if (!c.unopenable) fs.SetFull({folder.Path()}, c.partialBytes);
    for (int k = 0; k < 3; ++k) sample();
    EXPECT_EQ(Kinds(), Kinds_{LogWriteEvent::kFailed});   // told at once, before the writer ends
    fs.Heal();
    writer.Step();   // a wake-up without a new record writes the held ones
    sample();
    writer.Stop();

    EXPECT_EQ(FileText(DataLogPath()), ExpectedText(all));
    const LogWriteFacts f = writer.GetFacts();
    EXPECT_EQ(f.written, static_cast<long>(all.size()));
    EXPECT_EQ(f.failedWrites, 3);
    EXPECT_EQ(f.recovered, 3);
    EXPECT_EQ(f.saved + f.lost, 0);
    EXPECT_FALSE(f.openFailed);
    EXPECT_EQ(f.firstError, c.unopenable ? LogFileErrorText(EACCES) : LogFileErrorText(ENOSPC));
    ASSERT_EQ(Kinds(), (Kinds_{LogWriteEvent::kFailed, LogWriteEvent::kRecovered}));
    EXPECT_EQ(recorder.writeEvents[0].event.path, DataLogPath());
    EXPECT_FALSE(recorder.writeEvents[0].event.atLog);
    EXPECT_EQ(recorder.writeEvents[1].event.records, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, WriteFailure,
                         testing::Values(FailureCase{"FullAfterTwoRecords", 2, 0, false},
                                         FailureCase{"FullHalfWayThroughALine", 2, 20, false},
                                         FailureCase{"FullHalfWayThroughTheHeader", 0, 7, false},
                                         FailureCase{"FolderUnusableFromStart", 0, 0, true}),
                         [](const testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

struct SaveCase {
    const char* name;
    bool logFileOnly;    // only the log file fails; the rest of its folder works
    bool tempFull;       // the temp folder fails too
    bool nameTaken;      // an earlier saved file has the first name
    const char* savedIn; // "work", "temp" or "" (nowhere)
    const char* savedName;
};

class UnwrittenAtTheEnd : public LogWriter, public testing::WithParamInterface<SaveCase> {};

// Guards against the records a log file never took vanishing at the end of the run, being saved over an earlier
// file, or leaving a partial file behind when they cannot be saved.
TEST_P(UnwrittenAtTheEnd, AreSavedBesideTheLogElseInTheTempFolderAndTold) {
    const SaveCase& c = GetParam();
    CFaultyFileSystem fs(TempFolder());
    CLoggingCSVThread writer(clock);
    Wire(writer, fs);
    const std::string taken = folder.Path() + "/PJ1_Log_data-unsaved.csv";
    if (c.nameTaken) WriteText(taken, "earlier");
    ASSERT_EQ(writer.Start(), 0);
    std::vector<LogBufferRecord> all;
    for (int k = 1; k <= 5; ++k) {
        all.push_back(Record(k));
        buffers.Append(LOGGING_PHASE_RISING, all.back());
        writer.Step();
        if (k == 2) {
            std::vector<std::string> full = {c.logFileOnly ? DataLogPath() : folder.Path() + "/"};
            if (c.tempFull) full.push_back(TempFolder());
            fs.SetFull(full, 9);
        }
    }
    writer.Stop();

    const std::vector<LogBufferRecord> head(all.begin(), all.begin() + 2), tail(all.begin() + 2, all.end());
    EXPECT_EQ(FileText(DataLogPath()), ExpectedText(head));
    const LogWriteFacts f = writer.GetFacts();
    EXPECT_EQ(f.written, 2);
    EXPECT_EQ(f.failedWrites, 3);
    EXPECT_EQ(f.recovered, 0);
    if (c.nameTaken) {
        EXPECT_EQ(FileText(taken), "earlier");
    }
    const std::string saved = std::string(c.savedIn) == "work"   ? folder.Path() + "/" + c.savedName
                              : std::string(c.savedIn) == "temp" ? TempFolder() + "/" + c.savedName
                                                                 : "";
    EXPECT_EQ(f.savedPath, saved);
    if (!saved.empty()) {
        EXPECT_EQ(FileText(saved), ExpectedText(tail));
        EXPECT_EQ(f.saved, 3);
        EXPECT_EQ(f.lost, 0);
        ASSERT_EQ(Kinds(), (Kinds_{LogWriteEvent::kFailed, LogWriteEvent::kSaved}));
        EXPECT_EQ(recorder.writeEvents[1].event.savedPath, saved);
        EXPECT_EQ(recorder.writeEvents[1].event.records, 3);
    } else {
        EXPECT_EQ(f.saved, 0);
        EXPECT_EQ(f.lost, 3);
        ASSERT_EQ(Kinds(), (Kinds_{LogWriteEvent::kFailed, LogWriteEvent::kLost}));
        EXPECT_EQ(recorder.writeEvents[1].event.records, 3);
        EXPECT_EQ(recorder.writeEvents[1].event.error, LogFileErrorText(ENOSPC));
        EXPECT_FALSE(ProjectFileExists(folder.Path() + "/PJ1_Log_data-unsaved.csv"));
        EXPECT_FALSE(ProjectFileExists(TempFolder() + "/PJ1_Log_data-unsaved.csv"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwrittenAtTheEnd,
    testing::Values(SaveCase{"BesideTheLog", true, false, false, "work", "PJ1_Log_data-unsaved.csv"},
                    SaveCase{"BesideTheLogUnderAFreeName", true, false, true, "work", "PJ1_Log_data-unsaved-2.csv"},
                    SaveCase{"InTheTempFolderWhenTheWorkFolderIsFull", false, false, false, "temp",
                             "PJ1_Log_data-unsaved.csv"},
                    SaveCase{"NowhereWhenBothAreFull", false, true, false, "", ""}),
    [](const testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.name); });

// Guards against one message per failed sample while the disk stays full, and against a second full disk after a
// recovery going untold.
TEST_F(LogWriter, EachFailureEpisodeIsToldOnceNotOncePerSample) {
    CFaultyFileSystem fs(TempFolder());
    CLoggingCSVThread writer(clock);
    Wire(writer, fs);
    ASSERT_EQ(writer.Start(), 0);
    const auto samples = [&](int n) {
        for (int k = 0; k < n; ++k) {
            buffers.Append(LOGGING_PHASE_RISING, Record(k));
            writer.Step();
        }
    };
    samples(2);
    fs.SetFull({folder.Path()});
    samples(20);
    EXPECT_EQ(Kinds(), Kinds_{LogWriteEvent::kFailed});
    fs.Heal();
    samples(2);
    fs.SetFull({folder.Path()});
    samples(20);
    writer.Stop();
    EXPECT_EQ(Kinds(), (Kinds_{LogWriteEvent::kFailed, LogWriteEvent::kRecovered, LogWriteEvent::kFailed,
                               LogWriteEvent::kSaved}));
    EXPECT_EQ(recorder.writeEvents[1].event.records, 20);
    const LogWriteFacts f = writer.GetFacts();
    EXPECT_EQ(f.written, 24);
    EXPECT_EQ(f.failedWrites, 40);
    EXPECT_EQ(f.recovered, 20);
    EXPECT_EQ(f.saved, 20);
}

// Guards against memory growing without bound while the disk stays full, and against the records beyond the hold
// vanishing without a count.
TEST_F(LogWriter, HoldIsBoundedByTheTableAndWhatDoesNotFitIsCountedAsLost) {
    CFaultyFileSystem fs(TempFolder());
    CLoggingCSVThread writer(clock);
    Wire(writer, fs);
    fs.SetFull({folder.Path()});
    ASSERT_EQ(writer.Start(), 0);
    const long total = static_cast<long>(CLoggingCSVThread::kMaxHeldRecords) + 5;
    for (long k = 0; k < total; ++k) {
        buffers.Append(LOGGING_PHASE_RISING, Record(static_cast<double>(k)));
        if (k % 1000 == 0) writer.Step();
    }
    writer.Stop();
    const LogWriteFacts f = writer.GetFacts();
    EXPECT_EQ(f.failedWrites, total);
    EXPECT_EQ(f.saved, static_cast<long>(CLoggingCSVThread::kMaxHeldRecords));
    EXPECT_EQ(f.lost, 5);
    EXPECT_EQ(ReadLogLines(f.savedPath).size(), CLoggingCSVThread::kMaxHeldRecords);
    ASSERT_EQ(Kinds(), (Kinds_{LogWriteEvent::kFailed, LogWriteEvent::kSaved, LogWriteEvent::kLost}));
    EXPECT_EQ(recorder.writeEvents[2].event.records, 5);
}


// ---------------------------------------------------------------- a whole run

struct RunCase {
    const char* name;
    int fullWhile;   // rising samples taken while the data log cannot be written (-1: to the end)
};

class FullDiskDuringARun : public LogWriter, public testing::WithParamInterface<RunCase> {};

// Guards against a full disk during a run being told only at its end, and against the run's result hiding what
// the writer met or where the records it could not write went.
TEST_P(FullDiskDuringARun, IsToldAtOnceAndTheResultAccountsForEveryRecord) {
    const RunCase& c = GetParam();
    CFaultyFileSystem fs(TempFolder());
    CLoggingSession session(clock, Factory(), &recorder);
    session.Manager().AtWriter().SetFileSystem(fs);
    session.Manager().RisingWriter().SetFileSystem(fs);
    constexpr int kFullFrom = 5;   // the disk fills after this rising sample has been written
    int rising = 0;
    recorder.onSample = [&](const LoggingSample& s) {
        if (s.phase != LOGGING_PHASE_RISING) return;
        ++rising;
        if (rising == kFullFrom) fs.SetFull({DataLogPath()}, 11);
        if (c.fullWhile >= 0 && rising == kFullFrom + c.fullWhile) fs.Heal();
    };
    const LoggingRunResult r = session.Run();
    ASSERT_EQ(r.end, LoggingRunResult::kCompleted);

    std::vector<std::string> sampled, inFiles;
    size_t firstUnwritten = 0;   // position of the first sample that met the full disk among all samples
    for (size_t i = 0; i < recorder.samples.size(); ++i) {
        const LoggingSample& s = recorder.samples[i];
        if (s.phase != LOGGING_PHASE_RISING) continue;
        sampled.push_back(logging::FormatLogTime(s.localTime));
        if (sampled.size() == kFullFrom + 1) firstUnwritten = i;
    }
    ASSERT_GT(sampled.size(), static_cast<size_t>(kFullFrom + 20));
    for (const auto& fields : ReadLogLines(DataLogPath())) inFiles.push_back(fields.at(1));
    for (const auto& fields : ReadLogLines(r.dataLog.savedPath)) inFiles.push_back(fields.at(1));
    EXPECT_EQ(inFiles, sampled);   // every sample once, in order, in the log or after it in the saved file

    ASSERT_FALSE(recorder.writeEvents.empty());
    EXPECT_EQ(recorder.writeEvents[0].event.kind, LogWriteEvent::kFailed);
    EXPECT_EQ(recorder.writeEvents[0].samplesBefore, firstUnwritten + 1);   // in the step that met it
    const LogWriteFacts& f = r.dataLog;
    EXPECT_EQ(f.written + f.saved, static_cast<long>(sampled.size()));
    EXPECT_EQ(f.lost, 0);
    EXPECT_EQ(r.atLog.failedWrites, 0);
    if (c.fullWhile >= 0) {
        EXPECT_EQ(f.failedWrites, c.fullWhile);
        EXPECT_EQ(f.recovered, c.fullWhile);
        EXPECT_EQ(f.savedPath, "");
        EXPECT_EQ(r.writeFailures, 0);
        EXPECT_EQ(UnwrittenRecordsText(f), "");
        ASSERT_EQ(recorder.writeEvents.size(), 2u);
        EXPECT_EQ(recorder.writeEvents[1].event.kind, LogWriteEvent::kRecovered);
    } else {
        EXPECT_EQ(f.written, kFullFrom);
        EXPECT_EQ(f.failedWrites, f.saved);
        EXPECT_EQ(f.savedPath, folder.Path() + "/PJ1_Log_data-unsaved.csv");
        EXPECT_EQ(r.writeFailures, f.saved);
        EXPECT_NE(UnwrittenRecordsText(f).find(f.savedPath), std::string::npos);
        ASSERT_EQ(recorder.writeEvents.size(), 2u);
        EXPECT_EQ(recorder.writeEvents[1].event.kind, LogWriteEvent::kSaved);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FullDiskDuringARun,
                         testing::Values(RunCase{"ForTenSamples", 10}, RunCase{"ToTheEnd", -1}),
                         [](const testing::TestParamInfo<RunCase>& i) { return std::string(i.param.name); });

}  // namespace
