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
// Detail codes (fm_error_detail), with the status they come with:
//   0     no failure
//   101   file number outside 0..1 (1)          102   data file not open (1)
//   103   record buffer missing or smaller than the record / field table (1)
//   104   key buffer missing or shorter than the key (1)
//   105   memo buffer missing (1)                106   index slot outside 0..4 (1)
//   107   index slot not open (1)                108   memo file not open (1)
//   109   file open read-only (1)                110   memo reference is not a block number (1)
//   111   memo text contains 0x1A (1)            112, 113  unusable field list or name (1)
//   202   shorter than a data file header (2)    203   other version byte, e.g. dBASE IV (2)
//   204   dBASE II file (2)                      205   header length past the end of file (2)
//   206   field descriptors not terminated (2)   207   more than 128 fields (2)
//   208   field type other than C N D L M (2)    209   field width 0 (2)
//   210   header length below 33 (2)             211   record length below the field widths (2)
//   212   no fields (2)
//   390   warning: the header's record count disagrees with the file; the whole records
//         really present (up to the count) are used (0)
//   401   not a memo file (10)                   402   memo block beyond the memo file (5)
//   403   memo longer than the memo buffer; the buffer holds its start (12)
//   501   read failed (5)   502 write failed (6)   503 commit (sync) failed (6)
//   504   disk full (6)     505 file not found (4)  506 the system refused to open it (4)
//   507   the file ends inside a counted record (5)
//   508   65 535 records: no more appends (12)   509   record number outside 1..count (3)
//   510   a link or a device has a side file's name (6)
//   511   the header's record length disagrees with its fields and the file: damaged header (5)
//   601..628  index files: 601..607 header damaged or not an index (10), 610..613 page
//         damaged (5), 620 key of the wrong size (1), 621 record number 0 (1), 622 entry
//         already indexed (1), 623 entry not in the index (7), 625 index read-only (1),
//         627 index full (12), 628 index left half-written by a killed program and
//         opened read-only, so it cannot be repaired (5)
//   1402  warning: no 0x1A after the records, or bytes after it (0)
//   1590  warning: a record's flag byte was neither blank nor '*'; read as not deleted (0)
//   4290  warning: opened read-only (write-protected file, or fields wider than dBASE III
//         allows) (0)
//   4291  warning: opened read-only, another session has the file open for writing (0)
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

namespace qb::db {

using FmNameResolver = std::string (*)(std::string_view dos_name);
void fm_set_name_resolver(FmNameResolver resolver);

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
// stale = 1: the data file was changed after the index (by another program).
int fm_index_out_of_date(int& status, int slot, int file, int& stale);  // 43

}  // namespace qb::db
