// The field table the definition-file fuzz targets read against: one field of each type.
#pragma once

#include "records/database_state.h"

namespace qb::view {

// The table is built once, on the first call, and the same object is handed out after that, so
// each input is read against identical fields.
inline const DatabaseState& fuzz_database() {
    static const DatabaseState database = [] {
        DatabaseState d;

        struct Column {
            const char* name;
            char type;
            int width, decimals;
        } columns[] = {{"NAME", 'C', 20, 0},
                       {"AMOUNT", 'N', 8, 2},
                       {"SINCE", 'D', 8, 0},
                       {"ACTIVE", 'L', 1, 0},
                       {"NOTES", 'M', 10, 0}};
        for (const Column& c : columns) {
            // The count is raised before it serves as the index, so fields are numbered from 1:
            // NAME lands in slot 1, NOTES in slot 5.
            FieldDef& f = d.fields[++d.field_count];
            f.name = c.name;
            f.type = c.type;
            f.width = static_cast<std::uint8_t>(c.width);
            f.decimals = static_cast<std::uint8_t>(c.decimals);
        }
        return d;
    }();
    return database;
}

}  // namespace qb::view
