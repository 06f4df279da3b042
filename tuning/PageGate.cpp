/*
 * Builds the one gate on the first call and returns that same object afterwards.
 */
#include "tuning/PageGate.h"

namespace varnex::tuning {

CPageGate& GetPageGate() {
    static CPageGate gate;
    return gate;
}

}  // namespace varnex::tuning
