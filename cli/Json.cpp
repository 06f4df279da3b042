/*
 * Builds JSON text by appending to one string, with a stack that holds a flag per open container
 * to decide where commas go. Every value and key passes through BeforeValue before it is written.
 * Nesting is not checked: callers must pair Begin with End and follow each Key with one value.
 */
#include "cli/Json.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace varnex::cli {

std::string JsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    // Unsigned matters: as signed char, UTF-8 bytes from 0x80 up would be negative and be escaped
    // as control characters. They pass through unchanged.
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

// A value right after its key takes no comma; otherwise every element but the container's first
// does. For {"a":1,"b":2}, Key("a") clears the first flag, Int(1) only clears m_AfterKey, and
// Key("b") writes the comma.
void JsonWriter::BeforeValue() {
    if (m_AfterKey) {
        m_AfterKey = false;
        return;
    }
    if (!m_First.empty()) {
        if (!m_First.back()) m_Out.push_back(',');
        m_First.back() = false;
    }
}

JsonWriter& JsonWriter::BeginObject() {
    BeforeValue();
    m_Out.push_back('{');
    m_First.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndObject() {
    // No BeforeValue here: the matching Begin has already counted this container as an element of
    // its parent.
    m_Out.push_back('}');
    if (!m_First.empty()) m_First.pop_back();
    return *this;
}

JsonWriter& JsonWriter::BeginArray() {
    BeforeValue();
    m_Out.push_back('[');
    m_First.push_back(true);
    return *this;
}

JsonWriter& JsonWriter::EndArray() {
    m_Out.push_back(']');
    if (!m_First.empty()) m_First.pop_back();
    return *this;
}

JsonWriter& JsonWriter::Key(std::string_view key) {
    BeforeValue();
    m_Out += JsonEscape(key);
    m_Out.push_back(':');
    m_AfterKey = true;
    return *this;
}

JsonWriter& JsonWriter::String(std::string_view value) {
    BeforeValue();
    m_Out += JsonEscape(value);
    return *this;
}

JsonWriter& JsonWriter::Number(double value) {
    BeforeValue();
    if (!std::isfinite(value)) {
        m_Out += "null";
        return *this;
    }
    if (value == 0.0) value = 0.0;   // no "-0"
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    // to_chars writes no terminating null, so the length comes from r.ptr.
    m_Out.append(buf, r.ptr);
    return *this;
}

JsonWriter& JsonWriter::Int(long long value) {
    BeforeValue();
    m_Out += std::to_string(value);
    return *this;
}

JsonWriter& JsonWriter::Bool(bool value) {
    BeforeValue();
    m_Out += value ? "true" : "false";
    return *this;
}

JsonWriter& JsonWriter::Null() {
    BeforeValue();
    m_Out += "null";
    return *this;
}

// The text is inserted unchecked and unescaped, so it must be one complete JSON value.
JsonWriter& JsonWriter::Raw(std::string_view json) {
    BeforeValue();
    m_Out += json;
    return *this;
}

}  // namespace varnex::cli
