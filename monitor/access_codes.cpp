#include "monitor/access_codes.h"

#include <cstdlib>

namespace {
// An empty code would match an empty field: it counts as unset.
std::string CodeFrom(const char* Variable, const char* Default) {
    const char* set = std::getenv(Variable);
    return set && *set ? std::string(set) : std::string(Default);
}
}  // namespace

std::string ServiceCode() { return CodeFrom("TCCOMM_SERVICE_CODE", "QXZ"); }
std::string DebugOnCode() { return CodeFrom("TCCOMM_DEBUG_ON_CODE", "trace up"); }
std::string DebugOffCode() { return CodeFrom("TCCOMM_DEBUG_OFF_CODE", "trace low"); }
