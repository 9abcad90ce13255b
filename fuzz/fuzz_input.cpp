// Input files of timed player actions (locopilot run / drive --input).
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "app/Runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lp::fuzz::scratch();
    lp::app::InputScript script;
    std::string error;
    if (!lp::app::parseInputScript(std::string(lp::fuzz::asText(data, size)), "fuzz.jsonl", script, error))
        return 0;
    // A script that parsed is in time order and names something to act on.
    double last = 0;
    for (const auto& a : script.actions) {
        if (!(a.t >= last)) std::abort();
        if (a.target.empty()) std::abort();
        last = a.t;
    }
    return 0;
}
