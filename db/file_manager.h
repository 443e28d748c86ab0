// The file manager operations as every program calls them: one fm_ function per operation,
// status first, out values by reference.  Each function also returns its status, so a call can
// sit inside the status check: checked([&] { return fm_read_record(status, 0, rec, deleted); }).
//
// The file manager is resident: files opened by one program stay open, under the same numbers
// and with the same buffers bound, in the next one (the open-file table lives in the machine
// block's resident area, the descriptors survive exec).  The first fm_ call of a program
// re-attaches to them, so the machine block must be attached before it (asserted in debug builds).
//
// Names are the full DOS path the program built (drive + directory + name + extension); the
// resolver installed with fm_set_name_resolver maps it to a host path (without one, names are
// used as host paths).
//
// Statuses (0 and 8 are success):
//   0 done                     1 unusable request         2 not a data file
//   3 record outside 1..count  4 cannot open the file     5 read failed / damaged file
//   6 write or commit failed   7 entry not in the index   8 seek: on the next greater key
//   9 no further entry / every key smaller                10 not an index / memo file
//   11 no earlier entry        12 limit reached (65 535 records, memo too long)
//
// Detail codes (fm_error_detail): the table in engine/detail_codes.h gives each code with the
// status it comes with, its error class and item, whether it is a warning (status 0) and what it
// means.  Ranges the programs rely on: 202..310 not a data file (with status 2); warnings 390,
// 1402, 1590, 4290 and 4291 (and 630..633 about an index's journal and age).
//
// fm_error_location: bits 0-3 class (1 disk - Re-try may help, 2 damaged file, 3 limit,
// 4 invalid request, 5 not open / not writable / not in index), bits 4-7 the item in the class,
// high byte 1 for a data or memo file, 2 for an index.  The class texts are
// engine::error_class_table() (engine/error_classes.h).  fm_error_aux is the operation number
// of the call that failed.
//
// Durability: appends and index changes are held until fm_commit_data / fm_commit_index (or a
// close, an exec, a record change); a program killed at any moment leaves files that open, with
// a record count that claims no missing record and index entries only for records that exist,
// and loses at most what it had not committed.  A file opened for writing is locked for as long
// as the session has it open: another session gets it read-only (detail 4291).  Each index keeps a
// journal side file (.NDJ) while it is open.  The commits sync to the disk; commit the data file
// before its indexes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/file_io.h"

namespace qb::db {

using FmNameResolver = std::string (*)(std::string_view dos_name);
void fm_set_name_resolver(FmNameResolver resolver);
// For tests: the file system the resident file manager opens its files through (a faulty one
// makes writes fail on purpose).  Called before the first fm_ call of the process.
void fm_use_file_system(engine::FileSystem& files);

// Commits every pending write and saves the index cursors for the next program; the framework
// calls it before exec.
void fm_prepare_handover();

void fm_shutdown();                                                  // 0
int fm_set_record_buffer(int& status, int file, std::uint16_t seg);  // 1
int fm_open_data(int& status, int file, std::string_view name);      // 2
void fm_error_detail(int& detail);                                   // 3
int fm_close_data(int& status, int file);                            // 4
int fm_record_count(int& status, int file, std::uint16_t& count);    // 5
int fm_read_field_table(int& status, int file, std::uint16_t seg, std::uint16_t& reclen,
                        std::uint16_t& nfields);                             // 6
int fm_read_record(int& status, int file, std::uint16_t rec, int& deleted);  // 7
int fm_set_key_buffer(int& status, int slot, std::uint16_t seg);             // 8
int fm_delete_record(int& status, int file, std::uint16_t rec);              // 9
int fm_undelete_record(int& status, int file, std::uint16_t rec);            // 10
int fm_open_index(int& status, int slot, std::string_view name);             // 11
int fm_close_index(int& status, int slot);                                   // 12
int fm_index_first(int& status, int slot);                                   // 13
int fm_index_last(int& status, int slot);                                    // 14
int fm_index_info(int& status, int slot, std::uint16_t seg, char& keytype,
                  std::uint16_t& keylen);                                  // 15
int fm_index_next(int& status, int slot, std::uint16_t& rec);              // 16
int fm_index_prev(int& status, int slot, std::uint16_t& rec);              // 17
int fm_index_seek(int& status, int slot, std::uint16_t& rec);              // 18
int fm_read_next_by_index(int& status, int file, int slot, int& deleted);  // 19
int fm_read_prev_by_index(int& status, int file, int slot, int& deleted);  // 20
int fm_index_current(int& status, int slot, std::uint16_t& rec);           // 22
void fm_set_index_option(int slot, int flag);                              // 23
int fm_append_record(int& status, int file, std::uint16_t& rec);           // 24
int fm_write_record(int& status, int file, std::uint16_t rec);             // 26
int fm_index_insert(int& status, int slot, std::uint16_t rec);             // 27
int fm_index_remove(int& status, int slot, std::uint16_t rec);             // 28
int fm_commit_data(int& status, int file);                                 // 32
int fm_commit_index(int& status, int slot);                                // 33
void fm_error_aux(int& aux);                                               // 34
void fm_error_location(std::uint16_t& location);                           // 35
int fm_index_locate(int& status, int slot, std::uint16_t rec);             // 36
int fm_open_memo(int& status, int memo, std::string_view name);            // 37
int fm_close_memo(int& status, int memo);                                  // 38
// block: the 10-character memo field value.
int fm_read_memo(int& status, int memo, std::string_view block);   // 39
int fm_write_memo(int& status, int memo, std::string& block);      // 40
int fm_set_memo_buffer(int& status, int memo, std::uint16_t seg);  // 42
// The length of the text the last fm_read_memo put in the memo buffer (0 after a failure): a
// run through the records need not measure it again.
std::size_t fm_memo_length();
// stale = 1: the data file was changed after the index (by another program).
int fm_index_out_of_date(int& status, int slot, int file, int& stale);  // 43

}  // namespace qb::db
