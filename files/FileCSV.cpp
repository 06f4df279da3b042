#include "files/FileCSV.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

#include "store/DebugTrace.h"
#include "store/NumberFormat.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// A first cell made only of these characters marks a data row: the header
// must come before it.
bool LooksLikeData(std::string_view cell) {
    if (cell.empty()) return false;
    return cell.find_first_not_of("/:-+Ee.0123456789") == std::string_view::npos;
}

// Position of the first `c` in text[from, size), or size.
size_t FindByte(const char* text, size_t from, size_t size, char c) {
    if (from >= size) return size;
    const void* at = std::memchr(text + from, c, size - from);
    return at == nullptr ? size : static_cast<size_t>(static_cast<const char*>(at) - text);
}

// A tiny sscanf: "%d" skips white space, takes a sign and at least one digit.
class Scanner {
public:
    explicit Scanner(std::string_view text) : m_Text(text) {}
    bool Int(int& value) {
        size_t p = m_Pos;
        while (p < m_Text.size() && IsBlank(m_Text[p])) ++p;
        bool negative = false;
        if (p < m_Text.size() && (m_Text[p] == '+' || m_Text[p] == '-')) negative = m_Text[p++] == '-';
        if (p >= m_Text.size() || m_Text[p] < '0' || m_Text[p] > '9') return false;
        long long v = 0;
        while (p < m_Text.size() && m_Text[p] >= '0' && m_Text[p] <= '9') {
            if (v < 100000000000LL) v = v * 10 + (m_Text[p] - '0');   // saturates far above any limit
            ++p;
        }
        if (negative) v = -v;
        value = v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : static_cast<int>(v));
        m_Pos = p;
        return true;
    }
    bool Literal(char c) {
        if (m_Pos < m_Text.size() && m_Text[m_Pos] == c) {
            ++m_Pos;
            return true;
        }
        return false;
    }

private:
    std::string_view m_Text;
    size_t m_Pos = 0;
};

// A field that must be quoted to read back whole: it holds a comma, or
// starts (after blanks) with a double quote.
bool NeedsQuotes(const std::string& field) {
    if (field.find(',') != std::string::npos) return true;
    const size_t first = field.find_first_not_of(" \t\v\f");
    return first != std::string::npos && field[first] == '"';
}

std::string Quoted(const std::string& field) {
    std::string out = "\"";
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

int ColonsAfterFirst(std::string_view text) {
    int n = 0;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i] == ':') ++n;
    return n;
}

int ClockSeconds(int h, int m, int s) {
    if (static_cast<unsigned>(h) > 47u || static_cast<unsigned>(m) > 59u || static_cast<unsigned>(s) > 59u)
        return -1;
    return h * 3600 + m * 60 + s;
}

}  // namespace

CFileCSV::CFileCSV() = default;

CFileCSV::~CFileCSV() {
    if (m_File != nullptr) {
        WritePending();
        std::fclose(m_File);
    }
}

// ---------------------------------------------------------------- reading

