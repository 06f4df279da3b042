#include "files/LogImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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

constexpr int kMaxSpanSeconds = 60000;
constexpr int kSecondsPerDay = 86400;

// Characters of the fraction a time text keeps when the whole fraction does
// not fit the record: the two digits the model preparation reads (seconds
// are characters 7..11 of "hh:mm:ss.ff").
constexpr size_t kShortFraction = 2;

// The fraction text of the times: as much of it as the time text and the
// time value can use (nine characters), and its whole length.
struct Fraction {
    static constexpr size_t kKept = 9;
    char text[kKept] = {'0', '0'};
    size_t length = 2;

    void Set(std::string_view s) {
        length = s.size();
        std::memcpy(text, s.data(), std::min(s.size(), kKept));
    }
    // Padded on the right with "0" to two characters, or cut to them.
    void SetTwo(std::string_view s) {
        text[0] = s.size() > 0 ? s[0] : '0';
        text[1] = s.size() > 1 ? s[1] : '0';
        length = 2;
    }
    std::string_view Kept() const { return std::string_view(text, std::min(length, kKept)); }
};

// Seconds of the time cell; the fraction text is updated as the layout says.
int ParseTimeCell(std::string_view cell, TimeParser parser, Fraction& fraction) {
    const size_t dot = cell.find('.');
    if (parser == TimeParser::ClockBeforeDot) {
        if (dot == std::string_view::npos) return CFileCSV::ParseClock(cell);   // fraction as on the line before
        fraction.Set(cell.substr(dot + 1));
        return CFileCSV::ParseClock(cell.substr(0, dot));
    }
    if (dot == std::string_view::npos) return CFileCSV::ParseClockFraction(cell);
    // The fraction is dropped by the clock parser and only its first two
    // characters are kept, so a logger writing microseconds is read like one
    // writing hundredths (the parser's length limit would refuse it).
    fraction.SetTwo(cell.substr(dot + 1, kShortFraction));
    return CFileCSV::ParseClockFraction(cell.substr(0, dot + 1 + kShortFraction));
}

// "%02d:%02d:%02d.%s" of t / 3600, (t mod 3600) / 60, t mod 60 and the
// fraction into the record's time text.
void TimeText(int t, const Fraction& fraction, LogRecord& record) {
    char buffer[32];
    int n = 0;
    const int hours = t / 3600;
    if (hours >= 0 && hours < 100) {
        const int minutes = (t % 3600) / 60;
        const int seconds = t % 60;
        buffer[0] = static_cast<char>('0' + hours / 10);
        buffer[1] = static_cast<char>('0' + hours % 10);
        buffer[2] = ':';
        buffer[3] = static_cast<char>('0' + minutes / 10);
        buffer[4] = static_cast<char>('0' + minutes % 10);
        buffer[5] = ':';
        buffer[6] = static_cast<char>('0' + seconds / 10);
        buffer[7] = static_cast<char>('0' + seconds % 10);
        buffer[8] = '.';
        n = 9;
    } else {
        n = std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d.", hours, (t % 3600) / 60, t % 60);
    }
    // A fraction longer than the record holds keeps the digits that are read.
    const size_t used = static_cast<size_t>(n) + fraction.length < LogRecord::kTimeCapacity
                            ? fraction.length
                            : std::min(fraction.length, kShortFraction);
    std::memset(record.Time, 0, sizeof record.Time);
    std::memcpy(record.Time, buffer, std::min(static_cast<size_t>(n), sizeof record.Time - 1));
    const size_t room = sizeof record.Time - 1 - std::min(static_cast<size_t>(n), sizeof record.Time - 1);
    std::memcpy(record.Time + n, fraction.text, std::min(used, room));
}

// The fraction text as a part of a second: its leading digits after "0.".
double FractionValue(const Fraction& fraction) {
    const std::string_view digits = fraction.Kept();
    double value = 0.0;
    double scale = 0.1;
    for (size_t i = 0; i < digits.size(); ++i) {
        const char c = digits[i];
        if (c < '0' || c > '9') break;
        value += (c - '0') * scale;
        scale /= 10.0;
    }
    return value;
}

// A cell that is exactly one decimal number: optional sign, digits with an
// optional point, optional exponent. Nothing before or after it.
bool IsPlainDecimal(std::string_view text) {
    size_t p = 0;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
    size_t digits = 0;
    while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p, ++digits;
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p, ++digits;
    }
    if (digits == 0) return false;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) ++p;
        size_t exponent = 0;
        while (p < text.size() && text[p] >= '0' && text[p] <= '9') ++p, ++exponent;
        if (exponent == 0) return false;
    }
    return p == text.size();
}

// The value of a PV, MV or SP cell, or "" and the reason it cannot be taken.
std::string ReadValue(std::string_view cell, const char* role, double& value) {
    if (!IsPlainDecimal(cell)) return std::string(role) + " is not a number";
    value = CsvNumber(cell);
    if (!std::isfinite(value) || std::fabs(value) > kMaxLogValueMagnitude)
        return std::string(role) + " is beyond any temperature or MV";
    return "";
}

