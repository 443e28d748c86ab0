// Copying records from one data file into another of a different structure (a reconfigure, an
// append, a copy to a new database), with a preview of what the copy would lose.
//
// Fields are matched through `source`: new field i takes the old field source[i] (1-based; 0 =
// a new field, left blank).  Values are converted by type:
//   C <- C, N, D, L, M   the text (a number as written, a date as MM/DD/YYYY, a memo's text);
//                        longer than the new width: cut, and counted as cut
//   N <- N, C            the number, rounded to the new decimals (a rounding that changes it is
//                        counted as cut); one that does not fit the width, or a text that is not
//                        a number, fails
//   D <- D, C            the date (C: YYYYMMDD or MM/DD/YYYY); anything else fails
//   L <- L, C            T/F from T, Y, F, N (either case); anything else fails
//   M <- M, C            the memo text, byte for byte; a text becomes a new memo
// Any other pair fails.  A failed value is left blank in the new record, and the preview names
// the records.  Blank values stay blank.  A field that is dropped loses its non-blank values,
// which the preview counts.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "records/database_state.h"

namespace qb::utility {

struct CopyPlan {
    std::vector<FieldDef> fields;  // the new structure
    std::vector<int> source;       // per new field: old field number, 0 = none
};

// New fields matched with the old ones of the same name.
CopyPlan plan_by_name(const std::vector<FieldDef>& old_fields, const std::vector<FieldDef>& fields);

struct FieldLoss {
    std::string field;                   // the new field's name (the old one's when dropped)
    std::uint32_t cut = 0;               // values cut or rounded
    std::uint32_t failed = 0;            // values that could not be converted
    std::vector<std::uint32_t> records;  // the first kMaxListed records with a failed value
    std::uint32_t dropped = 0;           // non-blank values of a field that goes away
    static constexpr std::size_t kMaxListed = 20;
};

struct CopyPreview {
    std::uint32_t records = 0;      // records that would be copied
    std::uint32_t memos = 0;        // memo texts that would move into the new memo file
    std::vector<FieldLoss> losses;  // only fields that lose something
    bool loses_data() const { return !losses.empty(); }
    std::vector<std::string> lines() const;  // one line per loss, for screens and the tool
};

// One value converted: *cut and *failed tell what happened.  `memo_text` is the old memo's text
// when the old field is M.
std::string convert_value(const FieldDef& from, std::string_view text, const FieldDef& to,
                          bool* cut, bool* failed);

struct CopyOptions {
    bool skip_deleted = false;  // a pack: deleted records are not copied
    std::function<void(std::uint32_t done, std::uint32_t total)> progress;
};

// Reads every record of `from` as the copy would, without writing.
engine::Status preview_copy(engine::DbfFile& from, engine::DbtFile* from_memo, const CopyPlan& plan,
                            const CopyOptions& options, CopyPreview* out);

// Appends the converted records to `to` (and their memos to `to_memo`, which must be present
// when the new structure has M fields), keeping each record's deleted mark.
engine::Status copy_records(engine::DbfFile& from, engine::DbtFile* from_memo, engine::DbfFile& to,
                            engine::DbtFile* to_memo, const CopyPlan& plan,
                            const CopyOptions& options);

}  // namespace qb::utility
