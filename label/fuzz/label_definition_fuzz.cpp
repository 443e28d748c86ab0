// Label definition files from anywhere: reading never fails or overruns, the numbers come out
// in range, and a label built from any definition has its declared size.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "label/label_definition.h"
#include "label/label_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    qb::DatabaseState database;
    database.field_count = 3;
    const char* names[] = {"NAME", "AMOUNT", "WHEN"};
    const char types[] = {'C', 'N', 'D'};
    for (int i = 1; i <= 3; ++i) {
        database.fields[i].name = names[i - 1];
        database.fields[i].type = types[i - 1];
        database.fields[i].width = 10;
        database.fields[i].decimals = i == 2 ? 2 : 0;
    }
    qb::printing::FieldList fields(database);
    qb::label::LabelDefinition definition;
    // The status is ignored on purpose of the check below: a file cut short must still leave a
    // definition within the same limits.
    qb::label::read_label_definition(bytes, &fields, &definition);
    // These are the limits that build_label relies on. A trap ends the process, which the fuzzer
    // reports as a crash.
    if (definition.labels_across < 1 || definition.copies < 1 || definition.left_column < 1 ||
        definition.label_width > qb::label::kMaxLabelSize ||
        static_cast<int>(definition.template_lines.size()) != definition.label_lines) {
        __builtin_trap();
    }
    std::vector<std::string> values = {"!NULL!", "Smith  ", "  1234.5", "19900305"};
    // Sized only after reading, because the file's calculated fields are appended to the list.
    // Values are indexed by field number with entry 0 for a lost field, hence one more than the
    // count: two calculated fields make 5 fields and 6 values.
    values.resize(static_cast<std::size_t>(fields.count()) + 1, "abc");
    qb::printing::FormatTables tables;
    qb::label::LabelLines lines = qb::label::build_label(definition, fields, values, tables);
    if (static_cast<int>(lines.size()) != definition.label_lines) __builtin_trap();
    for (const std::string& line : lines) {
        // Closing up empty lines only reorders them, so both the number of lines and their width
        // must hold.
        if (static_cast<int>(line.size()) != definition.label_width) __builtin_trap();
    }
    return 0;
}
