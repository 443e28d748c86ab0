// The small record every formula fuzz target evaluates against: one field of each type.
#pragma once

#include <string>
#include <vector>

#include "expr/environment.h"
#include "expr/tests/field_defs.h"

namespace qb::expr::fuzzing {

using testing::make_field;

// The values stand in the order of the fields, so a new field needs its text at the same place,
// here and in the records of prepared_fuzz.cpp that replace these values.
struct FuzzRecord {
    std::vector<FieldDef> fields = {make_field("NAME", 'C', 12, 0), make_field("AMOUNT", 'N', 9, 2),
                                    make_field("BORN", 'D', 8, 0), make_field("PAID", 'L', 1, 0),
                                    make_field("NOTES", 'M', 10, 0)};
    std::vector<std::string> values = {"Smith", " 1234.50", "19991231", "T", "0000000007"};
    TableEnvironment env;

    FuzzRecord() {
        env.fields = fields;
        env.values = values;
        env.current_record = 3;
        env.records = 10;
        env.size = 41;
        env.name = "FUZZ";
        // The last second of a leap day: date and time functions meet 29 February, and the clock
        // never moves between runs.
        env.clock = {2000, 2, 29, 23, 59, 59};
    }
};

}  // namespace qb::expr::fuzzing
