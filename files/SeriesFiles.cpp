/*
 * Moves the log, the model, three point series and the simulation runs between the global store
 * and one CSV file each. The load and save methods mostly take no data of their own: they build a
 * path from folder and prefix, then read or fill the objects behind S() and P(). Tables go through
 * WriteLines and a callback per row, while the model goes through a list of fields that pairs a
 * writer and a reader for each key. The running log is the exception: it is opened, fed line by
 * line and closed by its caller. Failures are reported as false, and the series and run loaders
 * empty their target once its content can no longer be relied on.
 */
#include "files/SeriesFiles.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <vector>

#include "files/CsvFormat.h"
#include "files/FieldBuilders.h"
#include "files/KeyValueFile.h"
#include "store/DebugTrace.h"
#include "store/Store.h"
#include "store/ValueTable.h"

using namespace files_detail;

namespace {

// Both shorthands fetch the store on each call, so the field lambdas below work on the data
// current when they run. The pointers are dereferenced unchecked: the store has to exist before
// anything here is called.
CSettingData& S() { return *GetSettingData(); }
CProjectData& P() { return *GetProjectData(); }

// The column order on disk is SP, PV, MV, while the line functions take their arguments as pv, mv,
// sp. LogLineFields does the reordering and has to stay in step with this list.
const std::vector<std::string> kLogHeader = {"Date", "Time", "SP", "PV", "MV"};

// The fields of one log line: SP and PV by the store's input type, MV with one decimal.
std::vector<std::string> LogLineFields(const std::string& date, const std::string& time, double pv, double mv,
                                       double sp) {
    // The input type is looked up for each line, so a change of it while a log is being written
    // alters the format of the lines that follow.
    const int sensor = S().GetSensor_Type();
    return {date, time, FormatSpPv(sp, sensor), FormatSpPv(pv, sensor), FormatF1(mv)};
}

// A log line's fields are a date, a time and numbers: never a comma or a
// quote, so they are joined as they are, as WriteRow writes them.
std::string JoinLine(const std::vector<std::string>& fields) {
    // A comma goes before every field but the first, so an empty date still keeps its place and
    // the line starts with a comma.
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line.push_back(',');
        line += fields[i];
    }
    return line + "\r\n";
}

// FormatSpPv straight into the row: "%.1f" for the decimal input types,
// otherwise rounded half away from zero to an integer.
void AddSpPv(CCsvRow& row, double value, int sensorType) {
    // Half a unit is added away from zero and the fraction is then cut off: 12.5 becomes 13.0 and
    // gives 13, -12.4 becomes -12.9 and gives -12. NaN is caught before that because it has no
    // integer value; it is written as 0. In the decimal branch NaN is not intercepted.
    if (varnex::IsDecimalType(sensorType)) {
        row.AddFixed(value, 1);
    } else if (std::isnan(value)) {
        row.Add("0");
    } else {
        row.AddInt(TruncToInt(value >= 0.0 ? value + 0.5 : value - 0.5));
    }
}

// ---------------------------------------------------------------- Data1/2/3

struct SeriesFormat {
    std::array<const char*, 4> keys;   // Time, SP, PV, MV on disk
    bool pvFifteen;                    // PV with "%.15f" (Data2)
};

// The first four strings are both the header written and the columns searched for on reading, so
// changing a letter makes files already saved unreadable. Their order is fixed as Time, SP, PV,
// MV, since the reader picks columns by index.
const SeriesFormat kData1 = {{"H", "I", "J", "K"}, false};
const SeriesFormat kData2 = {{"L", "M", "N", "O"}, true};
const SeriesFormat kData3 = {{"P", "Q", "R", "S"}, false};

std::vector<std::string> Keys(const SeriesFormat& f) { return {f.keys[0], f.keys[1], f.keys[2], f.keys[3]}; }

// The number of rows is passed in instead of being asked of the table, because Data3 is written
// with the count of Data2. A row the table cannot deliver makes the callback return false.
bool WriteSeries(CFileCSV& csv, const std::string& path, const SeriesFormat& format, const CSeriesTable& table,
                 long count) {
    return WriteLines(csv, path, Keys(format), count, [&](long i, CCsvRow& row) {
        SeriesRow r;
        if (!table.GetRow(i, r)) return false;
        row.AddFixed(r.Time, 6);
        row.AddFixed(r.SP, 6);
        row.AddFixed(r.PV, format.pvFifteen ? 15 : 6);
        row.AddFixed(r.MV, 6);
        return true;
    });
}

