// Any bytes at the start of a file named *.DBF give a directory line, never a crash.
#include <cstddef>
#include <cstdint>
#include <span>

#include "main/logic/dbf_peek.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    qb::qxmain::DetailTexts texts =
        qb::qxmain::detail_texts(qb::qxmain::peek_dbf_header(std::span(data, size)));
    if (!texts.is_warning && texts.count.size() != 10) __builtin_trap();
    return 0;
}
