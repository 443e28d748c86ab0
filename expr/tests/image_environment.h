// The fields as a program's record buffer holds them: one text, each field at its place, for
// tests and fuzz targets of what reads a record image in place.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "expr/environment.h"

namespace qb::expr::testing {

class ImageEnvironment : public TableEnvironment {
  public:
    std::string record;
    std::vector<std::uint16_t> offsets;  // offsets[1 .. field count + 1]

    // The offsets of `fields` laid out one after another.
    void lay_out(std::span<const FieldDef> defs) {
        fields = defs;
        offsets.assign(defs.size() + 2, 0);
        for (std::size_t i = 0; i < defs.size(); ++i)
            offsets[i + 2] = static_cast<std::uint16_t>(offsets[i + 1] + defs[i].width);
    }
    // The record of these field texts, each padded or cut to its width.
    static std::string packed(std::span<const FieldDef> defs,
                              const std::vector<std::string>& texts) {
        std::string bytes;
        for (std::size_t i = 0; i < defs.size(); ++i) {
            std::string text = i < texts.size() ? texts[i] : std::string();
            text.resize(defs[i].width, ' ');
            bytes += text;
        }
        return bytes;
    }

    std::string_view field_text(int number) const override { return record_image().field(number); }
    RecordImage record_image() const override {
        return {record.data(), record.size(), offsets.data()};
    }
};

}  // namespace qb::expr::testing
