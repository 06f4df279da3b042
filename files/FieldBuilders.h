#pragma once
// Builders for the entries of the key/value file tables: one per combination
// of printed format and reading rule that the files use.

#include <functional>
#include <string>
#include <utility>

#include "files/CsvFormat.h"
#include "files/KeyValueFile.h"

namespace files_detail {

// "%f" / setter (a float field: the number is narrowed first).
inline KeyField FloatSetter(std::string key, std::function<float()> get, std::function<bool(float)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatF6(get()); },
            [set](const std::string& c, ReadContext&) { return set(ToFloat(CsvNumber(c))); }};
}

// "%f" / direct (a float field stored unchecked).
inline KeyField FloatDirect(std::string key, std::function<float()> get, std::function<void(float)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatF6(get()); },
            [set](const std::string& c, ReadContext&) {
                set(ToFloat(CsvNumber(c)));
                return true;
            }};
}

// "%f" / setter of a double field.
inline KeyField DoubleSetter(std::string key, std::function<double()> get, std::function<bool(double)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatF6(get()); },
            [set](const std::string& c, ReadContext&) { return set(CsvNumber(c)); }};
}

// "%f" / direct of a double field.
inline KeyField DoubleDirect(std::string key, std::function<double()> get, std::function<void(double)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatF6(get()); },
            [set](const std::string& c, ReadContext&) {
                set(CsvNumber(c));
                return true;
            }};
}

// "%ld" of the truncated float / setter (as float).
inline KeyField TruncSetter(std::string key, std::function<float()> get, std::function<bool(float)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatTruncated(get()); },
            [set](const std::string& c, ReadContext&) { return set(ToFloat(CsvNumber(c))); }};
}

// "%ld" of the truncated float / direct (as float).
inline KeyField TruncDirect(std::string key, std::function<float()> get, std::function<void(float)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatTruncated(get()); },
            [set](const std::string& c, ReadContext&) {
                set(ToFloat(CsvNumber(c)));
                return true;
            }};
}

// "%d" / setter (integer).
inline KeyField IntSetter(std::string key, std::function<int()> get, std::function<bool(int)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatInt(get()); },
            [set](const std::string& c, ReadContext&) { return set(CsvInteger(c)); }};
}

// "%d" / direct low..high: out of range fails the read, in range is stored.
inline KeyField IntDirectRange(std::string key, int low, int high, std::function<int()> get,
                               std::function<bool(int)> set) {
    std::string name = key;
    return {std::move(key), CellRule::Number, [get] { return FormatInt(get()); },
            [set, low, high, name](const std::string& c, ReadContext&) {
                const int v = CsvInteger(c);
                return InDirectRange(v, low, high, name.c_str()) && set(v);
            }};
}

// "%d" / direct (integer), stored unchecked.
inline KeyField IntDirect(std::string key, std::function<int()> get, std::function<void(int)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatInt(get()); },
            [set](const std::string& c, ReadContext&) {
                set(CsvInteger(c));
                return true;
            }};
}

// "%d" (0 or 1) / flag: true when the number equals 1.
inline KeyField FlagField(std::string key, std::function<bool()> get, std::function<void(bool)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatInt(get() ? 1 : 0); },
            [set](const std::string& c, ReadContext&) {
                set(CsvFlag(c));
                return true;
            }};
}

// "%d" (0 or 1) / integer flag: any non-zero integer is true.
inline KeyField IntegerFlagField(std::string key, std::function<bool()> get, std::function<void(bool)> set) {
    return {std::move(key), CellRule::Number, [get] { return FormatInt(get() ? 1 : 0); },
            [set](const std::string& c, ReadContext&) {
                set(CsvIntegerFlag(c));
                return true;
            }};
}

// "%s" / text.
inline KeyField TextField(std::string key, CellRule rule, std::function<std::string()> get,
                          std::function<void(const std::string&)> set) {
    return {std::move(key), rule, std::move(get),
            [set](const std::string& c, ReadContext&) {
                set(c);
                return true;
            }};
}

}  // namespace files_detail