bool CFileCSV::Load(const std::string& path) {
    ClearRecords();
    m_Columns.clear();
    m_LoadError.clear();
    // Only a regular file is read: a FIFO would block the open (and the
    // window) until some writer came, a device could deliver bytes for ever.
    // The name is looked at first, so nothing else is even opened; the open
    // itself does not wait (O_NONBLOCK) and checks the file it got, in case
    // the name was replaced in between.
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
        m_LoadError = std::string("cannot open the file: ") + std::strerror(errno);
        DebugTrace("[ERROR]CSVファイル[%s]を開けない errno=%d", path.c_str(), errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        m_LoadError = "not a regular file";
        DebugTrace("[ERROR]CSVファイル[%s]は通常のファイルではない", path.c_str());
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        m_LoadError = std::string("cannot open the file: ") + std::strerror(errno);
        DebugTrace("[ERROR]CSVファイル[%s]を開けない errno=%d", path.c_str(), errno);
        return false;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        m_LoadError = "not a regular file";
        DebugTrace("[ERROR]CSVファイル[%s]は通常のファイルではない", path.c_str());
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // The whole file in one buffer of its size and one byte more (so that
    // the end shows at once); a file that grows meanwhile is read on to its
    // end, up to the limit.
    bool tooLarge = static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes;
    bool readError = false;
    std::string bytes;
    if (!tooLarge) {
        bytes.resize(static_cast<size_t>(st.st_size) + 1);
        size_t used = 0;
        for (;;) {
            if (used == bytes.size()) bytes.resize(std::min(bytes.size() * 2, kMaxFileBytes + 1));
            const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                readError = true;
                break;
            }
            if (n == 0) break;
            used += static_cast<size_t>(n);
            if (used > kMaxFileBytes) {
                tooLarge = true;
                break;
            }
        }
        bytes.resize(used);
    }
    ::close(fd);
    if (tooLarge) {
        m_LoadError = "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB";
        DebugTrace("[ERROR]CSVファイル[%s]が大きすぎる (%zu bytes以上)", path.c_str(), kMaxFileBytes);
        return false;
    }
    if (readError) {
        m_LoadError = "the file cannot be read";
        DebugTrace("[ERROR]CSVファイル[%s]の読み込みに失敗した", path.c_str());
        return false;
    }
    m_Text = std::move(bytes);
    return LoadText(path);
}

bool CFileCSV::LoadBytes(std::string_view bytes, const std::string& pathForTrace) {
    ClearRecords();
    m_Columns.clear();
    m_LoadError.clear();
    if (bytes.size() > kMaxFileBytes) {
        if (m_File == nullptr) m_Path = pathForTrace;
        DebugTrace("[ERROR]CSVファイル[%s]が大きすぎる", pathForTrace.c_str());
        m_LoadError = "the file is larger than " + std::to_string(kMaxFileBytes / (1024 * 1024)) + " MiB";
        return false;
    }
    m_Text.assign(bytes);
    return LoadText(pathForTrace);
}

void CFileCSV::ClearRecords() {
    m_Text.clear();
    m_Fields.clear();
    m_RowStart.assign(1, 0);
}

// Decodes m_Text (the file's bytes) in place and splits it into lines and
// fields.
bool CFileCSV::LoadText(const std::string& pathForTrace) {
    if (m_File == nullptr) m_Path = pathForTrace;   // names the file in every trace
    m_Encoding = DecodeFileTextInPlace(m_Text, &m_Replaced);
    if (m_Replaced > 0)
        DebugTrace("[ERROR]CSVファイル[%s]に変換できない文字が%zu個ある", pathForTrace.c_str(), m_Replaced);

    const char* text = m_Text.data();
    const size_t size = m_Text.size();
    // The next LF and the next CR, each searched again only once passed, so
    // a file with one kind of line end is scanned once for each kind.
    size_t nextLf = FindByte(text, 0, size, '\n');
    size_t nextCr = FindByte(text, 0, size, '\r');
    size_t pos = 0;
    while (pos < size) {
        // A line ends at LF, at CR LF, or at a CR alone (files edited on
        // old Macs, or joined from several sources). A run of CRs before an
        // LF is one line end ("\r\r\n" comes from writing CR LF through a
        // text-mode stream).
        if (nextLf < pos) nextLf = FindByte(text, pos, size, '\n');
        if (nextCr < pos) nextCr = FindByte(text, pos, size, '\r');
        size_t end = std::min(nextLf, nextCr);
        size_t next = size;
        if (end < size && text[end] == '\n') {
            next = end + 1;
        } else if (end < size) {
            next = end;
            while (next < size && text[next] == '\r') ++next;
            if (next < size && text[next] == '\n') ++next;
        }
        if (end - pos > kMaxLineBytes) {
            const size_t line = static_cast<size_t>(GetRowCount()) + 1;
            DebugTrace("[ERROR]CSVファイル[%s]の%zu行目が長すぎる", pathForTrace.c_str(), line);
            m_LoadError = "line " + std::to_string(line) + " is longer than " + std::to_string(kMaxLineBytes / 1024) +
                          " KiB";
            ClearRecords();
            return false;
        }
        if (!SplitLine(pos, end)) {
            DebugTrace("[ERROR]CSVファイル[%s]のフィールドが多すぎる", pathForTrace.c_str());
            m_LoadError = "the file holds too many fields";
            ClearRecords();
            return false;
        }
        pos = next;
    }
    return true;
}

