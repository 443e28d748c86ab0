/*
 * Rewrites, packs and reindexes a database by writing complete new files next to the old ones and
 * handing engine::replace_file_set a list of swaps as the last step. The operations that change
 * files first refuse a database held by a session, then run recover_database so that no earlier
 * unfinished swap is mixed with the new one. NewFiles removes the temporary files when such a
 * rewrite stops early. The index list in the settings record is kept in step: a restructure
 * compacts it, while creating and erasing an index go through update_drf.
 */
#include "utility/restructure.h"

#include <ctime>
#include <filesystem>

#include "engine/detail_codes.h"
#include "engine/file_set_replace.h"
#include "engine/index_checker.h"
#include "engine/ndx_format.h"
#include "records/cp437_text.h"
#include "utility/field_list.h"
#include "utility/index_keys.h"

namespace qb::utility {

using engine::Code;
using engine::Status;

namespace {

// Returns the reason for a failure, or an empty string when the header was read. `*info`, with the
// key expression and the unique flag, is set only in that last case, so callers must test the text
// first.
std::string header_expression(const std::string& path, engine::IndexInfo* info) {
    std::unique_ptr<engine::File> file;
    if (!engine::open_posix_file(path, false, false, &file).ok()) return "cannot be opened";
    engine::NdxPageBytes page{};
    std::size_t got = 0;
    std::uint64_t size = 0;
    if (!file->read_at(0, page.data(), page.size(), &got).ok() || !file->size(&size).ok())
        return "cannot be read";
    engine::NdxHeader header;
    // The real file size goes in with the page, so the header is decoded against the file it came
    // from, and the decoder's own message becomes the reason.
    if (Status s = engine::decode_ndx_header(page, size, &header); !s.ok()) return s.message;
    *info = header.info;
    return {};
}

// The new files of a rewrite, deleted when it stops before its plan is on disk, so a failed
// rewrite leaves the folder as it was (a plan on disk is finished by the next open instead).
class NewFiles {
  public:
    // Only a reference is kept, so the DatabaseLocation must outlive this object.
    explicit NewFiles(const DatabaseLocation& db) : db_(db) {}
    ~NewFiles() {
        std::error_code error;
        // Anything but a definite "not found" keeps the files, including a status that could not
        // be read: the plan may be on disk, and finishing it needs these files.
        if (std::filesystem::symlink_status(db_.path("RP$"), error).type() !=
            std::filesystem::file_type::not_found)
            return;
        for (const std::string& name : names_) engine::remove_regular_file(db_.folder, name);
    }
    // A copy would delete the same files a second time, possibly while the other object still
    // needs them.
    NewFiles(const NewFiles&) = delete;
    NewFiles& operator=(const NewFiles&) = delete;
    // Creates the new file `name` of the database's folder.
    Status create(const std::string& name, std::unique_ptr<engine::File>* out) {
        Status s = create_new_file(db_.folder + "/" + name, true, out);
        // A name is noted only when the create succeeded, so the destructor does not delete a file
        // this object failed to make.
        if (s.ok()) note(name);
        return s;
    }
    // A new file written by other means.
    void note(const std::string& name) { names_.push_back(name); }

