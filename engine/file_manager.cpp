// The file manager's table handling, error reporting and the re-attachment of files that a
// previous program opened.
#include "engine/file_manager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/detail_codes.h"
#include "engine/error_classes.h"

namespace qb::engine {

FileManager::FileManager(MutableBytes resident, FarMemoryAccess& far, FileSystem& files)
    : far_(far), files_(files) {
    void* place = resident.data();
    // The caller hands the machine block's resident area, which is large enough and aligned;
    // anything else is a programming error that a private table would only hide (the next
    // program would find none of the files), so it stops the program in every build.
    bool fits = resident.size() >= sizeof(ResidentTable) &&
                reinterpret_cast<std::uintptr_t>(place) % alignof(ResidentTable) == 0;
    if (!fits) {
        std::fputs("internal error: the file manager's resident area is too small or misaligned\n",
                   stderr);
        std::abort();
    }
    if (std::memcmp(place, kResidentMagic, sizeof kResidentMagic) == 0) {
        table_ = std::launder(static_cast<ResidentTable*>(place));
    } else {
        table_ = new (place) ResidentTable{};
        std::memcpy(table_->magic, kResidentMagic, sizeof kResidentMagic);
    }
}

FileManager::~FileManager() {
    prepare_handover();
    // What could not be written stays unwritten: the index objects must not write it on their
    // way out, after records that did not reach the data file.
    for (auto& index : index_) {
        if (index && index->pending()) index->drop_pending();
    }
}

Status FileManager::flush_data() {
    Status first_failure;
    for (auto& dbf : data_) {
        if (!dbf) continue;
        Status status = dbf->flush();
        if (first_failure.ok()) first_failure = std::move(status);
    }
    return first_failure;
}

Status FileManager::flush_index(NdxFile* ndx, bool durable) {
    if (Status status = flush_data(); !status.ok()) return status;
    return durable ? ndx->commit() : ndx->flush();
}

// Bounds the memory an index's pending pages take between commits.
Status FileManager::bound_pending(NdxFile* ndx) {
    constexpr std::size_t kPendingPages = 16384;
    return ndx->pending_pages() < kPendingPages ? Status::success() : flush_index(ndx, false);
}

void FileManager::stamp_indexes() {
    bool written = false;
    for (auto& dbf : data_) written = (dbf && dbf->take_written()) || written;
    if (!written) return;
    for (const ResidentIndex& index : table_->index) {
        if (index.file.open && index.file.writable && !index.stale)
            files_.touch(index.file.descriptor);
    }
}

void FileManager::prepare_handover() {
    flush_indexes();
    stamp_indexes();
    for (int slot = 0; slot < kIndexSlots; ++slot) save_cursor(slot);
}

void FileManager::shutdown() {
    prepare_handover();
    for (int i = 0; i < kDataFiles; ++i) close_data(i);
    for (int i = 0; i < kMemoFiles; ++i) close_memo(i);
    for (int i = 0; i < kIndexSlots; ++i) close_index(i);
    *table_ = ResidentTable{};
    std::memcpy(table_->magic, kResidentMagic, sizeof kResidentMagic);
}

std::uint16_t FileManager::fail(const Status& status, std::uint16_t fm_status, int file_kind) {
    ErrorPlace place = error_place(status.detail);
    table_->last.status = fm_status;
    table_->last.detail = status.detail;
    table_->last.aux = static_cast<std::uint16_t>(op_);
    table_->last.location =
        place.error_class == 0 ? 0 : fm_location(place.error_class, place.item, file_kind);
    return fm_status;
}

// The status comes with the detail code (detail_codes.h); the few failures without one are
// told apart by their engine code.
std::uint16_t FileManager::fail_status(const Status& status, int file_kind) {
    if (status.ok()) return warn(status.detail);
    if (const DetailInfo* info = find_detail(status.detail)) {
        return fail(status, info->status, file_kind);
    }
    std::uint16_t fm_status = kFmInvalid;
    if (status.code == Code::not_found) fm_status = kFmNoEntry;
    if (status.code == Code::end_of_index) fm_status = kFmAtEnd;
    return fail(status, fm_status, file_kind);
}

std::uint16_t FileManager::usage(std::uint16_t detail, int file_kind) {
    return fail(Status::error(Code::invalid, detail, "unusable request"), kFmInvalid, file_kind);
}

// A file is written by one session at a time: the session that opens it for writing takes its
// writer's lock; a second session gets it for reading only.  So does a write-protected file.
// Every open marks the file as in use, so that no session renames or erases it meanwhile.
Status FileManager::open_descriptor(std::string_view path, ResidentFile* slot,
                                    std::uint16_t* read_only) {
    std::string host(path);
    int fd = -1;
    *read_only = 0;
    bool held_elsewhere = false;
    Status status = files_.open(host, true, &fd);
    if (status.ok()) {
        files_.lock(fd, true, &held_elsewhere);
        if (held_elsewhere) {
            files_.close(fd);
            status = files_.open(host, false, &fd);
            if (status.ok()) *read_only = kDetailInUse;
        }
    } else if (status.detail == kDetailOpenRefused) {
        status = files_.open(host, false, &fd);
        if (status.ok()) *read_only = kDetailOpenedReadOnly;
    }
    if (status.ok() && *read_only != 0) files_.lock(fd, false, &held_elsewhere);
    if (!status.ok()) return status;
    *slot = ResidentFile{};
    slot->open = 1;
    slot->writable = *read_only != 0 ? 0 : 1;
    slot->descriptor = fd;
    std::size_t n = std::min(host.size(), kResidentPathBytes - 1);
    std::memcpy(slot->path, host.data(), n);
    return Status::success();
}

void FileManager::close_slot(ResidentFile* slot) {
    if (slot->open) files_.close(slot->descriptor);
    *slot = ResidentFile{};
}

Status FileManager::attach_data(int file, DbfFile** out) {
    if (file < 0 || file >= kDataFiles) {
        return Status::error(Code::invalid, kDetailBadFileNumber, "no such data file number");
    }
    if (!data_[file]) {
        const ResidentFile& slot = table_->data[file];
        if (!slot.open) {
            return Status::error(Code::invalid, kDetailFileNotOpen, "data file not open");
        }
        Status status =
            DbfFile::open(files_.adopt(slot.descriptor, false), slot.writable != 0, &data_[file]);
        if (!status.ok()) return status;
    }
    *out = data_[file].get();
    return Status::success();
}

Status FileManager::attach_memo(int memo, DbtFile** out) {
    if (memo < 0 || memo >= kMemoFiles) {
        return Status::error(Code::invalid, kDetailBadFileNumber, "no such memo file number");
    }
    if (!memo_[memo]) {
        const ResidentFile& slot = table_->memo[memo];
        if (!slot.open) {
            return Status::error(Code::invalid, kDetailMemoNotOpen, "memo file not open");
        }
        Status status =
            DbtFile::open(files_.adopt(slot.descriptor, false), slot.writable != 0, &memo_[memo]);
        if (!status.ok()) return status;
    }
    *out = memo_[memo].get();
    return Status::success();
}

Status FileManager::attach_index(int slot, NdxFile** out) {
    if (slot < 0 || slot >= kIndexSlots) {
        return Status::error(Code::invalid, kDetailBadSlot, "no such index slot");
    }
    if (!index_[slot]) {
        ResidentIndex& resident = table_->index[slot];
        if (!resident.file.open) {
            return Status::error(Code::invalid, kDetailIndexNotOpen, "index not open");
        }
        bool writable = resident.file.writable != 0;
        NdxJournal journal;
        if (resident.journal >= 0) journal.file = files_.adopt(resident.journal, false);
        if (writable && !resident.no_journal) {
            journal.create = [this, slot](std::unique_ptr<File>* made) {
                return create_journal(slot, made);
            };
        }
        Status status = NdxFile::open(files_.adopt(resident.file.descriptor, false),
                                      std::move(journal), writable, &index_[slot]);
        if (!status.ok()) return status;
        // The previous program's position; a cursor that no longer fits starts before the first.
        if (!index_[slot]->restore_cursor(resident.cursor).ok()) index_[slot]->first();
    }
    if (out) *out = index_[slot].get();
    return Status::success();
}

// Index entries may only reach the disk after the records they name: the data files' appends
// are written first.
Status FileManager::flush_indexes() {
    Status first_failure = flush_data();
    if (!first_failure.ok()) return first_failure;
    for (auto& index : index_) {
        if (!index) continue;
        Status status = index->flush();
        if (first_failure.ok()) first_failure = std::move(status);
    }
    return first_failure;
}

void FileManager::save_cursor(int slot) {
    if (slot >= 0 && slot < kIndexSlots && index_[slot]) {
        table_->index[slot].cursor = index_[slot]->save_cursor();
    }
}

DbfFile* FileManager::data_file(int file) {
    DbfFile* dbf = nullptr;
    return attach_data(file, &dbf).ok() ? dbf : nullptr;
}

NdxFile* FileManager::index_file(int slot) {
    NdxFile* ndx = nullptr;
    return attach_index(slot, &ndx).ok() ? ndx : nullptr;
}

}  // namespace qb::engine
