/*
 * Creates, reads and opens the files that make up one database: the .DBF with the records, the
 * .DBT with the memos and the .DRF with the settings. New files come from create_new_file, whose
 * File is then handed to the DBF or DBT class or written directly. create_database writes empty
 * files under their final names, while write_new_database fills temporary DB$ and DR$ files and
 * renames them once both are complete. Both refuse a bad name, a bad field list or a name already
 * taken before they write anything.
 */
#include "utility/database_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/dbf_format.h"
#include "engine/detail_codes.h"
#include "engine/file_set_replace.h"
#include "records/database_name.h"
#include "utility/field_list.h"

namespace qb::utility {

using engine::Code;
using engine::Status;

// The folder must not be empty, or the path would start at the root; "." stands for the current
// folder.
std::string DatabaseLocation::path(const std::string& extension) const {
    return folder + "/" + file(extension);
}

// An index has a name of its own, not the database's, and is passed without the extension.
std::string index_path(const DatabaseLocation& db, const std::string& index_name) {
    return db.folder + "/" + index_name + ".NDX";
}

std::vector<engine::DbfField> dbf_fields(const std::vector<FieldDef>& fields) {
    std::vector<engine::DbfField> out;
    // Offsets are running sums of the widths, starting at 0 for the first field: widths 8, 10 and
    // 5 give offsets 0, 8 and 18.
    std::uint16_t offset = 0;
    for (const FieldDef& f : fields) {
        out.push_back({std::string(f.name.view()), f.type, f.width, f.decimals, offset});
        offset = static_cast<std::uint16_t>(offset + f.width);
    }
    return out;
}

// The reverse of dbf_fields. Offsets are dropped, since dbf_fields works them out again from the
// widths.
std::vector<FieldDef> field_defs(const std::vector<engine::DbfField>& fields) {
    std::vector<FieldDef> out;
    for (const engine::DbfField& f : fields) {
        FieldDef d;
        // Keeps at most 11 characters of the name; a shorter name passes whole.
        d.name = std::string_view(f.name).substr(0, 11);
        d.type = f.type;
        d.width = f.width;
        d.decimals = f.decimals;
        out.push_back(d);
    }
    return out;
}

Status create_new_file(const std::string& path, bool replace_leftover,
                       std::unique_ptr<engine::File>* out) {
    engine::FileSystem& fs = engine::posix_file_system();
    if (replace_leftover) {
        struct stat st {};
        // lstat looks at the name itself, not at what a link points to. Only a regular file with a
        // single hard link is removed; a symbolic link, a folder or a file that also has another
        // name stays where it is.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1)
            ::unlink(path.c_str());
    }
    int handle = -1;
    if (Status s = fs.create_side(path, &handle); !s.ok()) return s;
    *out = fs.adopt(handle, true);
    return Status::success();
}

ColourTable default_colours() {
    ColourTable colours{};
    framework::apply_colour_defaults(&colours);
    // Set after the defaults, so the border is 0 whatever they say.
    colours.border = 0;
    return colours;
}

Status write_settings_file(const std::string& path, const framework::SettingsRecord& bytes,
                           bool* created) {
    std::unique_ptr<engine::File> file;
    if (Status s = create_new_file(path, true, &file); !s.ok()) return s;
    // Set as soon as the file exists and before the first write, so that after a failed write the
    // caller still knows there is a file to remove. Callers that do not clean up pass null.
    if (created != nullptr) *created = true;
    if (Status s = file->write_at(0, bytes.data(), bytes.size()); !s.ok()) return s;
    // Synced before returning, so that write_new_database renames a file whose bytes are already
    // on disk.
    return file->sync();
}

Status create_database(const DatabaseLocation& db, const std::vector<FieldDef>& fields,
                       const ColourTable& colours, const platform::DateTime& today) {
    if (!is_database_name(db.name))
        return Status::error(
            Code::invalid, engine::kDetailBadName,
            "\"" + db.name +
                "\" is not a database name: 1 to 8 capital letters A-Z, digits 0-9 or $");
    if (std::string error = structure_error(fields); !error.empty())
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition, error);
    bool memo = false;
    for (const FieldDef& f : fields) memo = memo || f.type == 'M';
    // All three names must be free, the DBT even when there is no memo field, so that a new
    // database never picks up a stray file. With lstat, a symbolic link to nothing counts as taken
    // too.
    for (const char* ext : {"DBF", "DBT", "DRF"}) {
        struct stat st {};
        if (::lstat(db.path(ext).c_str(), &st) == 0)
            return Status::error(Code::invalid, engine::kDetailOpenRefused,
                                 db.file(ext) + " exists already: nothing was written");
    }
    // A DBT is made only for a structure with a memo field. It is synced before the data file that
    // refers to it is created.
    if (memo) {
        std::unique_ptr<engine::File> file;
        if (Status s = create_new_file(db.path("DBT"), false, &file); !s.ok()) return s;
        std::unique_ptr<engine::DbtFile> dbt;
        if (Status s = engine::DbtFile::create(std::move(file), &dbt); !s.ok()) return s;
        if (Status s = dbt->sync(); !s.ok()) return s;
    }
    framework::SettingsRecord bytes{};
    framework::encode_drf(framework::default_drf(colours, today), &bytes);
    if (Status s = write_settings_file(db.path("DRF"), bytes); !s.ok()) return s;
    // The data file last: it is what makes the database appear in a directory.
    std::unique_ptr<engine::File> file;
    if (Status s = create_new_file(db.path("DBF"), false, &file); !s.ok()) return s;
    std::unique_ptr<engine::DbfFile> dbf;
    if (Status s = engine::DbfFile::create(std::move(file), dbf_fields(fields), &dbf); !s.ok())
        return s;
    dbf->set_update_date({today.year, today.month, today.day});
    return dbf->sync();
}

