#pragma once
// Minimal JSON writer for varnex-cli's --json output. Numbers are written
// with '.' whatever the locale; NaN and infinities become null.

#include <string>
#include <string_view>
#include <vector>

namespace varnex::cli {

class JsonWriter {
public:
    JsonWriter& BeginObject();
    JsonWriter& EndObject();
    JsonWriter& BeginArray();
    JsonWriter& EndArray();
    JsonWriter& Key(std::string_view key);
    JsonWriter& String(std::string_view value);
    JsonWriter& Number(double value);     // shortest text that reads back the same
    JsonWriter& Int(long long value);
    JsonWriter& Bool(bool value);
    JsonWriter& Null();

    // Shorthands: Key + value.
    JsonWriter& Field(std::string_view key, std::string_view value) { return Key(key).String(value); }
    JsonWriter& Field(std::string_view key, const char* value) { return Key(key).String(value); }
    JsonWriter& Field(std::string_view key, double value) { return Key(key).Number(value); }
    JsonWriter& Field(std::string_view key, int value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, long value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, long long value) { return Key(key).Int(value); }
    JsonWriter& Field(std::string_view key, bool value) { return Key(key).Bool(value); }

    // Inserts an already formatted JSON value (for nesting another writer's output).
    JsonWriter& Raw(std::string_view json);

    const std::string& Text() const { return m_Out; }

private:
    void BeforeValue();
    std::string m_Out;
    std::vector<bool> m_First;   // per open container: no element written yet
    bool m_AfterKey = false;
};

std::string JsonEscape(std::string_view text);

}  // namespace varnex::cli
