// A new data file (and memo file, when a field is M) written for the user by an import or a
// dBASE export: both are written under temporary names (transfer/output_file.h) and appear under
// their final names only when complete; abandoning them (an error, the user's Esc, the object's
// end) leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "transfer/output_file.h"

namespace qb::transfer {

class NewDatabase {
  public:
    // Creates both files with `fields`.  "" or what went wrong, naming `shown_name`.
    std::string create(const std::string& dbf_path, const std::string& dbt_path,
                       const std::vector<engine::DbfField>& fields, const std::string& shown_name);
    engine::DbfFile& dbf() { return *dbf_; }
    engine::DbtFile* dbt() { return dbt_.get(); }  // null without memo fields
    // The fields with their offsets in the record image.
    const std::vector<engine::DbfField>& fields() const { return dbf_->fields(); }
    // Stores a memo text and gives the field's 10 characters (blanks for an empty text).
    engine::Status write_memo(std::string_view text, std::string* reference);
    engine::Status append(std::string_view image);
    // Syncs both files (with `language` as the data file's language byte when given) and moves
    // them to their final names, the memo file first.  "" or what went wrong.
    std::string commit(std::optional<std::uint8_t> language = {});
    // The message for a failed engine call on the new files (a write error is a full disk).
    std::string failure(const engine::Status& status) const;

  private:
    std::string shown_name_;
    OutputFile dbf_out_, dbt_out_;
    std::unique_ptr<engine::DbfFile> dbf_;
    std::unique_ptr<engine::DbtFile> dbt_;  // null without memo fields
};

// Appends one record of stored values (one per field of dbf, as record_values gives them; an M
// field's value is its memo text, stored in dbt).
engine::Status append_stored(engine::DbfFile& dbf, engine::DbtFile* dbt,
                             const std::vector<std::string>& stored);

}  // namespace qb::transfer