namespace {

// The refusal when one of the database's names is taken; "" when none is.
std::string taken_name(const DatabaseLocation& db) {
    // Called before anything is written and again after a failed rename, to find out whether
    // another program has taken a name meanwhile.
    for (const char* ext : {"DBF", "DBT", "DRF"}) {
        struct stat st {};
        if (::lstat(db.path(ext).c_str(), &st) == 0)
            return db.file(ext) + " exists already: nothing was written";
    }
    return "";
}

// A rename is certain to survive a power cut only once the folder itself is synced. Errors are
// ignored, because by then the files are complete and in place.
void sync_folder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Builds the data file under a temporary name. *created is set once the file exists, so the caller
// can remove it if fill or a later step fails.
Status write_new_data_file(const std::string& path, const std::vector<FieldDef>& fields,
                           std::uint8_t language, const platform::DateTime& today,
                           const std::function<Status(engine::DbfFile&)>& fill, bool* created) {
    std::unique_ptr<engine::File> file;
    if (Status s = create_new_file(path, true, &file); !s.ok()) return s;
    *created = true;
    std::unique_ptr<engine::DbfFile> dbf;
    if (Status s = engine::DbfFile::create(std::move(file), dbf_fields(fields), &dbf); !s.ok())
        return s;
    dbf->set_update_date({today.year, today.month, today.day});
    if (Status s = fill(*dbf); !s.ok()) return s;
    if (Status s = dbf->sync(); !s.ok()) return s;
    // The language byte goes straight into the file after dbf->sync(), so that a header written by
    // that sync cannot replace it. It needs the second sync below to reach the disk.
    if (Status s = dbf->file().write_at(engine::dbf::kOffLanguage, &language, 1); !s.ok()) return s;
    return dbf->file().sync();
}

}  // namespace

