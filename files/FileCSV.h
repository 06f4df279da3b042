#pragma once
// Base of every project CSV file: reads a whole file into rows of trimmed
// text fields, finds the header row by the names it must hold, hands out
// cells with position and emptiness checks, and writes comma-separated lines.
// Lines end with LF, CR LF or a CR alone. A field is written in double quotes
// (a quote inside doubled) only when it holds a comma or starts with a quote;
// the reader takes such a well-formed quoted field whole. Every other field,
// and every line whose quotes are not well-formed, is split at each comma as
// before, so files without such fields read and write exactly as always.
//
// Reading (a reader catches every exception around its whole body):
//   CFileCSV csv;
//   if (!csv.Load(path)) return false;                 // UTF-8 or CP932, decided per file
//   int row = csv.FindHeaderRow({"H", "I", "J", "K"});  // -1: no header before the data
//   int colH = csv.ColumnOf("H");
//   double t = ParseDouble(csv.GetValue(colH, row + 1)); // throws CsvAccessError when absent/empty
// The cells are views into the file's text, valid until the next Load.
// Writing (CP932, CR LF line ends):
//   CFileCSV csv;
//   if (!csv.OpenForWrite(MakeProjectFilePath(folder, prefix, "Data1.csv"))) return false;
//   csv.WriteHeader({"H", "I", "J", "K"});
//   csv.WriteRow({...});
//   csv.Close();                                       // false when the data did not reach the disk

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "files/TextCodec.h"

// A missing or out-of-range cell. Thrown by GetCell/GetValue and caught by
// every file reader, so a bad cell fails the read of that one file.
class CsvAccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The trimmed fields of one line; a line without any comma has none. A copy
// of one row of a loaded file (the file itself keeps all its text in one
// buffer).
class CRecordSet {
public:
    CRecordSet() = default;
    explicit CRecordSet(std::vector<std::string> fields) : m_Fields(std::move(fields)) {}
    int GetCount() const { return static_cast<int>(m_Fields.size()); }
    const std::string& GetField(int column) const { return m_Fields[static_cast<size_t>(column)]; }
    const std::vector<std::string>& Fields() const { return m_Fields; }

private:
    std::vector<std::string> m_Fields;
};

// One line to write, built field by field straight into its text (the
// writers of the series files format millions of numbers this way, without
// a string per field).
//   CCsvRow row;
//   row.AddFixed(12.5, 6);   // "12.500000"
//   row.Add("text");         // quoted by the writer when it holds a comma
//   csv.WriteRow(row);
class CCsvRow {
public:
    CCsvRow() = default;
    CCsvRow(const CCsvRow&) = delete;
    CCsvRow& operator=(const CCsvRow&) = delete;

    void Clear() {
        m_Size = 0;
        m_Ends.clear();
        m_Plain = true;
    }
    // A field as it stands.
    void Add(std::string_view field);
    // printf "%.*f" of the value.
    void AddFixed(double value, int decimals);
    // A decimal integer.
    void AddInt(long long value);
    void AddEmpty() {
        StartField(0);
        EndField();
    }

    int Count() const { return static_cast<int>(m_Ends.size()); }
    std::string_view Field(int i) const;
    // The fields joined by commas.
    std::string_view Joined() const { return std::string_view(m_Text.get(), m_Size); }
    // True when every field is 7-bit text without comma, quote, CR or LF:
    // the joined text is then the line as written, in any encoding.
    bool Plain() const { return m_Plain; }

private:
    // Adds the comma before a field that is not the first and makes room
    // for `room` more characters.
    void StartField(size_t room);
    void EndField() { m_Ends.push_back(static_cast<std::uint32_t>(m_Size)); }

    std::unique_ptr<char[]> m_Text;
    size_t m_Size = 0;
    size_t m_Capacity = 0;
    std::vector<std::uint32_t> m_Ends;   // end of each field in m_Text
    bool m_Plain = true;
};

class CFileCSV {
public:
    // Limits on what Load accepts, so that garbage cannot exhaust memory.
    // Real project and logger files stay far below them (60000 lines of a few
    // dozen fields). Our choice: 256 MiB per file, 1 MiB per line, 8 million fields.
    static constexpr size_t kMaxFileBytes = 256u * 1024u * 1024u;
    static constexpr size_t kMaxLineBytes = 1024u * 1024u;
    static constexpr size_t kMaxTotalFields = 8u * 1024u * 1024u;
    // Written lines are handed to the file in blocks of this size.
    static constexpr size_t kPendingBytes = 64u * 1024u;

    CFileCSV();
    virtual ~CFileCSV();
    CFileCSV(const CFileCSV&) = delete;
    CFileCSV& operator=(const CFileCSV&) = delete;

    // ---- Reading ----
    // Reads the whole file; false when it cannot be opened or read, is not a
    // regular file (a FIFO or device is refused without waiting on it), or
    // breaks one of the limits above (traced, reason in GetLoadError).
    // Earlier records are discarded first.
    bool Load(const std::string& path);
    // The same from bytes in memory (the path is only used in traces).
    bool LoadBytes(std::string_view bytes, const std::string& pathForTrace = "");
    // Appends one record holding the given fields.
    void AddRecord(const std::vector<std::string>& fields);

