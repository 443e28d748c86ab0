// Reconfigure and pack: a database rewritten whole into new files, which replace the old ones
// only when all is written (engine/file_set_replace.h), so a kill at any moment leaves the old
// database or the new one.
//
//   NAME.DB$, NAME.DT$, NAME.DR$, INDEX.NX$   the new files while they are written
//   NAME.BAK, NAME.TBK, INDEX.NBK            the old data, memo and index files (unless declined)
//
// The new data file holds the copied records (record_copy.h), the new memo file only the memos
// they refer to (so a pack also compacts the memo file), each index of the .DRF list whose key
// expression still compiles is rebuilt, and the list drops the others.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/status.h"
#include "utility/database_files.h"
#include "utility/record_copy.h"

namespace qb::utility {

struct RestructureOptions {
    bool skip_deleted = false;  // pack
    bool keep_backup = true;
    // Told the phase ("Copying records", "Building index NAME") and progress within it.
    std::function<void(const std::string& phase, std::uint32_t done, std::uint32_t total)> progress;
    // When set: adds records to the new files after the old ones are copied (an import into the
    // database); `dbt` is null without memo fields.  A failure stops the rewrite before
    // anything is replaced.
    std::function<engine::Status(engine::DbfFile& dbf, engine::DbtFile* dbt)> append;
};

struct RestructureResult {
    std::uint32_t records_before = 0;
    std::uint32_t records_after = 0;
    std::vector<std::string> indexes_rebuilt;
    std::vector<std::string> indexes_dropped;  // "NAME: why"
};

// Finishes a replacement a kill interrupted and deletes temporary files left by one that never
// reached its commit.  Every opener of a database's files calls it first.
engine::Status recover_database(const DatabaseLocation& db);

// What a reconfigure to `fields` would lose (nothing is written).
engine::Status preview_restructure(const DatabaseLocation& db, const std::vector<FieldDef>& fields,
                                   CopyPreview* out);

// Rewrites the database with `plan` (use plan_by_name, or the old structure for a pack).
engine::Status restructure_database(const DatabaseLocation& db, const CopyPlan& plan,
                                    const RestructureOptions& options, RestructureResult* result);

// Pack: the same structure without the deleted records.
engine::Status pack_database(const DatabaseLocation& db, const RestructureOptions& options,
                             RestructureResult* result);

// Rebuilds index `index_name` (INDEX.NDX, key expression from its own header, or `expression`
// when given) in place through the same replacement; `unique` as stored unless told otherwise.
engine::Status rebuild_index(const DatabaseLocation& db, const std::string& index_name,
                             const std::string& expression, int unique,
                             const std::function<void(std::uint32_t)>& progress = {});

}  // namespace qb::utility

namespace qb::utility {

// Rewrites NAME.DRF with `change` applied to its record, through the same crash-safe replacement.
engine::Status update_drf(const DatabaseLocation& db,
                          const std::function<void(framework::DrfRecord&)>& change);

// Builds INDEX.NDX on the key expression `key_text` (checked against the fields) and adds it to
// the .DRF list (the primary index when there was none).  Refused when the list has five, the
// index is listed or INDEX.NDX exists already.  *summary: "Index NAME on KEY: n records".
// progress (may be empty) is told the records read so far.
engine::Status create_listed_index(const DatabaseLocation& db, const std::string& index,
                                   const std::string& key_text, bool unique, std::string* summary,
                                   const std::function<void(std::uint32_t)>& progress = {});

// Takes the index out of the .DRF list (the primary index number follows) and deletes INDEX.NDX
// and its journal.
engine::Status erase_listed_index(const DatabaseLocation& db, const std::string& index);

}  // namespace qb::utility
