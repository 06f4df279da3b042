#pragma once
// Small option parser for varnex-cli commands: "--name value" options,
// "--flag" switches and positional arguments, in any order.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace varnex::cli {

class Args {
public:
    // `valued` lists the options that take a value (their count of values in
    // the map: most take 1, "--range" takes 2); `flags` the switches.
    Args(const std::vector<std::string>& args, const std::map<std::string, int>& valued,
         const std::set<std::string>& flags);

    bool Ok() const { return m_Error.empty(); }
    const std::string& Error() const { return m_Error; }

    bool Has(const std::string& name) const;
    std::optional<std::string> Get(const std::string& name) const;
    std::vector<std::string> GetAll(const std::string& name) const;   // values of a multi-value option
    const std::vector<std::string>& Positionals() const { return m_Positionals; }

    // A numeric option: absent -> nullopt; present but not a whole number
    // text -> sets the error and returns nullopt.
    std::optional<double> GetDouble(const std::string& name);
    std::optional<long long> GetInt(const std::string& name);

private:
    std::map<std::string, std::vector<std::string>> m_Values;
    std::set<std::string> m_Flags;
    std::vector<std::string> m_Positionals;
    std::string m_Error;
};

// Strict number texts for the command line: the whole text must be a number.
bool ParseStrictDouble(const std::string& text, double& value);
bool ParseStrictInt(const std::string& text, long long& value);

}  // namespace varnex::cli