  private:
    const DatabaseLocation& db_;
    std::vector<std::string> names_;
};

// The files of a database a session has open are never replaced under it.
Status refuse_if_open(const DatabaseLocation& db) {
    // The data file stands for the whole set; the memo and index files are not tested.
    if (!engine::held_by_a_session(db.path("DBF"))) return Status::success();
    return Status::error(Code::invalid, engine::kDetailOpenRefused,
                         db.name + " is open in a QUILLBASE session: nothing was changed");
}

// The settings record; a database another program wrote has none yet and gets QXMAIN's defaults
// (written, so the index list can be kept in it).
Status read_drf_or_default(const DatabaseLocation& db, framework::DrfRecord* drf) {
    Status s = read_drf(db, drf);
    namespace fs = std::filesystem;
    std::error_code error;
    // Defaults are made only when the .DRF is truly absent and the .DBF is a regular file. A .DRF
    // that exists but cannot be read returns its error instead of being replaced; symlink_status
    // does not follow links, so a dangling link counts as present.
    if (s.ok() || fs::symlink_status(db.path("DRF"), error).type() != fs::file_type::not_found ||
        !fs::is_regular_file(fs::symlink_status(db.path("DBF"), error)))
        return s;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // tm_year counts from 1900 and tm_mon from 0, so the values 124 and 0 become year 2024 and
    // month 1 below.
    localtime_r(&now, &local);
    *drf = framework::default_drf(
        default_colours(), {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                            local.tm_min, local.tm_sec, 0});
    framework::SettingsRecord bytes{};
    framework::encode_drf(*drf, &bytes);
    // This goes straight to the final name, as there is no old record that a replacement would
    // have to protect.
    return write_settings_file(db.path("DRF"), bytes);
}

}  // namespace

Status recover_database(const DatabaseLocation& db) {
    // A session that has the files open recovered them when it opened them.
    if (engine::held_by_a_session(db.path("DBF"))) return Status::success();
    // The finish must come before the clean-up: the temporary files an interrupted plan still
    // needs are the very ones the clean-up would delete.
    if (Status s = engine::finish_file_set_replace(db.folder, db.name); !s.ok()) return s;
    framework::DrfRecord drf;
    // Read after the finish, which may have put a new .DRF in place. Index temporaries are named
    // after the index, not the database, so the clean-up needs the list; without a readable .DRF
    // it gets an empty one.
    const bool have_drf = read_drf(db, &drf).ok();
    engine::remove_rewrite_leftovers(
        db.folder, db.name,
        have_drf ? std::vector<std::string>(drf.index_names.begin(), drf.index_names.end())
                 : std::vector<std::string>{});
    return Status::success();
}

Status preview_restructure(const DatabaseLocation& db, const std::vector<FieldDef>& fields,
                           CopyPreview* out) {
    if (Status s = recover_database(db); !s.ok()) return s;
    OpenDatabase open;
    if (Status s = open_database(db, false, &open); !s.ok()) return s;
    // The match is by name alone, so a renamed field counts as an old field dropped and a new
    // blank one. A caller that tracks renames builds its own plan and calls preview_copy.
    const CopyPlan plan = plan_by_name(field_defs(open.dbf->fields()), fields);
    return preview_copy(*open.dbf, open.dbt.get(), plan, {}, out);
}

Status restructure_database(const DatabaseLocation& db, const CopyPlan& plan,
                            const RestructureOptions& options, RestructureResult* result) {
    // This must precede recover_database, which reports success without doing anything when a
    // session holds the files.
    if (Status s = refuse_if_open(db); !s.ok()) return s;
    if (std::string error = structure_error(plan.fields); !error.empty())
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition, error);
    if (Status s = recover_database(db); !s.ok()) return s;
    framework::DrfRecord drf;
    framework::SettingsRecord drf_bytes{};
    // The .DRF is optional here: without a readable one the index step is skipped altogether. The
    // raw bytes are kept because encode_drf later writes the shortened list into them.
    const bool have_drf = read_drf(db, &drf, &drf_bytes).ok();
    OpenDatabase old;
    if (Status s = open_database(db, false, &old); !s.ok()) return s;
    result->records_before = old.dbf->record_count();

    bool memo = false;
    for (const FieldDef& f : plan.fields) memo = memo || f.type == 'M';
    std::vector<engine::FileReplacement> replacements;
    // An empty backup name in a FileReplacement stands for no backup.
    const auto backup = [&](const std::string& name) {
        return options.keep_backup ? name : std::string();
    };

