#include "files/LogImport.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "files/CsvFormat.h"
#include "store/DebugTrace.h"
#include "store/Store.h"

namespace {

enum class TimeParser { ClockBeforeDot, ClockWithFraction };

struct Layout {
    int number;
    std::vector<std::string> names;   // searched in this order
    const char* time;                 // nullptr: the second column
    const char* sp;                   // nullptr: the layout has no set point
    const char* pv;
    const char* mv;
    int firstDataOffset;              // first data line = header + this
    TimeParser parser;
};

const std::vector<Layout>& Layouts() {
    static const std::vector<Layout> layouts = {
        {1, {"date", "time", "sp", "pv", "mv"}, "time", "sp", "pv", "mv", 1, TimeParser::ClockBeforeDot},
        {2, {"日付", "時刻", "pv", "mv", "sp"}, "時刻", "sp", "pv", "mv", 1, TimeParser::ClockWithFraction},
        {3, {"time", "pv", "sv", "out"}, "time", "sv", "pv", "out", 1, TimeParser::ClockBeforeDot},
        {4, {"pv", "sv", "mv"}, nullptr, "sv", "pv", "mv", 2, TimeParser::ClockBeforeDot},
        {12, {"日付", "時刻", "pv", "mv"}, "時刻", nullptr, "pv", "mv", 1, TimeParser::ClockWithFraction},
        {13, {"time", "pv", "out"}, "time", nullptr, "pv", "out", 1, TimeParser::ClockBeforeDot},
        {14, {"pv", "mv"}, nullptr, nullptr, "pv", "mv", 2, TimeParser::ClockBeforeDot},
    };
    return layouts;
}

struct Staged {
    std::string time;
    double pv;
    double mv;
    double sp;
};

constexpr int kMaxSpanSeconds = 60000;
constexpr int kSecondsPerDay = 86400;

// Seconds of the time cell; the fraction text is updated as the layout says.
int ParseTimeCell(const std::string& cell, TimeParser parser, std::string& fraction) {
    const size_t dot = cell.find('.');
    if (parser == TimeParser::ClockBeforeDot) {
        if (dot == std::string::npos) return CFileCSV::ParseClock(cell);   // fraction as on the line before
        fraction = cell.substr(dot + 1);
        return CFileCSV::ParseClock(std::string_view(cell).substr(0, dot));
    }
    const int t = CFileCSV::ParseClockFraction(cell);
    if (dot != std::string::npos) {
        fraction = cell.substr(dot + 1, 2);
        while (fraction.size() < 2) fraction.push_back('0');
    }
    return t;
}

std::string TimeText(int t, const std::string& fraction) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.", t / 3600, (t % 3600) / 60, t % 60);
    return buffer + fraction;
}

// Foreign layouts: a log without a varying SP gets the SP from the response
// around the step, the first record whose MV rises above 0 after a 0.
bool ReconstructSetPoint(std::vector<Staged>& recs, bool hasSp) {
    if (recs.empty()) return false;
    if (hasSp) {
        for (const Staged& r : recs)
            if (r.sp != recs.front().sp) return false;
    }
    size_t k = 0;
    for (size_t i = 1; i < recs.size(); ++i) {
        if (recs[i].mv > 0.0 && recs[i - 1].mv == 0.0) {
            k = i;
            break;
        }
    }
    if (k == 0) return false;
    const double before = recs[k].pv;
    for (size_t i = 0; i < k; ++i) recs[i].sp = before;
    if (!hasSp) {
        const double after = recs.back().pv;
        for (size_t i = k; i < recs.size(); ++i) recs[i].sp = after;
    }
    return true;
}

}  // namespace

bool ReadLogFile(CFileCSV& file, const std::string& path, LogImportResult* result) {
    return ReadLogFile(file, path, GetProjectData()->LogData(), result);
}