// A file that cannot be loaded or has no matching header leaves the table as it was. From the
// capacity check on, a failure empties it, so a half-read series never stays behind. With
// storeCount false the rows are stored but the table's count is not set here; Data3 is read that
// way.
bool ReadSeries(CFileCSV& csv, const std::string& path, const SeriesFormat& format, CSeriesTable& table,
                bool storeCount) {
    try {
        if (!csv.Load(path)) {
            DebugTrace("[ERROR]CSVファイル(%s)の読み込みが失敗した", path.c_str());
            return false;
        }
        // A series without points is written as a header line alone.
        const int header = csv.FindHeaderRow(Keys(format), true);
        if (header < 0) {
            DebugTrace("[ERROR]CSVファイル(%s)にヘッダ行又はデータ行がみつからない", path.c_str());
            return false;
        }
        // Columns are looked up by name, so the file may hold them in another order than the
        // writer uses.
        std::array<int, 4> col{};
        for (size_t k = 0; k < 4; ++k) col[k] = csv.ColumnOf(format.keys[k]);
        // Everything below the header counts as data: 11 rows with the header at index 0 give 10
        // lines. A header alone gives 0, the loop is skipped and the load succeeds with an empty
        // series.
        const long lines = csv.GetRowCount() - header - 1;
        if (lines > kSeriesCapacity) {
            // The number traced is the smallest count that is refused, not the count found in the
            // file.
            DebugTrace("[ERROR]Value=%ld", kSeriesCapacity + 1);
            table.Clear();
            return false;
        }
        for (long i = 0; i < lines; ++i) {
            const int row = header + 1 + static_cast<int>(i);
            SeriesRow r;
            r.Time = CsvNumber(csv.GetValue(col[0], row));
            r.SP = CsvNumber(csv.GetValue(col[1], row));
            r.PV = CsvNumber(csv.GetValue(col[2], row));
            r.MV = CsvNumber(csv.GetValue(col[3], row));
            // A refused row is turned into an exception so that it takes the same way out as an
            // unreadable cell: the handler below clears the table and returns false.
            if (!table.SetRow(i, r)) throw CsvAccessError("row refused");
        }
        // Set only after all rows are in, so the count never announces rows that are still to be
        // read.
        if (storeCount) table.SetCount(lines);
        return true;
    } catch (...) {
        table.Clear();
        DebugTrace("[ERROR]CSVファイルの読み込み中に例外が発生 (%s)", path.c_str());
        return false;
    }
}

// ---------------------------------------------------------------- Model.csv

std::string JoinCoefficients(const std::array<double, 5>& c) {
    // All five numbers share one cell, separated by single blanks. SplitCoefficients relies on
    // exactly this separator.
    std::string out;
    for (size_t i = 0; i < c.size(); ++i) {
        if (i > 0) out.push_back(' ');
        out += FormatF15(c[i]);
    }
    return out;
}

// A or B: the numbers in order; a field with fewer than five leaves the rest
// as they were. Our choice for more than five: the first five are taken.
// False when a number taken is not finite (NaN, infinity): such a model
// would simulate and print nothing but non-finite figures.
bool SplitCoefficients(const std::string& cell, std::array<double, 5>& c) {
    const std::vector<std::string> parts = CFileCSV::SplitFields(cell, " ");
    for (size_t i = 0; i < parts.size() && i < c.size(); ++i) {
        // The number is stored before it is tested, so after a false return the array holds the
        // refused value and must not be passed on.
        c[i] = CsvNumber(parts[i]);
        if (!std::isfinite(c[i])) return false;
    }
    return true;
}

// A number of Model.csv stored unchecked (C, F, G, Err_Average): refused when
// it is not finite, for the same reason.
bool FiniteModelNumber(const std::string& cell, double& value) {
    // The target is overwritten even when the number is refused; callers use it only after a true
    // return.
    value = CsvNumber(cell);
    return std::isfinite(value);
}

