/*
 * Builds a data file, with a memo file when some field is M, under temporary names and moves both
 * into place at commit. The OutputFile members own the names and the cleanup, while the engine
 * objects open the same temporary paths and do the writing. create must succeed before records are
 * appended, and commit ends the object's use for writing because it closes the engine files.
 * append_stored and store_memo stand outside the class so that an existing database can be filled
 * by the same code.
 */
#include "transfer/new_database.h"

#include <cerrno>

#include "engine/dbf_format.h"
#include "records/byte_order.h"

namespace qb::transfer {

std::string NewDatabase::create(const std::string& dbf_path, const std::string& dbt_path,
                                const std::vector<engine::DbfField>& fields,
                                const std::string& shown_name) {
    shown_name_ = shown_name;
    bool memo = false;
    for (const engine::DbfField& f : fields) memo = memo || f.type == 'M';
    int error = dbf_out_.create(dbf_path);
    if (error == 0 && memo) error = dbt_out_.create(dbt_path);
    if (error != 0) return output_error_text(error, shown_name);
    std::unique_ptr<engine::File> file;
    // Opened by its temporary name, since OutputFile has already created it. On a failure from
    // here on, the temporary files stay until the OutputFile members abandon them.
    engine::Status status = engine::open_posix_file(dbf_out_.temporary_path(), true, false, &file);
    if (status.ok()) status = engine::DbfFile::create(std::move(file), fields, &dbf_);
    if (status.ok() && memo) {
        std::unique_ptr<engine::File> memo_file;
        status = engine::open_posix_file(dbt_out_.temporary_path(), true, false, &memo_file);
        if (status.ok()) status = engine::DbtFile::create(std::move(memo_file), &dbt_);
    }
    return status.ok() ? "" : failure(status);
}

namespace {

engine::Status store_memo(engine::DbtFile* dbt, std::string_view text, std::string* reference) {
    // Blanks mean no memo, so an empty text takes no space in the memo file and gets no reference.
    reference->assign(engine::kMemoReferenceLength, ' ');
    if (text.empty()) return engine::Status::success();
    return dbt->write(bytes_of(text), reference);
}

}  // namespace

engine::Status append_stored(engine::DbfFile& dbf, engine::DbtFile* dbt,
                             const std::vector<std::string>& stored) {
    // Starts as all blanks, so bytes no field covers, and fields beyond the end of stored, stay
    // blank.
    std::string image(dbf.image_length(), ' '), reference;
    const std::vector<engine::DbfField>& fields = dbf.fields();
    for (std::size_t i = 0; i < fields.size() && i < stored.size(); ++i) {
        const engine::DbfField& f = fields[i];
        if (f.type == 'M') {
            // The memo is written before the record that refers to it; if that fails, no record is
            // appended.
            if (engine::Status s = store_memo(dbt, stored[i], &reference); !s.ok()) return s;
            image.replace(f.offset, f.width, reference);
        } else {
            // Each value must have the field's full width. A longer one is cut, but a 2-byte value
            // in a 5-byte field would shorten the image and shift every later field 3 bytes left.
            image.replace(f.offset, f.width, stored[i], 0, f.width);
        }
    }
    std::uint32_t rec = 0;
    return dbf.append_record(bytes_of(image), &rec);
}

engine::Status NewDatabase::write_memo(std::string_view text, std::string* reference) {
    return store_memo(dbt_.get(), text, reference);
}

engine::Status NewDatabase::append(std::string_view image) {
    std::uint32_t rec = 0;
    return dbf_->append_record(bytes_of(image), &rec);
}

std::string NewDatabase::commit(std::optional<std::uint8_t> language) {
    engine::Status status = dbf_->sync();
    if (status.ok() && language) {
        // Written straight into the file behind the table's own sync, so the file needs a second
        // sync.
        status = dbf_->file().write_at(engine::dbf::kOffLanguage, &*language, 1);
        if (status.ok()) status = dbf_->file().sync();
    }
    if (status.ok() && dbt_) status = dbt_->sync();
    if (!status.ok()) return failure(status);
    // Noted before the resets, after which dbt_ is null either way.
    const bool memo = dbt_ != nullptr;
    dbf_.reset();
    dbt_.reset();
    // The memo file goes first: if its rename fails, the data file is not moved, so it does not
    // appear without its memos.
    int error = memo ? dbt_out_.commit() : 0;
    if (error == 0) error = dbf_out_.commit();
    return error == 0 ? "" : output_error_text(error, shown_name_);
}

std::string NewDatabase::failure(const engine::Status& status) const {
    if (status.code == engine::Code::io_error)
        return output_error_text(ENOSPC, shown_name_) + " (" + status.message + ")";
    return "Cannot write " + shown_name_ + ": " + status.message;
}

}  // namespace qb::transfer