    // The new data and memo files.
    NewFiles written(db);
    // Like dbf and dbt, this is declared after `written`, so on an early return the open files are
    // destroyed before the guard deletes them by name.
    std::unique_ptr<engine::File> file;
    if (Status s = written.create(db.file("DB$"), &file); !s.ok()) return s;
    std::unique_ptr<engine::DbfFile> dbf;
    if (Status s = engine::DbfFile::create(std::move(file), dbf_fields(plan.fields), &dbf); !s.ok())
        return s;
    std::unique_ptr<engine::DbtFile> dbt;
    if (memo) {
        if (Status s = written.create(db.file("DT$"), &file); !s.ok()) return s;
        if (Status s = engine::DbtFile::create(std::move(file), &dbt); !s.ok()) return s;
    }
    CopyOptions copy;
    copy.skip_deleted = options.skip_deleted;
    // The wrapper is installed only when a callback was given, because calling an empty
    // std::function throws.
    if (options.progress)
        copy.progress = [&](std::uint32_t done, std::uint32_t total) {
            options.progress("Copying records", done, total);
        };
    if (Status s = copy_records(*old.dbf, old.dbt.get(), *dbf, dbt.get(), plan, copy); !s.ok())
        return s;
    // Appending here, before the sync, the count and the index builds, means that the added
    // records are covered by all three.
    if (options.append) {
        if (Status s = options.append(*dbf, dbt.get()); !s.ok()) return s;
    }
    // The contents must be on disk before a plan names these files, since the next open may finish
    // that plan after a kill.
    if (Status s = dbf->sync(); !s.ok()) return s;
    if (dbt) {
        if (Status s = dbt->sync(); !s.ok()) return s;
    }
    result->records_after = dbf->record_count();
    // Each entry holds the final name, the new file and the backup name.
    replacements.push_back({db.file("DBF"), db.file("DB$"), backup(db.file("BAK"))});
    if (memo) {
        replacements.push_back({db.file("DBT"), db.file("DT$"), backup(db.file("TBK"))});
    } else if (old.dbt) {
        // The old structure had memos and the new one has none: an empty new name makes the .DBT
        // go away without a successor.
        replacements.push_back({db.file("DBT"), "", backup(db.file("TBK"))});
    }

    // The indexes of the list, rebuilt over the new records.
    if (have_drf) {
        framework::DrfRecord updated = drf;
        std::size_t kept = 0;
        // Stays 0, no primary index, when the old primary is among those dropped.
        std::int16_t primary = 0;
        updated.index_names = {};
        updated.index_flags = {};
        for (std::size_t i = 0; i < drf.index_names.size(); ++i) {
            const std::string& name = drf.index_names[i];
            // The first empty name ends the list; later slots are not looked at.
            if (name.empty()) break;
            engine::IndexInfo info;
            // The key expression comes from the old .NDX header, as the list holds only names and
            // flags.
            std::string why = header_expression(index_path(db, name), &info);
            KeyExpression key;
            // Compiled against the new fields, so an index on a field that was removed or renamed
            // gives a reason here and is dropped instead of failing the rewrite.
            if (why.empty()) why = compile_key(info.expression, plan.fields, &key);
            if (!why.empty()) {
                result->indexes_dropped.push_back(name + ": " + why);
                continue;
            }
            if (options.progress)
                options.progress("Building index " + name, 0, dbf->record_count());
            if (Status s = written.create(name + ".NX$", &file); !s.ok()) return s;
            // Reads the new data file, still under its temporary name, so the record numbers in
            // the index are those after the copy.
            if (Status s = build_index(*dbf, key, info.unique, *file); !s.ok()) {
                s.message = "index " + name + ": " + s.message;
                return s;
            }
            replacements.push_back({name + ".NDX", name + ".NX$", backup(name + ".NBK")});
            result->indexes_rebuilt.push_back(name);
            // primary_index counts from 1. With A, B, C, primary 3 and B dropped, C is met at i =
            // 2 while kept is 1, so the primary becomes 2.
            if (drf.primary_index == static_cast<std::int16_t>(i + 1))
                primary = static_cast<std::int16_t>(kept + 1);
            updated.index_names[kept] = name;
            updated.index_flags[kept] = drf.index_flags[i];
            ++kept;
        }
        // With nothing dropped, names, order and primary are as before, and the .DRF needs no
        // replacement.
        if (!result->indexes_dropped.empty()) {
            updated.primary_index = primary;
            framework::encode_drf(updated, &drf_bytes);
            bool made = false;
            Status s = write_settings_file(db.path("DR$"), drf_bytes, &made);
            // Noted before the status is tested, so a file that was made but whose writing then
            // failed is deleted too.
            if (made) written.note(db.file("DR$"));
            if (!s.ok()) return s;
            replacements.push_back({db.file("DRF"), db.file("DR$"), ""});
        }
    }
    // Both new files and the old database are closed before the names change under them.
    dbf.reset();
    dbt.reset();
    old = OpenDatabase{};
    return engine::replace_file_set(db.folder, db.name, replacements);
}

