// Feeds arbitrary bytes to the QX.CFG and .DRF readers: they must never read past the input.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/settings_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> bytes(data, size);
    qb::framework::QxConfig config;
    if (qb::framework::decode_qx_config(bytes, &config)) {
        qb::SessionRecord session{};
        qb::framework::apply_qx_config(config, &session);
    }
    qb::framework::DrfRecord drf = qb::framework::decode_drf(bytes);
    qb::SessionRecord session{};
    qb::framework::apply_drf(drf, &session);
    qb::framework::derive_colours(static_cast<std::int16_t>(size % 5), &session.colours);
    qb::framework::SettingsRecord out{};
    qb::framework::encode_drf(drf, &out);
    return 0;
}