// The model page's chart ranges. Each minimum/maximum setter checks against
// the other field's current value, so the pair is stored in the order in
// which both checks can pass; 0/0 stays "not set".
bool ApplyRangePair(float min, float max, bool (CSettingData::*setMin)(float), bool (CSettingData::*setMax)(float)) {
    // With 100 and 400 the maximum is stored first, so that 100 is then checked against 400. With
    // -50 and 0 the minimum goes first, and 0 is then checked against -50. The second setter is
    // not called when the first one refuses.
    if (min == 0.0f && max == 0.0f) return true;
    if (max >= 1.0f) return (S().*setMax)(max) && (S().*setMin)(min);
    return (S().*setMin)(min) && (S().*setMax)(max);
}

bool ApplyModelGraph(const ReadContext& ctx) {
    // Resetting first makes the setters check against the reset limits, not against those left by
    // the model loaded before.
    S().ResetModelGraph();
    return ApplyRangePair(ctx.pvRangeMin, ctx.pvRangeMax, &CSettingData::SetPV_Range_Min,
                          &CSettingData::SetPV_Range_Max) &&
           ApplyRangePair(ctx.timeRangeMin, ctx.timeRangeMax, &CSettingData::SetTime_Range_Min,
                          &CSettingData::SetTime_Range_Max);
}

// A range cell is only parked in the context on reading. The field marked last then applies all
// four values at once, so it has to be read after the other three; storing them one by one would
// run into the checks between minimum and maximum.
KeyField RangeField(const char* key, float (CSettingData::*get)() const, float ReadContext::*slot, bool last) {
    return {key, CellRule::Number, [get] { return FormatTruncated((S().*get)()); },
            [slot, last](const std::string& c, ReadContext& ctx) {
                ctx.*slot = ToFloat(CsvNumber(c));
                return last ? ApplyModelGraph(ctx) : true;
            }};
}

// For int values whose setter returns nothing, so the store has no way to refuse them. The member
// pointers are captured by value and stay valid for the life of the static list.
KeyField LongDirect(const char* key, int (CProjectData::*get)() const, void (CProjectData::*set)(int)) {
    return IntDirect(key, [get] { return (P().*get)(); }, [set](int v) { (P().*set)(v); });
}