Status pack_database(const DatabaseLocation& db, const RestructureOptions& options,
                     RestructureResult* result) {
    if (Status s = recover_database(db); !s.ok()) return s;
    std::vector<FieldDef> fields;
    {
        // The inner scope closes the database again before restructure_database opens it for
        // itself.
        OpenDatabase open;
        if (Status s = open_database(db, false, &open); !s.ok()) return s;
        fields = field_defs(open.dbf->fields());
    }
    RestructureOptions pack = options;
    // Set on a copy, so deleted records are left out whatever the caller's options say. The plan
    // matches the field list with itself, which leaves the structure unchanged.
    pack.skip_deleted = true;
    return restructure_database(db, plan_by_name(fields, fields), pack, result);
}

Status rebuild_index(const DatabaseLocation& db, const std::string& index_name,
                     const std::string& expression, int unique,
                     const std::function<void(std::uint32_t)>& progress) {
    if (Status s = refuse_if_open(db); !s.ok()) return s;
    if (Status s = recover_database(db); !s.ok()) return s;
    OpenDatabase open;
    if (Status s = open_database(db, false, &open); !s.ok()) return s;
    engine::IndexInfo info;
    std::string text = expression;
    // The old header is read only when no expression is given, so an index whose header is
    // unreadable can still be rebuilt by supplying one.
    if (text.empty()) {
        if (std::string why = header_expression(index_path(db, index_name), &info); !why.empty())
            return Status::error(Code::invalid, engine::kDetailFileNotFound,
                                 index_name + ".NDX: " + why + "; give its key expression");
        text = info.expression;
    }
    KeyExpression key;
    if (std::string error = compile_key(text, field_defs(open.dbf->fields()), &key); !error.empty())
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition,
                             "key expression " + text + ": " + error);
    NewFiles written(db);
    std::unique_ptr<engine::File> file;
    if (Status s = written.create(index_name + ".NX$", &file); !s.ok()) return s;
    // `unique` has three states: below 0 takes info.unique, 0 allows duplicate keys, above 0 makes
    // the index unique.
    const bool is_unique = unique < 0 ? info.unique : unique != 0;
    if (Status s = build_index(*open.dbf, key, is_unique, *file, progress); !s.ok()) return s;
    // Closes the new index before it is renamed into place.
    file.reset();
    // No backup is kept, as the index can be built again from the data. The old journal is deleted
    // only after success, because until then the old index is still the current one.
    Status s = engine::replace_file_set(db.folder, db.name,
                                        {{index_name + ".NDX", index_name + ".NX$", ""}});
    // A journal of the old index must never be applied to the new one.
    if (s.ok()) engine::remove_regular_file(db.folder, index_name + ".NDJ");
    return s;
}

}  // namespace qb::utility

