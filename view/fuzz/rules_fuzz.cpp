// Fuzz target: any bytes as a field rules file.  The reader must end with rules or "damaged",
// never crash, and every rule it keeps must be usable by the entry screen.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "view/field_rules.h"
#include "view/fuzz/fuzz_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qb::DatabaseState& database = qb::view::fuzz_database();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qb::view::RulesReading reading = qb::view::read_rules(text, database);
    if (reading.rules.rules.size() != static_cast<std::size_t>(database.field_count) + 1)
        __builtin_trap();
    for (const qb::view::FieldRule& rule : reading.rules.rules) {
        for (int field : rule.choices.fields) {
            if (field < 0 || field > database.field_count) __builtin_trap();
        }
        (void)qb::view::convert_case(rule.case_code, rule.default_value);
        (void)qb::view::mask_accepts(rule.default_value, rule.mask);
    }
    return 0;
}