// The list is built once, on first use. Positions matter: kModelReadOrder refers to the fields by
// index, so a field inserted or moved here needs the same change there.
const std::vector<KeyField>& ModelFields() {
    static const std::vector<KeyField> fields = {
        {"A", CellRule::Number, [] { return JoinCoefficients(P().GetModelCoefficients().A); },
         [](const std::string& c, ReadContext& ctx) { return SplitCoefficients(c, ctx.model.A); }},
        {"B", CellRule::Number, [] { return JoinCoefficients(P().GetModelCoefficients().B); },
         [](const std::string& c, ReadContext& ctx) { return SplitCoefficients(c, ctx.model.B); }},
        {"C", CellRule::Number, [] { return FormatF15(P().GetModelCoefficients().C); },
         [](const std::string& c, ReadContext& ctx) {
             // A and B are only collected in ctx.model; this field hands all three to the store in
             // one call. It therefore has to be read after A and B, and a C that is not finite
             // keeps the whole set out.
             if (!FiniteModelNumber(c, ctx.model.C)) return false;
             P().SetModelCoefficients(ctx.model);
             return true;
         }},
        DoubleSetter("D", [] { return P().GetD(); }, [](double v) { return P().SetD(v); }),
        {"E", CellRule::Text,
         [] {
             // Five texts are joined with blanks into one cell, so a text that itself contains a
             // blank would be split differently on reading.
             std::string out;
             for (int i = 0; i < 5; ++i) {
                 if (i > 0) out.push_back(' ');
                 out += P().GetE(i);
             }
             return out;
         },
         [](const std::string& c, ReadContext&) {
             // Slots without a part are set to an empty text, unlike A and B, where missing
             // numbers keep their old values. Parts beyond the fifth are ignored.
             const std::vector<std::string> parts = CFileCSV::SplitFields(c, " ");
             for (int i = 0; i < 5; ++i)
                 if (!P().SetE(i, static_cast<size_t>(i) < parts.size() ? parts[static_cast<size_t>(i)] : ""))
                     return false;
             return true;
         }},
        {"F", CellRule::Number, [] { return FormatF15(P().GetF()); },
         [](const std::string& c, ReadContext&) {
             // Parsed into a local first, so a number that is not finite never reaches the store.
             // G and Err_Average work the same way.
             double v = 0.0;
             if (!FiniteModelNumber(c, v)) return false;
             P().SetF(v);
             return true;
         }},
        {"G", CellRule::Number, [] { return FormatF15(P().GetG()); },
         [](const std::string& c, ReadContext&) {
             double v = 0.0;
             if (!FiniteModelNumber(c, v)) return false;
             P().SetG(v);
             return true;
         }},
        {"Delta_t", CellRule::Number, [] { return FormatF15(P().GetDelta_t()); },
         [](const std::string& c, ReadContext&) { return P().SetDelta_t(CsvNumber(c)); }},
        FloatSetter("Offset", [] { return P().GetOffset(); }, [](float v) { return P().SetOffset(v); }),
        DoubleSetter("Lag_Low", [] { return P().GetLag_Low(); }, [](double v) { return P().SetLag_Low(v); }),
        DoubleSetter("Lag_High", [] { return P().GetLag_High(); }, [](double v) { return P().SetLag_High(v); }),
        DoubleSetter("Err_Average_Limit", [] { return P().GetErr_Average_Limit(); },
                     [](double v) { return P().SetErr_Average_Limit(v); }),
        IntSetter("Model_Range_Start", [] { return P().GetModel_Range_Start(); },
                  [](int v) { return P().SetModel_Range_Start(v); }),
        IntSetter("Model_Range_End", [] { return P().GetModel_Range_End(); },
                  [](int v) { return P().SetModel_Range_End(v); }),
        LongDirect("Model_Create_Start", &CProjectData::GetModel_Create_Start, &CProjectData::SetModel_Create_Start),
        LongDirect("Model_Create_End", &CProjectData::GetModel_Create_End, &CProjectData::SetModel_Create_End),
        LongDirect("Model_Create_Max", &CProjectData::GetModel_Create_Max, &CProjectData::SetModel_Create_Max),
        {"Err_Average", CellRule::Number, [] { return FormatF6(P().GetErr_Average()); },
         [](const std::string& c, ReadContext&) {
             double v = 0.0;
             if (!FiniteModelNumber(c, v)) return false;
             P().SetErr_Average(v);
             return true;
         }},
        RangeField("PV_Range_Min", &CSettingData::GetPV_Range_Min, &ReadContext::pvRangeMin, false),
        RangeField("PV_Range_Max", &CSettingData::GetPV_Range_Max, &ReadContext::pvRangeMax, false),
        RangeField("Time_Range_Min", &CSettingData::GetTime_Range_Min, &ReadContext::timeRangeMin, false),
        RangeField("Time_Range_Max", &CSettingData::GetTime_Range_Max, &ReadContext::timeRangeMax, true),
    };
    return fields;
}

// Model.csv is read in another order than written: the range limits before
// the range they limit.
const std::vector<size_t> kModelReadOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 14, 15, 12, 13, 17, 18, 19, 20, 21};

// ---------------------------------------------------------------- Sim_data.csv

const std::array<const char*, 3> kRunPrefixes = {"Now_", "Mem_", "Bas_"};

// The index follows kRunPrefixes: 0 is the run kept in the project data, 1 and 2 are the two kept
// in the settings. Any index above 1 yields the last one, so callers stay within 0 to 2.
CSimRun& RunAt(size_t i) {
    if (i == 0) return P().NowRun();
    if (i == 1) return S().MemRun();
    return S().BasRun();
}

// Gives twelve names, four per run: column k of run g stands at g * 4 + k, so Mem_PV is 1 * 4 + 2
// = 6. LoadData uses this formula to find its columns.
std::vector<std::string> SimHeader() {
    std::vector<std::string> h;
    for (const char* p : kRunPrefixes)
        for (const char* k : {"Time", "SP", "PV", "MV"}) h.push_back(std::string(p) + k);
    return h;
}

