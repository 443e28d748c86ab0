// Any file given as a key script parses to well-formed steps or to one error, never both.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/console/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using qb::console::ScriptStep;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parse = qb::console::parse_key_script(text, "/keys");
    if (!parse.error.empty() && !parse.steps.empty()) std::abort();
    for (const ScriptStep& step : parse.steps) {
        if (step.kind != ScriptStep::Kind::key) continue;
        const bool ordinary = step.text.size() == 1 && step.text[0] != '\0';
        const bool extended = step.text.size() == 2 && step.text[0] == '\0';
        if (!ordinary && !extended) std::abort();
    }
    return 0;
}