bool CFileCSV::SplitLine(size_t begin, size_t end) {
    const char* line = m_Text.data() + begin;
    const size_t length = end - begin;
    // A line without a comma has no fields. A line with a double quote is
    // split with quoting when it is well-formed in that sense (a quote never
    // closed, or text after a closing quote, and it is split at every comma
    // as a reader that knows no quoting would).
    if (std::memchr(line, ',', length) != nullptr) {
        if (std::memchr(line, '"', length) == nullptr || !SplitQuoted(begin, end, false))
            SplitPlain(begin, end);
        else
            SplitQuoted(begin, end, true);
    }
    if (m_Fields.size() > kMaxTotalFields) return false;
    m_RowStart.push_back(static_cast<std::uint32_t>(m_Fields.size()));
    return true;
}

// Splits at every comma; each field is trimmed of blanks.
void CFileCSV::SplitPlain(size_t begin, size_t end) {
    const char* text = m_Text.data();
    size_t start = begin;
    for (;;) {
        const size_t comma = FindByte(text, start, end, ',');
        size_t b = start;
        size_t e = comma;
        while (b < e && IsBlank(text[b])) ++b;
        while (e > b && IsBlank(text[e - 1])) --e;
        m_Fields.push_back({static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e - b)});
        if (comma == end) return;
        start = comma + 1;
    }
}

// Standard CSV quoting: a field whose first non-blank character is a double
// quote runs to the closing quote, may hold commas, and carries a doubled
// quote as one quote; its text is taken as it stands (not trimmed). Other
// fields are split and trimmed as usual. Without `write` it only tells
// whether the line is well-formed; with `write` it adds the fields, taking
// the doubled quotes out of the text in place (the result is never longer).
bool CFileCSV::SplitQuoted(size_t begin, size_t end, bool write) {
    char* text = m_Text.data();
    size_t pos = begin;
    for (;;) {
        size_t p = pos;
        while (p < end && IsBlank(text[p])) ++p;
        if (p < end && text[p] == '"') {
            size_t q = p + 1;
            size_t w = q;
            bool closed = false;
            while (q < end) {
                if (text[q] == '"') {
                    if (q + 1 < end && text[q + 1] == '"') {
                        if (write) text[w] = '"';
                        ++w;
                        q += 2;
                        continue;
                    }
                    closed = true;
                    ++q;
                    break;
                }
                if (write) text[w] = text[q];
                ++w;
                ++q;
            }
            if (!closed) return false;
            while (q < end && IsBlank(text[q])) ++q;
            if (q != end && text[q] != ',') return false;
            if (write) m_Fields.push_back({static_cast<std::uint32_t>(p + 1), static_cast<std::uint32_t>(w - p - 1)});
            if (q == end) return true;
            pos = q + 1;
            continue;
        }
        const size_t comma = FindByte(text, pos, end, ',');
        if (write) {
            size_t b = pos;
            size_t e = comma;
            while (b < e && IsBlank(text[b])) ++b;
            while (e > b && IsBlank(text[e - 1])) --e;
            m_Fields.push_back({static_cast<std::uint32_t>(b), static_cast<std::uint32_t>(e - b)});
        }
        if (comma == end) return true;
        pos = comma + 1;
    }
}

void CFileCSV::AddRecord(const std::vector<std::string>& fields) {
    for (const std::string& f : fields) {
        m_Fields.push_back({static_cast<std::uint32_t>(m_Text.size()), static_cast<std::uint32_t>(f.size())});
        m_Text += f;
    }
    m_RowStart.push_back(static_cast<std::uint32_t>(m_Fields.size()));
}

