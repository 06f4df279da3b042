/*
 * Handles files of one header line and one data line, driven by a table of KeyField entries.
 * Writing takes keys and values from the same table and leaves the file steps to WriteLines.
 * Reading finds the header by those keys, then hands each cell to its entry's read callback, with
 * one ReadContext shared by the whole pass.
 */
#include "files/KeyValueFile.h"

#include <exception>

#include "store/DebugTrace.h"

namespace files_detail {

bool WriteKeyValueFile(CFileCSV& csv, const std::string& path, const std::vector<KeyField>& fields) {
    std::vector<std::string> header;
    header.reserve(fields.size());
    for (const KeyField& f : fields) header.push_back(f.key);
    // Values follow table order, as the header does, so each lands under its own key.
    return WriteLines(csv, path, header, 1, [&fields](long, CCsvRow& row) {
        for (const KeyField& f : fields) row.Add(f.write());
        return true;
    });
}

bool ReadKeyValueFile(CFileCSV& csv, const std::string& path, const std::vector<KeyField>& fields,
                      const std::vector<size_t>* order, const std::function<void(ReadContext&)>& prepare) {
    try {
        if (!csv.Load(path)) {
            DebugTrace("[ERROR]CSVファイル(%s)の読み込みが失敗した", path.c_str());
            return false;
        }
        std::vector<std::string> keys;
        keys.reserve(fields.size());
        for (const KeyField& f : fields) keys.push_back(f.key);
        const int header = csv.FindHeaderRow(keys);
        if (header < 0) {
            DebugTrace("[ERROR]CSVファイル(%s)にヘッダ行又はデータ行がみつからない", path.c_str());
            return false;
        }
        ReadContext ctx;
        if (prepare) prepare(ctx);
        const int row = header + 1;
        const size_t n = order != nullptr ? order->size() : fields.size();
        for (size_t i = 0; i < n; ++i) {
            // With order {2, 0}, entry 2 is read first, then 0, and the rest are left unread. An
            // index past the table throws from at() and fails the read.
            const KeyField& f = fields.at(order != nullptr ? (*order)[i] : i);
            const int column = csv.ColumnOf(f.key);
            // Only a Text cell may be empty; for other rules GetValue throws into the handler
            // below.
            const std::string cell(f.rule == CellRule::Text ? csv.GetCell(column, row) : csv.GetValue(column, row));
            if (!f.read(cell, ctx)) {
                DebugTrace("[ERROR]CSVファイル(%s)の%sの値[%s]が受け付けられない", path.c_str(), f.key.c_str(),
                           cell.c_str());
                return false;
            }
        }
        return true;
    } catch (const std::exception&) {
        DebugTrace("[ERROR]CSVファイルの読み込み中に例外が発生 (%s)", path.c_str());
        return false;
    } catch (...) {
        DebugTrace("[ERROR]CSVファイルの読み込み中に例外が発生 (%s)", path.c_str());
        return false;
    }
}

// Both bounds are accepted: with 0..3, 3 passes and 4 is refused.
bool InDirectRange(int value, int low, int high, const char* key) {
    if (value < low || value > high) {
        DebugTrace("%s [ERROR]Value=%d", key, value);
        return false;
    }
    return true;
}

}  // namespace files_detail