bool ReadLogFile(CFileCSV& file, const std::string& path, CLogSeries& target, LogImportResult* result) {
    LogImportResult info;
    bool ok = false;
    try {
        do {
            if (!file.Load(path)) {
                DebugTrace("[ERROR]CSVファイル(%s)の読み込みが失敗した", path.c_str());
                info.error = "cannot read the file";
                break;
            }
            info.encoding = file.GetEncoding();
            const Layout* layout = nullptr;
            int header = -1;
            for (const Layout& l : Layouts()) {
                header = file.FindHeaderRowLoose(l.names);
                if (header >= 0) {
                    layout = &l;
                    break;
                }
            }
            if (layout == nullptr) {
                DebugTrace("[ERROR]CSVファイル(%s)にヘッダ行又はデータ行がみつからない", path.c_str());
                info.error = "no header line of a known log layout";
                break;
            }
            info.layout = layout->number;
            info.headerRow = header;
            DebugTrace("メーカ番号[%d]のヘッダ行が%d行目にみつかった", layout->number, header + 1);

            const int timeCol = layout->time != nullptr ? file.ColumnOf(layout->time) : 1;
            const int spCol = layout->sp != nullptr ? file.ColumnOf(layout->sp) : -1;
            const int pvCol = file.ColumnOf(layout->pv);
            const int mvCol = file.ColumnOf(layout->mv);

            // Everything is gathered first and stored only when the whole
            // file was good, so a bad file leaves the previous log intact.
            std::vector<Staged> recs;
            const int first = header + layout->firstDataOffset;
            const int rows = file.GetRowCount();
            recs.reserve(static_cast<size_t>(std::min<long>(std::max(rows - first, 0), kSeriesCapacity)));
            std::string fraction = "00";
            int t0 = 0;
            bool failed = false;
            for (int row = first; row < rows; ++row) {
                info.failedLine = row + 1;   // named in the error if this line fails
                int t = ParseTimeCell(file.GetValue(timeCol, row), layout->parser, fraction);
                if (t < 0) {
                    DebugTrace("[ERROR]時刻が不正な値=%d", t);
                    info.error = "invalid time";
                    failed = true;
                    break;
                }
                if (row == first) t0 = t;
                if (t < t0) t += kSecondsPerDay;   // the log ran past midnight
                // The span is measured from the first line (t >= t0 from here on).
                if (t - t0 > kMaxSpanSeconds) {
                    info.timeLimitReached = true;
                    break;
                }
                std::string text = TimeText(t, fraction);
                const double pv = CsvNumber(file.GetValue(pvCol, row));
                double mv = CsvNumber(file.GetValue(mvCol, row));
                if (mv < 0.0) mv = 0.0;
                const double sp = spCol >= 0 ? CsvNumber(file.GetValue(spCol, row)) : 0.0;
                ++info.linesRead;
                if (static_cast<long>(recs.size()) >= kSeriesCapacity) {
                    ++info.recordsDropped;   // beyond the last record: not kept
                    continue;
                }
                if (text.size() >= LogRecord::kTimeCapacity) {
                    DebugTrace("[ERROR]時刻[%s]が長すぎる（%d行目）", text.c_str(), row + 1);
                    info.error = "time text too long";
                    failed = true;
                    break;
                }
                recs.push_back({std::move(text), pv, mv, sp});
            }
            if (failed) break;
            info.failedLine = 0;
            if (layout->number != 1) info.setPointReconstructed = ReconstructSetPoint(recs, layout->sp != nullptr);

            target.Clear();
            for (size_t i = 0; i < recs.size(); ++i) {
                const Staged& r = recs[i];
                if (!target.SetRecord(static_cast<long>(i), r.time, r.pv, r.mv, r.sp)) {
                    target.Clear();
                    info.error = "the log series refused a record";
                    failed = true;
                    break;
                }
            }
            if (failed) break;
            target.SetCount(static_cast<long>(recs.size()));
            info.count = static_cast<long>(recs.size());
            ok = true;
        } while (false);
    } catch (const CsvAccessError&) {
        DebugTrace("[ERROR]CSVファイルの読み込み中に例外が発生 (%s)", path.c_str());
        info.error = "missing or empty cell";
        ok = false;
    } catch (...) {
        DebugTrace("[ERROR]CSVファイルの読み込み中に例外が発生 (%s)", path.c_str());
        info.error = "out of memory";
        ok = false;
    }
    if (ok) info.failedLine = 0;
    if (result != nullptr) *result = info;
    return ok;
}