CRecordSet CFileCSV::GetRecord(int row) const {
    if (row < 0 || row >= GetRowCount()) throw std::out_of_range("CSV row");
    std::vector<std::string> fields;
    for (size_t i = m_RowStart[static_cast<size_t>(row)]; i < m_RowStart[static_cast<size_t>(row) + 1]; ++i)
        fields.emplace_back(Text(m_Fields[i]));
    return CRecordSet(std::move(fields));
}

int CFileCSV::FindHeaderRow(const std::vector<std::string>& names, bool allowLastRow) {
    m_Columns.clear();
    if (names.empty()) return -1;
    const int rows = GetRowCount();
    const int end = allowLastRow ? rows : rows - 1;   // at least one line must follow the header
    for (int r = 0; r < end; ++r) {
        const int count = static_cast<int>(m_RowStart[static_cast<size_t>(r) + 1] - m_RowStart[static_cast<size_t>(r)]);
        if (count == 0) continue;
        if (LooksLikeData(GetValue(0, r))) return -1;
        m_Columns.clear();
        size_t found = 0;
        for (int c = 0; c < count; ++c) {
            const std::string_view cell = GetCell(c, r);
            for (const std::string& name : names) {
                if (cell == name && m_Columns.find(name) == m_Columns.end()) {
                    m_Columns[name] = c;
                    ++found;
                    break;
                }
            }
            if (found == names.size()) return r;
        }
    }
    m_Columns.clear();
    return -1;
}

int CFileCSV::FindHeaderRowLoose(const std::vector<std::string>& names) {
    m_Columns.clear();
    if (names.empty()) return -1;
    std::vector<std::string> lowerNames;
    lowerNames.reserve(names.size());
    for (const std::string& n : names) lowerNames.push_back(Lower(n));
    const int rows = GetRowCount();
    for (int r = 0; r < rows - 1; ++r) {
        const int count = static_cast<int>(m_RowStart[static_cast<size_t>(r) + 1] - m_RowStart[static_cast<size_t>(r)]);
        if (count == 0) continue;
        if (LooksLikeData(GetCell(0, r))) return -1;
        m_Columns.clear();
        size_t found = 0;
        for (int c = 0; c < count; ++c) {
            const std::string cell = Lower(GetCell(c, r));
            for (size_t k = 0; k < names.size(); ++k) {
                if (cell.find(lowerNames[k]) == std::string::npos) continue;
                // The cell belongs to the first name it contains, even when that
                // name already has a column.
                if (m_Columns.find(names[k]) == m_Columns.end()) {
                    m_Columns[names[k]] = c;
                    ++found;
                }
                break;
            }
            if (found == names.size()) return r;
        }
    }
    m_Columns.clear();
    return -1;
}

int CFileCSV::ColumnOf(const std::string& name) {
    auto it = m_Columns.find(name);
    if (it != m_Columns.end()) return it->second;
    m_Columns[name] = 0;
    return 0;
}

void CFileCSV::ThrowUndefinedPosition(int column, int row) const {
    if (row < 0) throw CsvAccessError("negative row");
    DebugTrace("[ERROR]CSVファイル[%s]のデータが定義されていない位置（行[%d]列[%d]）をアクセスしようとした",
               m_Path.c_str(), row + 1, column + 1);
    throw CsvAccessError("undefined position");
}

void CFileCSV::ThrowMissingValue(int column, int row) const {
    DebugTrace("[ERROR]CSVファイル[%s]に値が欠落している個所（行[%d]列[%d]）が見つかった", m_Path.c_str(), row + 1,
               column + 1);
    throw CsvAccessError("missing value");
}

// ---------------------------------------------------------------- writing