// The runs are loaded as a set, so a fault in one of them empties all three.
void ClearRuns() {
    for (size_t i = 0; i < 3; ++i) RunAt(i).ClearSeries();
}

}  // namespace

// ---------------------------------------------------------------- CLog_Data

bool CLog_Data::LoadData(const std::string& folder, const std::string& prefix, LogImportResult* result) {
    // No target is passed, so the import goes into the store's own log series.
    return ReadLogFile(*this, MakeProjectFilePath(folder, prefix, kFileName), result);
}

bool CLog_Data::SaveData(const std::string& folder, const std::string& prefix) {
    const CLogSeries& log = P().LogData();
    // Read once for the whole file, so all rows share one number format.
    const int sensor = S().GetSensor_Type();
    return WriteLines(*this, MakeProjectFilePath(folder, prefix, kFileName), kLogHeader, log.GetCount(),
                      [&](long i, CCsvRow& row) {
                          LogRecord r;
                          if (!log.GetRecord(i, r)) return false;
                          // The Date column stays in the header but its cell is left empty; the
                          // records supply only a time text.
                          row.AddEmpty();
                          row.Add(r.TimeText());
                          AddSpPv(row, r.SP, sensor);
                          AddSpPv(row, r.PV, sensor);
                          row.AddFixed(r.MV, 1);
                          return true;
                      });
}

bool CLog_Data::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

// ---------------------------------------------------------------- CLog_AT

bool CLog_AT::Open(const std::string& path) {
    // Each newly opened file needs its own header, so the flag is cleared even if the object has
    // written another file before. Opening writes no line itself: the header comes with the first
    // data line.
    m_HeaderWritten = false;
    if (!OpenForWrite(path)) {
        DebugTrace("[ERROR]CSVファイル(%s)をオープンできない", path.c_str());
        return false;
    }
    return true;
}

bool CLog_AT::SaveOpenAt(const std::string& folder, const std::string& prefix) {
    return Open(MakeProjectFilePath(folder, prefix, kFileName));
}

// Differs from SaveOpenAt only in the file name. Both use the same object, path and header flag,
// so one object writes one of the two files at a time.
bool CLog_AT::SaveOpenDt(const std::string& folder, const std::string& prefix) {
    return Open(MakeProjectFilePath(folder, prefix, kDataFileName));
}

bool CLog_AT::SaveData(const std::string& date, const std::string& time, double pv, double mv, double sp) {
    try {
        // SaveOpenAt, SaveOpenDt or Open has to succeed first; a closed file is reported and
        // nothing is written.
        if (!IsOpen()) {
            DebugTrace("[ERROR]CSVファイル(%s)が開かれていない", GetPath().c_str());
            return false;
        }
        if (!m_HeaderWritten) {
            if (!WriteHeader(kLogHeader)) {
                DebugTrace("[ERROR]CSVファイル(%s)のヘッダが書き込めない", GetPath().c_str());
                return false;
            }
            // Set only after the header was written, so a failed attempt is repeated with the next
            // line instead of leaving data without a header.
            m_HeaderWritten = true;
        }
        if (!WriteRow(LogLineFields(date, time, pv, mv, sp))) {
            DebugTrace("[ERROR]CSVファイル(%s)のデータが書き込めない", GetPath().c_str());
            return false;
        }
        // Flushing after each line means that a long recording does not wait for SaveClose before
        // its lines are passed on.
        if (!Flush()) {
            DebugTrace("[ERROR]CSVファイル(%s)のデータが書き込めない", GetPath().c_str());
            return false;
        }
        return true;
    } catch (...) {
        // After an exception the file is closed, so later calls stop at the IsOpen check until it
        // is opened again. An ordinary write failure returns false but leaves the file open.
        Close();
        DebugTrace("[ERROR]CSVファイル(%s)の書き込み中に例外が発生", GetPath().c_str());
        return false;
    }
}

bool CLog_AT::SaveClose() {
    if (!Close()) {
        DebugTrace("[ERROR]CSVファイル(%s)をクローズできない", GetPath().c_str());
        return false;
    }
    return true;
}

// Returns the header as text, line end included, without touching a file. DataLine does the same
// for a row and shares LogLineFields with SaveData, so both give the same fields.
std::string CLog_AT::HeaderLine() { return JoinLine(kLogHeader); }