// Foreign layouts: a log without a varying SP gets the SP from the response
// around the step, the first record whose MV rises above 0 after a 0.
bool ReconstructSetPoint(std::vector<LogRecord>& recs, bool hasSp) {
    if (recs.empty()) return false;
    if (hasSp) {
        for (const LogRecord& r : recs)
            if (r.SP != recs.front().SP) return false;
    }
    size_t k = 0;
    for (size_t i = 1; i < recs.size(); ++i) {
        if (recs[i].MV > 0.0 && recs[i - 1].MV == 0.0) {
            k = i;
            break;
        }
    }
    if (k == 0) return false;
    const double before = recs[k].PV;
    for (size_t i = 0; i < k; ++i) recs[i].SP = before;
    if (!hasSp) {
        const double after = recs.back().PV;
        for (size_t i = k; i < recs.size(); ++i) recs[i].SP = after;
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
                info.error = file.GetLoadError().empty() ? "cannot read the file" : file.GetLoadError();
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
            std::vector<LogRecord> recs;
            const int first = header + layout->firstDataOffset;
            const int rows = file.GetRowCount();
            recs.reserve(static_cast<size_t>(std::min<long>(std::max(rows - first, 0), kSeriesCapacity)));
            Fraction fraction;
            int t0 = 0;
            bool failed = false;
            bool anyKept = false;
            double lastKept = 0.0;   // time of the last record kept, in seconds
            auto skip = [&info](int row, std::string reason) {
                DebugTrace("[ERROR]%d行目を読み飛ばした: %s", row + 1, reason.c_str());
                ++info.skippedLines;
                if (info.skipped.size() < kReportedSkippedLines)
                    info.skipped.push_back({static_cast<long>(row) + 1, std::move(reason)});
            };
            for (int row = first; row < rows; ++row) {
                info.failedLine = row + 1;   // named in the error if this line fails
                // A skipped line leaves the fraction that a later line without
                // one takes over as it was.
                const Fraction fractionBefore = fraction;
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
                    info.timeLimitLine = row + 1;
                    info.linesAfterTimeLimit = rows - row;
                    break;
                }
                const std::string_view pvCell = file.GetValue(pvCol, row);
                const std::string_view mvCell = file.GetValue(mvCol, row);
                const std::string_view spCell = spCol >= 0 ? file.GetValue(spCol, row) : std::string_view();

                // A step response needs time that moves forward: a repeated or
                // earlier time is not a new sample.
                const double now = t + FractionValue(fraction);
                if (anyKept && now <= lastKept) {
                    skip(row, now == lastKept ? "time repeats" : "time runs backwards");
                    fraction = fractionBefore;
                    continue;
                }
                double pv = 0.0;
                double mv = 0.0;
                double sp = 0.0;
                std::string reason = ReadValue(pvCell, "PV", pv);
                if (reason.empty()) reason = ReadValue(mvCell, "MV", mv);
                if (reason.empty() && spCol >= 0) reason = ReadValue(spCell, "SP", sp);
                if (!reason.empty()) {
                    skip(row, std::move(reason));
                    fraction = fractionBefore;
                    continue;
                }
                if (mv < 0.0) mv = 0.0;
                ++info.linesRead;
                if (static_cast<long>(recs.size()) >= kSeriesCapacity) {
                    ++info.recordsDropped;   // beyond the last record: not kept
                    continue;
                }
                anyKept = true;
                lastKept = now;
                LogRecord& rec = recs.emplace_back();
                TimeText(t, fraction, rec);
                rec.PV = pv;
                rec.MV = mv;
                rec.SP = sp;
            }
            if (failed) break;
            info.failedLine = 0;
            if (layout->number != 1) info.setPointReconstructed = ReconstructSetPoint(recs, layout->sp != nullptr);

            target.Clear();
            for (size_t i = 0; i < recs.size(); ++i) {
                const LogRecord& r = recs[i];
                if (!target.SetRecord(static_cast<long>(i), r.TimeText(), r.PV, r.MV, r.SP)) {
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

std::vector<std::string> DescribeLogImport(const LogImportResult& r) {
    std::vector<std::string> lines;
    lines.push_back("layout " + std::to_string(r.layout) + ", " + std::to_string(r.count) + " records, " +
                    TextEncodingName(r.encoding));
    if (r.skippedLines > 0) {
        std::string text = std::to_string(r.skippedLines) + (r.skippedLines == 1 ? " line" : " lines") +
                           " skipped:";
        for (size_t i = 0; i < r.skipped.size(); ++i)
            text += (i == 0 ? " line " : "; line ") + std::to_string(r.skipped[i].line) + " " + r.skipped[i].reason;
        if (r.skippedLines > static_cast<long>(r.skipped.size())) text += "; ...";
        lines.push_back(text);
    }
    if (r.timeLimitReached)
        lines.push_back("stopped at line " + std::to_string(r.timeLimitLine) +
                        ", more than 60000 s after the first data line: " + std::to_string(r.linesAfterTimeLimit) +
                        (r.linesAfterTimeLimit == 1 ? " line" : " lines") + " not read");
    if (r.recordsDropped > 0)
        lines.push_back(std::to_string(r.recordsDropped) + (r.recordsDropped == 1 ? " line" : " lines") +
                        " beyond the " + std::to_string(kSeriesCapacity) + "-record table not kept");
    return lines;
}