bool CFileCSV::OpenForWrite(const std::string& path) {
    if (m_File != nullptr) Close();
    if (path.empty()) return false;
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        const std::string folder = path.substr(0, slash);
        struct stat st;
        if (::stat(folder.c_str(), &st) != 0) {
            if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
                DebugTrace("[ERROR]フォルダ[%s]が作成できません", folder.c_str());
                return false;
            }
        }
    }
    m_Path = path;
    m_File = std::fopen(path.c_str(), "wb");
    if (m_File == nullptr) {
        DebugTrace("[ERROR]CSVファイル[%s]が書き込めません", path.c_str());
        return false;
    }
    m_Written = 0;
    m_WroteCp932Text = false;
    m_WriteUtf8 = false;
    m_Pending.clear();
    return true;
}

bool CFileCSV::WriteLine(const CCsvRow& row) {
    if (row.Plain()) {
        // 7-bit text without comma, quote or line end: these bytes are the
        // line in CP932 and in UTF-8 alike.
        m_Pending += row.Joined();
    } else {
        std::string line;
        for (int i = 0; i < row.Count(); ++i) {
            const std::string field(row.Field(i));
            // A line end inside a field would split the line; nothing can carry it.
            if (field.find_first_of("\r\n") != std::string::npos) {
                DebugTrace("[ERROR]CSVファイル[%s]の%d列目に改行を含む値[%s]は書けない", m_Path.c_str(), i + 1,
                           field.c_str());
                return false;
            }
            if (i > 0) line.push_back(',');
            // A comma inside a field (a log path such as "/data/a,b.csv") is
            // carried by quoting that one field; every other field is written
            // as it stands, as before.
            line += NeedsQuotes(field) ? Quoted(field) : field;
        }
        std::string bytes;
        if (m_WriteUtf8) {
            bytes = line;
        } else if (EncodeCp932(line, bytes)) {
            for (unsigned char c : bytes)
                if (c >= 0x80) {
                    m_WroteCp932Text = true;
                    break;
                }
        } else if (!m_WroteCp932Text && IsValidUtf8(line)) {
            // A text CP932 cannot hold (say a path with accented letters): the
            // file goes on in UTF-8, which our reader recognises. Everything
            // written before was 7-bit, so the file stays in one encoding.
            DebugTrace("CSVファイル[%s]はCP932で表せない文字を含むためUTF-8で書く", m_Path.c_str());
            m_WriteUtf8 = true;
            bytes = line;
        } else {
            DebugTrace("[ERROR]CSVファイル[%s]に書けない文字がある", m_Path.c_str());
            return false;
        }
        m_Pending += bytes;
    }
    const size_t before = m_Pending.size();
    m_Pending += "\r\n";
    m_Written += static_cast<long>(before + 2);   // only its being non-zero counts
    // The lines go to the file in blocks of about 64 KiB.
    if (m_Pending.size() >= kPendingBytes) return WritePending();
    return true;
}

bool CFileCSV::WritePending() {
    if (m_Pending.empty()) return true;
    const bool ok = std::fwrite(m_Pending.data(), 1, m_Pending.size(), m_File) == m_Pending.size();
    m_Pending.clear();
    return ok;
}

bool CFileCSV::WriteHeader(const std::vector<std::string>& fields) {
    m_Scratch.Clear();
    for (const std::string& f : fields) m_Scratch.Add(f);
    return WriteHeader(m_Scratch);
}

bool CFileCSV::WriteHeader(const CCsvRow& row) {
    if (m_File == nullptr) return false;
    if (!WriteLine(row)) {
        Close();
        return false;
    }
    return true;
}

bool CFileCSV::WriteRow(const std::vector<std::string>& fields) {
    m_Scratch.Clear();
    for (const std::string& f : fields) m_Scratch.Add(f);
    return WriteRow(m_Scratch);
}

bool CFileCSV::WriteRow(const CCsvRow& row) {
    if (m_File == nullptr) return false;
    if (m_Written == 0) {
        // A data line must follow a header.
        Close();
        return false;
    }
    if (!WriteLine(row)) {
        Close();
        return false;
    }
    return true;
}

bool CFileCSV::Flush() {
    if (m_File == nullptr) return false;
    const bool written = WritePending();
    return std::fflush(m_File) == 0 && written;
}