std::string CLog_AT::DataLine(const std::string& date, const std::string& time, double pv, double mv, double sp) {
    return JoinLine(LogLineFields(date, time, pv, mv, sp));
}

bool CLog_AT::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

bool CLog_AT::LoadData(const std::string& folder, const std::string& prefix, CLogSeries& target,
                       LogImportResult* result) {
    // Reads back the file written through SaveOpenAt, not the one from SaveOpenDt, and fills the
    // caller's series instead of the store's log.
    return ReadLogFile(*this, MakeProjectFilePath(folder, prefix, kFileName), target, result);
}

// ---------------------------------------------------------------- CModel

bool CModel::LoadData(const std::string& folder, const std::string& prefix) {
    // The context starts with the coefficients now in the store. That is what a cell for A or B
    // with fewer than five numbers falls back on: with three given, the last two keep their
    // present values.
    return ReadKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), ModelFields(), &kModelReadOrder,
                            [](ReadContext& ctx) { ctx.model = P().GetModelCoefficients(); });
}

bool CModel::SaveData(const std::string& folder, const std::string& prefix) {
    // No read order is passed here; the special sequence concerns loading only.
    return WriteKeyValueFile(*this, MakeProjectFilePath(folder, prefix, kFileName), ModelFields());
}

bool CModel::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

// ---------------------------------------------------------------- CData1/2/3

bool CData1::LoadData(const std::string& folder, const std::string& prefix) {
    return ReadSeries(*this, MakeProjectFilePath(folder, prefix, kFileName), kData1, P().Data1(), true);
}
bool CData1::SaveData(const std::string& folder, const std::string& prefix) {
    // Data1 is written even with no points, as a header alone, which ReadSeries accepts as an
    // empty series.
    return WriteSeries(*this, MakeProjectFilePath(folder, prefix, kFileName), kData1, P().Data1(),
                       P().Data1().GetCount());
}
bool CData1::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

bool CData2::LoadData(const std::string& folder, const std::string& prefix) {
    return ReadSeries(*this, MakeProjectFilePath(folder, prefix, kFileName), kData2, P().Data2(), true);
}
bool CData2::SaveData(const std::string& folder, const std::string& prefix) {
    const long count = P().Data2().GetCount();
    // With no points nothing is written and the call still counts as a success, so true does not
    // mean that a file exists.
    if (count == 0) return true;
    return WriteSeries(*this, MakeProjectFilePath(folder, prefix, kFileName), kData2, P().Data2(), count);
}
bool CData2::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

bool CData3::LoadData(const std::string& folder, const std::string& prefix) {
    // The count is not taken from this file: Data3 goes by the count of Data2, as its SaveData
    // does.
    return ReadSeries(*this, MakeProjectFilePath(folder, prefix, kFileName), kData3, P().Data3(), false);
}
bool CData3::SaveData(const std::string& folder, const std::string& prefix) {
    // Data3 has to hold a row for each point of Data2, since a row that GetRow cannot deliver
    // stops the writing. If Data2 is empty, no file is written, whatever Data3 holds.
    const long count = P().Data2().GetCount();
    if (count == 0) return true;
    return WriteSeries(*this, MakeProjectFilePath(folder, prefix, kFileName), kData3, P().Data3(), count);
}
bool CData3::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}

// ---------------------------------------------------------------- CSim_data

