/*
 * Checks numeric options against inclusive limits and words the error for the user.
 * StoreSetPointRange and StoreIdTimeRange derive such limits from the current settings, so they
 * must be called after the settings are loaded.
 */
#include "cli/OptionRange.h"

#include <cmath>

#include "cli/Json.h"
#include "store/NumberFormat.h"
#include "store/Store.h"
#include "store/ValueTable.h"

namespace varnex::cli {

std::string RangeText(const NumberRange& range) {
    return FormatFixed(range.low, range.decimals) + ".." + FormatFixed(range.high, range.decimals);
}

bool GetInRange(Args& args, const std::string& name, const NumberRange& range, std::optional<double>& value,
                std::string& error) {
    value = args.GetDouble(name);
    // This also catches an error left by an earlier option, not just one from this name.
    if (!args.Ok()) {
        error = args.Error();
        return false;
    }
    // An absent option counts as success with value empty, so callers must test value as well.
    if (!value) return true;
    const double v = *value;
    const bool inside = v >= range.low && v <= range.high && (!range.whole || v == std::trunc(v));
    if (inside) return true;
    // The number is printed in full: rounded to one decimal, 999.94 would read as 999.9 and seem
    // to lie inside.
    error = name + " " + JsonWriter().Number(v).Text() + " lies outside " + RangeText(range);
    if (range.whole) error += ", whole numbers";
    if (!range.what.empty()) error += " (" + range.what + ")";
    value.reset();
    return false;
}

std::optional<NumberRange> StoreSetPointRange() {
    const CSettingData& s = *GetSettingData();
    const std::optional<SetPointLimits> limits = GetSetPointLimits(s.GetSensor_Type(), s.GetTemp_Unit());
    if (!limits) return std::nullopt;
    NumberRange r;
    r.low = limits->low;
    r.high = limits->high;
    // decimals shapes only the printed limits; GetInRange does not reject finer input.
    r.decimals = IsDecimalType(s.GetSensor_Type()) ? 1 : 0;
    r.what = "the set-point range of input type " + std::to_string(s.GetSensor_Type()) + " in " +
             (s.GetTemp_Unit() == 1 ? "degF" : "degC");
    return r;
}

NumberRange StoreIdTimeRange() {
    const bool tenths = GetSettingData()->GetID_TIME_UNIT() == 1;
    NumberRange r;
    r.low = 0.0;
    r.high = tenths ? 999.9 : 9999.0;
    r.decimals = tenths ? 1 : 0;
    r.what = tenths ? "s, I/D time unit 0.1 s" : "s";
    return r;
}

}  // namespace varnex::cli
