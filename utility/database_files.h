// The files of one database on the host: its folder and name, creating a new database, and the
// .DRF settings record's index list.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "engine/status.h"
#include "framework/settings_files.h"
#include "records/database_state.h"

namespace qb::utility {

struct DatabaseLocation {
    std::string folder;  // host folder of the data files
    std::string name;    // the database name (records/database_name.h)
    std::string path(const std::string& extension) const;  // folder/NAME.EXT
    std::string file(const std::string& extension) const { return name + "." + extension; }
};

// An index file of the database's folder: folder/INDEX.NDX.
std::string index_path(const DatabaseLocation& db, const std::string& index_name);

// The engine's field table for ours (offsets filled in).
std::vector<engine::DbfField> dbf_fields(const std::vector<FieldDef>& fields);
std::vector<FieldDef> field_defs(const std::vector<engine::DbfField>& fields);

// Creates NAME.DBF, NAME.DBT (when a field is M) and NAME.DRF (default settings with `colours`,
// both dates `today`).  Refused when the name breaks the database-name rule, the fields break
// structure_error, or any of the three files exists already: nothing is then written.
engine::Status create_database(const DatabaseLocation& db, const std::vector<FieldDef>& fields,
                               const ColourTable& colours, const platform::DateTime& today);

// Writes the new database NAME.DBF, with the records `fill` appends, and NAME.DRF (default
// settings with `colours`, both dates `today`) whole: they are written as NAME.DB$ and NAME.DR$
// first and take their names only when complete, never over anything that has one of the
// database's names (a symlink counts).  A name taken before is refused with nothing written; a
// failure of `fill` (a user who stops the run too) is returned as it is, and whatever was
// written is removed.  `language` is the data file's language byte.  No M fields.
engine::Status write_new_database(const DatabaseLocation& db, const std::vector<FieldDef>& fields,
                                  std::uint8_t language, const ColourTable& colours,
                                  const platform::DateTime& today,
                                  const std::function<engine::Status(engine::DbfFile&)>& fill);

// A new file that nothing has the name of (never through a link); a leftover regular file of
// that name (a temporary file of ours) is replaced.
engine::Status create_new_file(const std::string& path, bool replace_leftover,
                               std::unique_ptr<engine::File>* out);

// The colours a database made outside a session gets: QXMAIN's defaults.
ColourTable default_colours();

// Reads and writes record 1 of NAME.DRF.
engine::Status read_drf(const DatabaseLocation& db, framework::DrfRecord* out,
                        framework::SettingsRecord* bytes = nullptr);
// Writes `bytes` as a new file at path (replacing a leftover temporary file of ours); *created,
// when given, is set once the file is there (ours to remove).
engine::Status write_settings_file(const std::string& path, const framework::SettingsRecord& bytes,
                                   bool* created = nullptr);

// Opens the data file (and its memo file when it has one).
struct OpenDatabase {
    std::unique_ptr<engine::DbfFile> dbf;
    std::unique_ptr<engine::DbtFile> dbt;  // null without memo fields
};
engine::Status open_database(const DatabaseLocation& db, bool writable, OpenDatabase* out);

}  // namespace qb::utility
