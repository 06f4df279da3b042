#pragma once
// Model figures (gain G, time constant F, model offset) and the judgement of
// the identified model into result codes:
//   "EMUnstable" (slot 0) a1 + ... + a_na >= 1; nothing else is computed;
//   "EMSoft"     (slot 0) model offset outside -300..1000 (returns false);
//   warnings in this order into consecutive slots from slot 0:
//   "WMGain" gain <= step height, "WMOffset" offset < 0, "WMTconst" the step
//   response stays below 63.2 % for more than 60000 s, "WMError"
//   Err_Average > Err_Average_Limit.

#include "identification/ModelWork.h"

bool MdlCreateResJudge(CModelWork& work);

// Page-side reading of the codes: an error code (first letter "E") and the
// "WMError" warning are what the user is told about.
struct ModelVerdict {
    bool error = false;     // string 23001: unstable model, take the data again
    bool warning = false;   // string 23000: check the mean error
    bool softError = false; // "EMSoft": the model is to be discarded
};
ModelVerdict JudgeResultCodes(const std::array<std::string, 5>& codes);
