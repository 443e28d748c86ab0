// Index keys computed from a data file's records with the formula language, outside a session:
// compiling a key expression against a field table, the key of one record, and building or
// checking a whole index from the data file.  Keys take the form the index operations take
// (engine/ndx_file.h): character keys cut or padded to the key length, numeric and date keys as
// the IEEE double of the value (a date as its day number), logical keys as the letter T or F.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/index_checker.h"
#include "engine/ndx_file.h"
#include "records/database_state.h"

namespace qb::utility {

struct KeyExpression {
    std::string text;  // as the user wrote it, upper-cased
    std::string code;  // compiled
    engine::KeyType type = engine::KeyType::character;
    std::uint16_t key_length = 0;
};

// Compiles `text` against `fields`.  Empty on success, else the compiler's message or why the
// expression cannot be a key (a result longer than 100 characters, an empty result, a memo).
std::string compile_key(std::string_view text, const std::vector<FieldDef>& fields,
                        KeyExpression* out);

// Evaluates records of one data file.
class KeyReader {
  public:
    KeyReader(engine::DbfFile& dbf, const KeyExpression& key);
    // The key of record `record`; *error receives the evaluator's message when it fails.
    engine::Status key_of(std::uint32_t record, std::string* key, bool* deleted = nullptr);

  private:
    engine::DbfFile& dbf_;
    const KeyExpression& key_;
    std::vector<FieldDef> fields_;
    std::vector<std::string> values_;
    std::vector<std::uint8_t> image_;
    int plain_field_ = -1;  // the key is this character field as it stands (0-based), or -1
};

// Writes the whole index of `key` over every record of dbf into `file` (bulk-built, synced).
// progress (may be empty) is told the records read so far.
engine::Status build_index(engine::DbfFile& dbf, const KeyExpression& key, bool unique,
                           engine::File& file,
                           const std::function<void(std::uint32_t)>& progress = {});

// Checks an index against the data file with the record keys of its own expression.  A key
// expression that does not compile against the fields is reported as a problem.
engine::Status check_index_file(engine::DbfFile& dbf, engine::File& ndx,
                                engine::IndexCheckReport* report);

}  // namespace qb::utility
