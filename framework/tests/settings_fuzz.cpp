// Feeds arbitrary bytes to the QX.CFG and .DRF readers: they must never read past the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    qb::QxConfig config;
    if (qb::decode_qx_config(bytes, &config)) {
        qb::SessionRecord session{};
        qb::apply_qx_config(config, &session);
    }
    qb::DrfRecord drf = qb::decode_drf(bytes);
    qb::SessionRecord session{};
    qb::apply_drf(drf, &session);
    qb::derive_colours(static_cast<std::int16_t>(size % 5), &session.colours);
    qb::SettingsRecord out{};
    qb::encode_drf(drf, &out);
    return 0;
}
