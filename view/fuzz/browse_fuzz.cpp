// The browse definition reader over arbitrary bytes: it never fails other than by saying
// "damaged", and what it reads writes back to a text it reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "view/browse_definition.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const qb::view::BrowseReading reading = qb::view::read_browse(text);
    if (reading.damaged) return 0;
    const qb::view::BrowseReading again =
        qb::view::read_browse(qb::view::write_browse(reading.definition));
    if (again.damaged || !(again.definition == reading.definition)) std::abort();
    return 0;
}