    int GetRowCount() const { return static_cast<int>(m_RowStart.size()) - 1; }
    // A copy of one row's fields; std::out_of_range for a row the file does not hold.
    CRecordSet GetRecord(int row) const;
    TextEncoding GetEncoding() const { return m_Encoding; }
    size_t GetReplacedBytes() const { return m_Replaced; }
    // Short English reason of the last failed Load/LoadBytes ("" after success).
    const std::string& GetLoadError() const { return m_LoadError; }

    // Exact, case-sensitive header search; fills the column map. Returns the
    // header row or -1. Throws CsvAccessError when a visited row's first cell
    // is empty. With `allowLastRow` the header may be the file's last line
    // (a series file without data lines).
    int FindHeaderRow(const std::vector<std::string>& names, bool allowLastRow = false);
    // Case-insensitive substring header search of the log import.
    int FindHeaderRowLoose(const std::vector<std::string>& names);
    // Column recorded for the name by the header search; an unknown name is
    // entered with column 0.
    int ColumnOf(const std::string& name);

    // Cell text (may be empty). Throws CsvAccessError for a position that the
    // file does not hold.
    std::string_view GetCell(int column, int row) const {
        if (row >= 0 && row < GetRowCount() && column >= 0) {
            const size_t at = m_RowStart[static_cast<size_t>(row)] + static_cast<size_t>(column);
            if (at < m_RowStart[static_cast<size_t>(row) + 1]) return Text(m_Fields[at]);
        }
        ThrowUndefinedPosition(column, row);
    }
    // As GetCell, and an empty cell throws too (missing value).
    std::string_view GetValue(int column, int row) const {
        const std::string_view cell = GetCell(column, row);
        if (cell.empty()) ThrowMissingValue(column, row);
        return cell;
    }

    // ---- Writing ----
    // Creates the folder if missing (one level), then creates or truncates the
    // file. False for an empty path or when either step fails (traced).
    bool OpenForWrite(const std::string& path);
    // A field holding CR or LF is refused (false, file closed): no line can
    // carry it. A field with a comma is quoted.
    bool WriteHeader(const std::vector<std::string>& fields);
    bool WriteHeader(const CCsvRow& row);
    // Refuses (closing the file) while nothing has been written yet.
    bool WriteRow(const std::vector<std::string>& fields);
    bool WriteRow(const CCsvRow& row);
    // Pushes the written lines to the disk now (the log writer after each line).
    bool Flush();
    // Closes the file; false when buffered data could not be written.
    bool Close();
    bool IsOpen() const { return m_File != nullptr; }
    const std::string& GetPath() const { return m_Path; }

    // ---- Text helpers ----
    // "H:M:S" (hours 0..47) to seconds; -1 when invalid.
    static int ParseClock(std::string_view text);
    // "S.f", "M:S.f" or "H:M:S.f" to whole seconds; -1 when invalid.
    static int ParseClockFraction(std::string_view text);
    // Splits at every separator; a trailing part is kept only when not empty.
    static std::vector<std::string> SplitFields(std::string_view text, std::string_view separator);

protected:
    std::map<std::string, int> m_Columns;

private:
    // One field: its place in m_Text.
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    std::string_view Text(Span span) const { return std::string_view(m_Text.data() + span.offset, span.size); }
    [[noreturn]] void ThrowUndefinedPosition(int column, int row) const;
    [[noreturn]] void ThrowMissingValue(int column, int row) const;
    void ClearRecords();
    // Splits the line m_Text[begin, end) into fields; false when the file
    // holds too many fields.
    bool SplitLine(size_t begin, size_t end);
    void SplitPlain(size_t begin, size_t end);
    bool SplitQuoted(size_t begin, size_t end, bool write);
    bool LoadText(const std::string& pathForTrace);
    bool WriteLine(const CCsvRow& row);
    // Hands the lines gathered in m_Pending to the file.
    bool WritePending();

    // Every field of the file lies in m_Text (the decoded text; quoted fields
    // are unescaped in place); row r's fields are m_Fields[m_RowStart[r] ..
    // m_RowStart[r + 1]).
    std::string m_Text;
    std::vector<Span> m_Fields;
    std::vector<std::uint32_t> m_RowStart{0};

    std::FILE* m_File = nullptr;
    std::string m_Path;
    TextEncoding m_Encoding = TextEncoding::Ascii;
    size_t m_Replaced = 0;
    std::string m_LoadError;
    long m_Written = 0;
    bool m_WroteCp932Text = false;   // a non-ASCII CP932 byte is in the file
    bool m_WriteUtf8 = false;        // the file switched to UTF-8 (see WriteLine)
    std::string m_Pending;           // lines written but not yet handed to the file
    CCsvRow m_Scratch;               // a row of text fields on its way to WriteLine
};

// "<folder>/<prefix>_<file>", e.g. ("/w", "PJ1", "Set.csv") -> "/w/PJ1_Set.csv".
std::string MakeProjectFilePath(const std::string& folder, const std::string& prefix,
                                const std::string& fileName);

// True when the path names an existing regular file.
bool ProjectFileExists(const std::string& path);