bool CFileCSV::Close() {
    if (m_File == nullptr) return true;
    const bool written = WritePending();
    const bool flushed = std::fflush(m_File) == 0 && std::ferror(m_File) == 0;
    const bool closed = std::fclose(m_File) == 0;
    m_File = nullptr;
    if (!written || !flushed || !closed) {
        DebugTrace("[ERROR]CSVファイル[%s]のクローズ時に書き込みが失敗した", m_Path.c_str());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- rows

void CCsvRow::StartField(size_t room) {
    const size_t need = m_Size + 1 + room;
    if (need > m_Capacity) {
        const size_t capacity = std::max(need, m_Capacity * 2 + 256);
        std::unique_ptr<char[]> text(new char[capacity]);
        if (m_Size > 0) std::memcpy(text.get(), m_Text.get(), m_Size);
        m_Text = std::move(text);
        m_Capacity = capacity;
    }
    if (!m_Ends.empty()) m_Text[m_Size++] = ',';
}

void CCsvRow::Add(std::string_view field) {
    StartField(field.size());
    for (const char c : field) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 0x80) {
            m_Plain = false;
            break;
        }
    }
    if (!field.empty()) std::memcpy(m_Text.get() + m_Size, field.data(), field.size());
    m_Size += field.size();
    EndField();
}

void CCsvRow::AddFixed(double value, int decimals) {
    StartField(kMaxFixedChars);
    m_Size += FormatFixedTo(m_Text.get() + m_Size, value, decimals);
    EndField();
}

void CCsvRow::AddInt(long long value) {
    StartField(24);
    const auto result = std::to_chars(m_Text.get() + m_Size, m_Text.get() + m_Size + 24, value);
    m_Size = static_cast<size_t>(result.ptr - m_Text.get());
    EndField();
}

std::string_view CCsvRow::Field(int i) const {
    const size_t index = static_cast<size_t>(i);
    const size_t begin = index == 0 ? 0 : m_Ends[index - 1] + 1;
    return Joined().substr(begin, m_Ends[index] - begin);
}

// ---------------------------------------------------------------- text helpers

int CFileCSV::ParseClock(std::string_view text) {
    if (text.size() > 8) return -1;
    if (ColonsAfterFirst(text) != 2) return -1;
    int h = 0, m = 0, s = 0;
    Scanner sc(text);
    if (sc.Int(h) && sc.Literal(':') && sc.Int(m) && sc.Literal(':')) sc.Int(s);
    return ClockSeconds(h, m, s);
}

int CFileCSV::ParseClockFraction(std::string_view text) {
    if (text.size() > 12) return -1;
    int h = 0, m = 0, s = 0, f = 0;
    Scanner sc(text);
    switch (ColonsAfterFirst(text)) {
        case 0:
            if (sc.Int(s) && sc.Literal('.')) sc.Int(f);
            break;
        case 1:
            if (sc.Int(m) && sc.Literal(':') && sc.Int(s) && sc.Literal('.')) sc.Int(f);
            break;
        case 2:
            if (sc.Int(h) && sc.Literal(':') && sc.Int(m) && sc.Literal(':') && sc.Int(s) && sc.Literal('.'))
                sc.Int(f);
            break;
        default:
            break;   // nothing read: every part stays 0
    }
    (void)f;   // the fraction is read and dropped
    return ClockSeconds(h, m, s);
}

std::vector<std::string> CFileCSV::SplitFields(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        if (!text.empty()) parts.emplace_back(text);
        return parts;
    }
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string_view::npos) break;
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    if (start < text.size()) parts.emplace_back(text.substr(start));
    return parts;
}

std::string MakeProjectFilePath(const std::string& folder, const std::string& prefix, const std::string& fileName) {
    std::string path = folder;
    if (path.empty() || path.back() != '/') path.push_back('/');
    path += prefix;
    path.push_back('_');
    path += fileName;
    return path;
}

bool ProjectFileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
