#pragma once
// The shared mechanism of the key/value files (Set.csv, Log_condition.csv,
// Sim_condition.csv, Else.csv) and Model.csv: one header line of keys and one
// data line of values. Each file is described by a table of fields, one entry
// per key: how its cell is taken, how its value is written from the store and
// how a read value is handed to the store.
//
//   std::vector<KeyField> fields = {...};
//   WriteKeyValueFile(csv, path, fields);
//   ReadKeyValueFile(csv, path, fields);            // keys in table order
//   ReadKeyValueFile(csv, path, fields, &order);    // another reading order

#include <functional>
#include <string>
#include <vector>

#include "files/FileCSV.h"
#include "store/DebugTrace.h"
#include "store/SimRun.h"
#include "store/Store.h"

namespace files_detail {

// How a cell is taken from the data line.
enum class CellRule {
    Number,         // must not be empty
    Text,           // may be empty
    TextRequired,   // must not be empty
};

// Values gathered while one file is read, for fields that are stored together.
struct ReadContext {
    SimResult result;            // the ten result members of a simulation run
    ModelCoefficients model;     // A, B and C of Model.csv
    float pvRangeMin = 0.0f;     // the model page's chart ranges, stored as a group
    float pvRangeMax = 0.0f;
    float timeRangeMin = 0.0f;
    float timeRangeMax = 0.0f;
};

struct KeyField {
    std::string key;
    CellRule rule;
    std::function<std::string()> write;
    // Stores the value of the cell; false when the store refuses it.
    std::function<bool(const std::string& cell, ReadContext& ctx)> read;
};

// The common writer sequence: header of every key, one line of values.
bool WriteKeyValueFile(CFileCSV& csv, const std::string& path, const std::vector<KeyField>& fields);

// The common writer sequence for a file of `lines` data lines; `line(i, row)`
// adds the fields of line i to the (empty) row and returns false when the
// store refuses.
template <typename LineFn>
bool WriteLines(CFileCSV& csv, const std::string& path, const std::vector<std::string>& header, long lines,
                LineFn line) {
    try {
        if (!csv.OpenForWrite(path)) {
            DebugTrace("[ERROR]CSVファイル(%s)をオープンできない", path.c_str());
            return false;
        }
        if (!csv.WriteHeader(header)) {
            DebugTrace("[ERROR]CSVファイル(%s)のヘッダが書き込めない", path.c_str());
            return false;
        }
        CCsvRow row;
        for (long i = 0; i < lines; ++i) {
            row.Clear();
            if (!line(i, row)) {
                csv.Close();
                return false;
            }
            if (!csv.WriteRow(row)) {
                DebugTrace("[ERROR]CSVファイル(%s)のデータが書き込めない", path.c_str());
                return false;
            }
        }
        if (!csv.Close()) {
            DebugTrace("[ERROR]CSVファイル(%s)をクローズできない", path.c_str());
            return false;
        }
        return true;
    } catch (...) {
        csv.Close();
        DebugTrace("[ERROR]CSVファイル(%s)の書き込み中に例外が発生", path.c_str());
        return false;
    }
}

// The common reader sequence. `order` lists table indexes in reading order
// (nullptr = table order). `prepare` runs after the header was found, before
// the first value is read. The first refusal ends the read; values stored
// before it stay.
bool ReadKeyValueFile(CFileCSV& csv, const std::string& path, const std::vector<KeyField>& fields,
                      const std::vector<size_t>* order = nullptr,
                      const std::function<void(ReadContext&)>& prepare = nullptr);

// A value of a "direct n..m" column: in range, or traced and refused.
bool InDirectRange(int value, int low, int high, const char* key);

}  // namespace files_detail