Status write_new_database(const DatabaseLocation& db, const std::vector<FieldDef>& fields,
                          std::uint8_t language, const ColourTable& colours,
                          const platform::DateTime& today,
                          const std::function<Status(engine::DbfFile&)>& fill) {
    if (!is_database_name(db.name))
        return Status::error(Code::invalid, engine::kDetailBadName,
                             "\"" + db.name + "\" is not a database name");
    if (std::string error = structure_error(fields); !error.empty())
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition, error);
    // Only a DBF and a DRF are written here, and a memo field would need a DBT as well.
    for (const FieldDef& f : fields)
        if (f.type == 'M')
            return Status::error(Code::invalid, engine::kDetailBadFieldDefinition,
                                 "a new database written whole has no memo fields");
    if (std::string taken = taken_name(db); !taken.empty())
        return Status::error(Code::invalid, engine::kDetailOpenRefused, taken);
    // Only a temporary file this call created is removed on the way out.
    bool made_data = false, made_settings = false;
    // The flags are read when failed() runs, not here. If the data file fails, made_settings is
    // still false and a DR$ left by an earlier run is not touched.
    auto failed = [&](Status s) {
        if (made_data) engine::remove_regular_file(db.folder, db.file("DB$"));
        if (made_settings) engine::remove_regular_file(db.folder, db.file("DR$"));
        return s;
    };
    if (Status s = write_new_data_file(db.path("DB$"), fields, language, today, fill, &made_data);
        !s.ok())
        return failed(s);
    framework::SettingsRecord bytes{};
    framework::encode_drf(framework::default_drf(colours, today), &bytes);
    if (Status s = write_settings_file(db.path("DR$"), bytes, &made_settings); !s.ok())
        return failed(s);
    // The data file first: a kill before the settings file is renamed leaves a whole database
    // that opens with default settings, rather than a settings file nobody sees that takes the
    // name.
    engine::FileSystem& fs = engine::posix_file_system();
    // The likely reason for a failed rename is a name taken since the first check, so the names
    // are looked at again; the general message is for when all are free.
    auto refused = [&](const char* ext) {
        std::string why = taken_name(db);
        if (why.empty()) why = "cannot name " + db.file(ext) + ": nothing was written";
        return failed(Status::error(Code::invalid, engine::kDetailOpenRefused, why));
    };
    std::string chosen;
    if (!fs.rename_side(db.path("DB$"), {db.path("DBF")}, &chosen)) return refused("DBF");
    if (!fs.rename_side(db.path("DR$"), {db.path("DRF")}, &chosen)) {
        // The data file already has its final name, so failed() would not find it under DB$. It
        // must go before refused() runs, or taken_name would report this call's own DBF as the
        // obstacle.
        engine::remove_regular_file(db.folder, db.file("DBF"));
        return refused("DRF");
    }
    sync_folder(db.folder);
    return Status::success();
}

Status read_drf(const DatabaseLocation& db, framework::DrfRecord* out,
                framework::SettingsRecord* bytes) {
    engine::FileSystem& fs = engine::posix_file_system();
    int handle = -1;
    if (Status s = fs.open_side(db.path("DRF"), false, &handle); !s.ok()) return s;
    std::unique_ptr<engine::File> file = fs.adopt(handle, true);
    // Starts as zeros, so if the file is shorter than the record, the missing bytes are decoded as
    // zeros.
    framework::SettingsRecord record{};
    std::size_t got = 0;
    if (Status s = file->read_at(0, record.data(), record.size(), &got); !s.ok()) return s;
    *out = framework::decode_drf(record);
    // The raw bytes are for callers that want more than the decoded record; others pass null.
    if (bytes != nullptr) *bytes = record;
    return Status::success();
}

Status open_database(const DatabaseLocation& db, bool writable, OpenDatabase* out) {
    engine::FileSystem& fs = engine::posix_file_system();
    int handle = -1;
    if (Status s = fs.open(db.path("DBF"), writable, &handle); !s.ok()) return s;
    if (Status s = engine::DbfFile::open(fs.adopt(handle, true), writable, &out->dbf); !s.ok())
        return s;
    // The data file decides whether a DBT is needed; without memo fields out->dbt is left alone.
    // If opening the DBT fails, out->dbf is already set, so callers must go by the Status and not
    // by the pointers.
    if (out->dbf->has_memo()) {
        if (Status s = fs.open(db.path("DBT"), writable, &handle); !s.ok()) return s;
        if (Status s = engine::DbtFile::open(fs.adopt(handle, true), writable, &out->dbt); !s.ok())
            return s;
    }
    return Status::success();
}

}  // namespace qb::utility
