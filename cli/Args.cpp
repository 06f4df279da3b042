/*
 * Sorts the command line into option values, switches and positionals in one pass, then answers
 * lookups by name from those containers. Parsing stops at the first bad option, so callers should
 * check Ok() before using the contents. The numeric getters convert on demand and report bad text
 * through the same error, so Ok() needs checking again after them.
 */
#include "cli/Args.h"

#include <cmath>

#include "store/NumberFormat.h"

namespace varnex::cli {

Args::Args(const std::vector<std::string>& args, const std::map<std::string, int>& valued,
           const std::set<std::string>& flags) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A bare "--" and texts such as "-5" fail this test and become positionals.
        if (a.size() > 2 && a.rfind("--", 0) == 0) {
            auto v = valued.find(a);
            if (v != valued.end()) {
                // With 3 arguments, an option at index 1 that needs 2 values gives 1 + 2 >= 3 and
                // fails; at index 0 it fits.
                if (i + static_cast<size_t>(v->second) >= args.size()) {
                    m_Error = "option " + a + " needs " + std::to_string(v->second) + " value(s)";
                    return;
                }
                auto& list = m_Values[a];
                // A repeated option replaces its earlier values, so the last one wins. Values are
                // taken as they stand, even when they begin with "--".
                list.clear();
                for (int k = 0; k < v->second; ++k) list.push_back(args[++i]);
                continue;
            }
            if (flags.count(a) != 0) {
                m_Flags.insert(a);
                continue;
            }
            m_Error = "unknown option " + a;
            return;
        }
        m_Positionals.push_back(a);
    }
}

bool Args::Has(const std::string& name) const { return m_Flags.count(name) != 0 || m_Values.count(name) != 0; }

std::optional<std::string> Args::Get(const std::string& name) const {
    auto it = m_Values.find(name);
    if (it == m_Values.end() || it->second.empty()) return std::nullopt;
    return it->second.front();
}

std::vector<std::string> Args::GetAll(const std::string& name) const {
    auto it = m_Values.find(name);
    return it == m_Values.end() ? std::vector<std::string>{} : it->second;
}

std::optional<double> Args::GetDouble(const std::string& name) {
    auto text = Get(name);
    if (!text) return std::nullopt;
    double v = 0.0;
    if (!ParseStrictDouble(*text, v)) {
        // The first error is kept; later ones do not overwrite it.
        if (m_Error.empty()) m_Error = "option " + name + ": not a number: " + *text;
        return std::nullopt;
    }
    return v;
}

std::optional<long long> Args::GetInt(const std::string& name) {
    auto text = Get(name);
    if (!text) return std::nullopt;
    long long v = 0;
    if (!ParseStrictInt(*text, v)) {
        if (m_Error.empty()) m_Error = "option " + name + ": not a whole number: " + *text;
        return std::nullopt;
    }
    return v;
}

bool ParseStrictDouble(const std::string& text, double& value) {
    if (text.empty() || text[0] == ' ' || text[0] == '\t') return false;
    size_t used = 0;
    value = ParseDouble(text, &used);
    // Trailing text such as the "x" in "1.5x" leaves used short of the size. Infinities and NaN
    // fail too, and value has been overwritten even then.
    return used == text.size() && std::isfinite(value);
}

bool ParseStrictInt(const std::string& text, long long& value) {
    if (text.empty()) return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // A lone sign has no digits and fails. On every failure value stays untouched.
    if (i == text.size() || text.size() > 19) return false;
    for (; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    value = ParseLongLong(text);
    return true;
}

}  // namespace varnex::cli
