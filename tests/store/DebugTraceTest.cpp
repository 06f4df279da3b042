/*
 * Drives the debug trace through a temporary file: one test writes from four threads and through a
 * refused setter, closes the trace and reads the file back; the other calls it while closed.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "store/DebugTrace.h"
#include "store/Store.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lines from several threads arrive whole, and setters trace refusals.
TEST(DebugTrace, WritesWholeLinesFromManyThreads) {
    const std::string path = testing::TempDir() + "/trace.txt";
    std::remove(path.c_str());
    DebugTraceOpen(path);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 100; ++i) DebugTrace("thread %d line %d", t, i);
        });
    for (auto& th : threads) th.join();
    // The refused 0.05 adds one line of its own, so this call must come while the trace is open: 4
    // threads * 100 lines + 1 = the 401 expected below.
    GetSettingData()->SetP(0.05f);
    DebugTraceOpen("");

    const std::string text = ReadAll(path);
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 401u);
    EXPECT_NE(text.find("thread 3 line 99\n"), std::string::npos);
    EXPECT_NE(text.find("P [ERROR]Value=0.1"), std::string::npos);   // 0.05f printed with one decimal
    DeleteSettingData();
}

TEST(DebugTrace, SilentWhenClosed) {
    DebugTraceOpen("");
    EXPECT_FALSE(DebugTraceEnabled());
    DebugTrace("nothing %d", 1);   // must not crash
}

}  // namespace
