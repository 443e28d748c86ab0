// Any bytes from a terminal decode to well-formed key strings and leave the decoder idle after
// the Esc delay.
#include <cstdint>
#include <cstdlib>

#include "platform/console/key_decoder.h"

namespace {

void check_key(const std::string& key) {
    const bool ordinary = key.size() == 1 && key[0] != '\0';
    const bool extended = key.size() == 2 && key[0] == '\0';
    if (!ordinary && !extended) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    qb::console::KeyDecoder decoder(data[0] & 1 ? 0x08 : 0x7F);
    std::vector<std::string> keys;
    for (std::size_t i = 1; i < size; ++i) {
        // The byte 0xFE stands for the Esc delay running out mid-stream.
        if (data[i] == 0xFE) {
            decoder.expire(keys);
        } else {
            decoder.feed(data[i], keys);
        }
    }
    decoder.expire(keys);
    if (decoder.pending()) std::abort();
    for (const std::string& key : keys) check_key(key);
    return 0;
}
