#pragma once
// Numeric command-line options checked against the ranges the pages use,
// with an error that names the option and its range.

#include <optional>
#include <string>

#include "cli/Args.h"

namespace varnex::cli {

struct NumberRange {
    double low = 0.0;
    double high = 0.0;
    int decimals = 0;      // decimals of the limits in messages
    bool whole = false;    // only whole numbers
    std::string what;      // what the range is, for the message ("" for none)
};

// "LOW..HIGH" with the range's decimals.
std::string RangeText(const NumberRange& range);

// Reads option `name`: absent gives nullopt and true; a value that is not a
// number, not whole where a whole number is wanted, or outside the range
// gives false with "--name VALUE lies outside LOW..HIGH (what)" in `error`.
bool GetInRange(Args& args, const std::string& name, const NumberRange& range, std::optional<double>& value,
                std::string& error);

// The set-point range of the store's input type and temperature unit, in
// the unit shown (tenths divided out); nullopt for an input type without one.
std::optional<NumberRange> StoreSetPointRange();

// The I and D range of the store's I/D time unit: 0..9999 s, or 0..999.9 s.
NumberRange StoreIdTimeRange();

}  // namespace varnex::cli
