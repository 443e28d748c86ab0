// Fuzz target: any bytes as an input form file.  The reader must end with a form (or the default
// one) whose every position lies on one of its pages and names a field that exists or none.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "view/fuzz/fuzz_database.h"
#include "view/input_form.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const qb::DatabaseState& database = qb::view::fuzz_database();
    std::string_view text(reinterpret_cast<const char*>(data), size);
    qb::view::FormReading reading = qb::view::read_form(text, database);
    const qb::view::InputForm& form = reading.form;
    const int fields = database.field_count + static_cast<int>(form.calculated.size());
    if (form.pages.empty() || form.pages.size() > qb::view::kMaxFormPages) __builtin_trap();
    for (const qb::view::FormPosition& position : form.positions) {
        if (position.page < 1 || position.page > static_cast<int>(form.pages.size()))
            __builtin_trap();
        if (position.field < 0 || position.field > fields) __builtin_trap();
        if (position.row < 1 || position.row > qb::view::kFormRows) __builtin_trap();
    }
    return 0;
}
