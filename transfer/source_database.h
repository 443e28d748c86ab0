// A data file (and its memo file) read for a transfer, opened read-only beside the file manager's
// own opening: the records as the last program committed them, and memo texts whole (the file
// manager's memo buffer holds only their start).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codepage/code_page.h"
#include "engine/dbf_file.h"
#include "engine/dbt_file.h"

namespace qb::transfer {

class SourceDatabase {
  public:
    // memo_path may be empty (no memo file).  Returns "" or what went wrong, for the user.
    std::string open(const std::string& dbf_path, const std::string& memo_path);

    const std::vector<engine::DbfField>& fields() const { return dbf_->fields(); }
    std::uint32_t record_count() const { return dbf_->record_count(); }
    std::uint8_t language_byte() const { return language_byte_; }
    codepage::CodePage code_page() const { return codepage::code_page_of(language_byte_).page; }

    // The record's image (without the flag byte); false when it cannot be read.
    bool read(std::uint32_t record, std::string* image, bool* deleted);
    // The whole text of the memo the 10-character reference names; false when it cannot be read
    // (no memo file, a reference or block that is not there): the text is then empty.
    bool memo(std::string_view reference, std::string* text);

  private:
    std::unique_ptr<engine::DbfFile> dbf_;
    std::unique_ptr<engine::DbtFile> dbt_;
    std::uint8_t language_byte_ = 0;
    std::vector<std::uint8_t> memo_buffer_;
};

}  // namespace qb::transfer