namespace qb::utility {

Status update_drf(const DatabaseLocation& db,
                  const std::function<void(framework::DrfRecord&)>& change) {
    // Recovery is left to the caller; create_listed_index and erase_listed_index both run it
    // before they get here.
    if (Status s = refuse_if_open(db); !s.ok()) return s;
    framework::DrfRecord drf;
    framework::SettingsRecord bytes{};
    if (Status s = read_drf(db, &drf, &bytes); !s.ok()) {
        s.message = db.file("DRF") + ": " + s.message;
        return s;
    }
    // The change works on a record read just now, and nothing reaches the disk until it returns.
    change(drf);
    framework::encode_drf(drf, &bytes);
    if (Status s = write_settings_file(db.path("DR$"), bytes); !s.ok()) return s;
    return engine::replace_file_set(db.folder, db.name, {{db.file("DRF"), db.file("DR$"), ""}});
}

Status create_listed_index(const DatabaseLocation& db, const std::string& index,
                           const std::string& key_text, bool unique, std::string* summary,
                           const std::function<void(std::uint32_t)>& progress) {
    if (Status s = refuse_if_open(db); !s.ok()) return s;
    if (Status s = recover_database(db); !s.ok()) return s;
    framework::DrfRecord drf;
    if (Status s = read_drf_or_default(db, &drf); !s.ok()) {
        s.message = db.file("DRF") + ": " + s.message;
        return s;
    }
    std::size_t slot = 0;
    // Stops at the first empty slot, which is where the new index goes, and looks for a duplicate
    // name on the way.
    while (slot < drf.index_names.size() && !drf.index_names[slot].empty()) {
        if (drf.index_names[slot] == index)
            return Status::error(Code::invalid, engine::kDetailOpenRefused,
                                 index + " is in the index list already: rebuild it instead");
        ++slot;
    }
    if (slot == drf.index_names.size())
        return Status::error(Code::invalid, engine::kDetailOpenRefused,
                             db.name + " has five indexes already");
    OpenDatabase open;
    if (Status s = open_database(db, false, &open); !s.ok()) return s;
    KeyExpression key;
    if (std::string e = compile_key(key_text, field_defs(open.dbf->fields()), &key); !e.empty())
        return Status::error(Code::invalid, engine::kDetailBadFieldDefinition,
                             "key expression " + key_text + ": " + e);
    std::unique_ptr<engine::File> file;
    // Built under its final name, without a swap, since there is no old index to protect.
    if (Status s = create_new_file(index_path(db, index), false, &file); !s.ok()) {
        s.message = index + ".NDX: " + s.message + " (an existing file is never overwritten)";
        return s;
    }
    if (Status s = build_index(*open.dbf, key, unique, *file, progress); !s.ok()) {
        // The file is closed first, then the partial index deleted, so the same name can be tried
        // again.
        file.reset();
        engine::remove_regular_file(db.folder, index + ".NDX");
        return s;
    }
    const std::uint16_t flags = static_cast<std::uint16_t>(
        (unique ? kIndexUnique : 0) | (key.type == engine::KeyType::date ? kIndexDateKey : 0));
    // The list is changed last, so it does not name an index that is still being built. `slot`
    // comes from the earlier read and stays valid because nothing in between alters the list.
    if (Status s = update_drf(db,
                              [&](framework::DrfRecord& d) {
                                  d.index_names[slot] = index;
                                  d.index_flags[slot] = flags;
                                  // An existing primary is kept. Without one, an index placed in
                                  // slot 2 becomes primary 3, as the number counts from 1.
                                  if (d.primary_index == 0)
                                      d.primary_index = static_cast<std::int16_t>(slot + 1);
                              });
        !s.ok())
        return s;
    *summary = "Index " + index + " on " + key.text + ": " +
               std::to_string(open.dbf->record_count()) + " records";
    return Status::success();
}

Status erase_listed_index(const DatabaseLocation& db, const std::string& index) {
    if (Status s = refuse_if_open(db); !s.ok()) return s;
    if (Status s = recover_database(db); !s.ok()) return s;
    // The list is compacted in place: `out` never passes `i`, so no slot is overwritten before it
    // is read. With A, B, C, primary 3 and A erased, C moves to slot 1 and the primary becomes 2;
    // erasing the primary itself leaves 0.
    Status s = update_drf(db, [&](framework::DrfRecord& d) {
        std::size_t out = 0;
        std::int16_t primary = 0;
        for (std::size_t i = 0; i < d.index_names.size(); ++i) {
            if (d.index_names[i].empty() || d.index_names[i] == index) continue;
            if (d.primary_index == static_cast<std::int16_t>(i + 1))
                primary = static_cast<std::int16_t>(out + 1);
            d.index_names[out] = d.index_names[i];
            d.index_flags[out] = d.index_flags[i];
            ++out;
        }
        // The moved names were copied, so the old tail must be cleared or the last index would be
        // listed twice.
        for (std::size_t i = out; i < d.index_names.size(); ++i) {
            d.index_names[i].clear();
            d.index_flags[i] = 0;
        }
        d.primary_index = primary;
    });
    if (!s.ok()) return s;
    // Deleted only once the list no longer names it: a stop in between leaves an unlisted file,
    // not a listed index without one.
    engine::remove_regular_file(db.folder, index + ".NDX");
    engine::remove_regular_file(db.folder, index + ".NDJ");
    return Status::success();
}

}  // namespace qb::utility