bool CSim_data::LoadData(const std::string& folder, const std::string& prefix) {
    const std::string path = MakeProjectFilePath(folder, prefix, kFileName);
    try {
        if (!Load(path)) {
            DebugTrace("[ERROR]CSVファイル(%s)の読み込みが失敗した", path.c_str());
            return false;
        }
        // The same list serves the header search and the column lookup, and SaveData writes it, so
        // the two directions cannot drift apart.
        const std::vector<std::string> header = SimHeader();
        // Three runs without points are written as a header line alone.
        const int headerRow = FindHeaderRow(header, true);
        if (headerRow < 0) {
            DebugTrace("[ERROR]CSVファイル(%s)にヘッダ行又はデータ行がみつからない", path.c_str());
            return false;
        }
        const int rows = GetRowCount();
        std::array<std::array<int, 4>, 3> col{};
        for (size_t g = 0; g < 3; ++g)
            for (size_t k = 0; k < 4; ++k) col[g][k] = ColumnOf(header[g * 4 + k]);

        // Count each run's points: its series ends at the first line whose four
        // cells are all empty, and no filled line may follow.
        std::array<long, 3> count{};
        for (size_t g = 0; g < 3; ++g) {
            // -1 means that the end of the run has not been found yet. It cannot be 0, because 0
            // is a valid result: a run whose first line is already empty.
            long n = -1;
            for (int row = headerRow + 1; row < rows; ++row) {
                bool allEmpty = true;
                for (size_t k = 0; k < 4; ++k)
                    if (!GetCell(col[g][k], row).empty()) allEmpty = false;
                if (n < 0) {
                    // With the header at index 0 and the first empty line at index 4, the run has
                    // 4 - 0 - 1 = 3 points. The scan goes on after that to make sure the rest of
                    // the run's cells are empty. A line with at least one filled cell counts as a
                    // point.
                    if (allEmpty) n = row - headerRow - 1;
                } else if (!allEmpty) {
                    // A gap inside a run is refused, since the points after it would otherwise be
                    // lost unnoticed. The index is raised by one so that the message counts from
                    // 1.
                    DebugTrace("[ERROR]CSVファイルの%d行に不正なデータが現れた", row + 1);
                    ClearRuns();
                    return false;
                }
            }
            // A run without an empty line reaches to the end of the file: 6 rows with the header
            // at index 0 give 5 points. At least the longest run written by SaveData ends this
            // way.
            count[g] = n < 0 ? rows - headerRow - 1 : n;
        }
        for (size_t g = 0; g < 3; ++g) {
            if (count[g] > kSeriesCapacity) {
                DebugTrace("[ERROR]Value=%ld", count[g]);
                // The limit is tested run by run, so earlier runs may already have been stored;
                // clearing all three removes them as well.
                ClearRuns();
                return false;
            }
            CSimRun& run = RunAt(g);
            for (long i = 0; i < count[g]; ++i) {
                const int row = headerRow + 1 + static_cast<int>(i);
                SeriesRow r;
                r.Time = CsvNumber(GetValue(col[g][0], row));
                r.SP = CsvNumber(GetValue(col[g][1], row));
                r.PV = CsvNumber(GetValue(col[g][2], row));
                r.MV = CsvNumber(GetValue(col[g][3], row));
                // The exception leads to the handler below, which empties the runs stored before
                // this one too.
                if (!run.SetRow(i, r)) throw CsvAccessError("row refused");
            }
            run.SetCount(count[g]);
        }
        return true;
    } catch (...) {
        ClearRuns();
        DebugTrace("[ERROR]CSVファイルの読み込み中に例外が発生 (%s)", path.c_str());
        return false;
    }
}

bool CSim_data::SaveData(const std::string& folder, const std::string& prefix) {
    // The file needs as many lines as the longest run: counts of 3, 5 and 0 give 5 lines.
    const long lines = std::max({RunAt(0).GetCount(), RunAt(1).GetCount(), RunAt(2).GetCount()});
    return WriteLines(*this, MakeProjectFilePath(folder, prefix, kFileName), SimHeader(), lines,
                      [](long i, CCsvRow& row) {
                          for (size_t g = 0; g < 3; ++g) {
                              const CSimRun& run = RunAt(g);
                              if (i >= run.GetCount()) {
                                  // A run that has ended still takes up its four cells, which
                                  // keeps the columns of the runs after it in place. LoadData
                                  // recognises the end of a run by these empty cells.
                                  for (int k = 0; k < 4; ++k) row.AddEmpty();
                                  continue;
                              }
                              SeriesRow r;
                              if (!run.GetRow(i, r)) return false;
                              row.AddFixed(r.Time, 6);
                              row.AddFixed(r.SP, 6);
                              row.AddFixed(r.PV, 6);
                              row.AddFixed(r.MV, 6);
                          }
                          return true;
                      });
}

bool CSim_data::Exists(const std::string& folder, const std::string& prefix) {
    return ProjectFileExists(MakeProjectFilePath(folder, prefix, kFileName));
}
