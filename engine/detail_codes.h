// Detail codes: the engine's precise reason for a failure (or a warning about a file that was
// read tolerantly, or opened with a reservation).  The file manager hands them out through its
// error-detail operation.  This table is the one place they are defined: the constants, the
// status each comes with (fm_status.h), the error class and item the error box shows
// (error_classes.h), whether it is a warning (the operation succeeded, status 0), and what it
// means.
//
// Ranges callers depend on:
//   202..310   the file is not a data file we can use (status 2)
//   390, 1402, 1590, 4290, 4291   warnings on files other tools wrote loosely, or that another
//                           session writes; the programs treat them as no error
//   101..199 unusable request, 401..499 memo file, 501..599 operating system and record I/O,
//   600..799 index files
#pragma once

#include <cstdint>

#include "engine/fm_status.h"

namespace qb::engine {

// X(name, code, status, error class, item, warning, meaning).  The classes and their items are
// listed in error_classes.h (1 Disk, 2 Damaged, 3 Limit, 4 Invalid, 5 Not).  A warning has
// class 0 and status 0.
// clang-format off
#define QB_FM_DETAIL_CODES(X)                                                                      \
    /* Requests that cannot be served. */                                                          \
    X(kDetailBadFileNumber,       101, kFmInvalid,      4, 1, false, "file number outside 0..1")   \
    X(kDetailFileNotOpen,         102, kFmInvalid,      5, 1, false, "data file not open")         \
    X(kDetailNoRecordBuffer,      103, kFmInvalid,      4, 3, false,                               \
      "record buffer missing, or smaller than the record or the field table")                      \
    X(kDetailNoKeyBuffer,         104, kFmInvalid,      4, 3, false,                               \
      "key buffer missing or shorter than the key")                                                \
    X(kDetailNoMemoBuffer,        105, kFmInvalid,      4, 3, false, "memo buffer missing")        \
    X(kDetailBadSlot,             106, kFmInvalid,      4, 1, false, "index slot outside 0..4")    \
    X(kDetailIndexNotOpen,        107, kFmInvalid,      5, 1, false, "index slot not open")        \
    X(kDetailMemoNotOpen,         108, kFmInvalid,      5, 1, false, "memo file not open")         \
    X(kDetailReadOnly,            109, kFmInvalid,      5, 2, false, "the file is open read-only") \
    X(kDetailBadMemoReference,    110, kFmInvalid,      4, 5, false,                               \
      "memo reference is not a block number")                                                      \
    X(kDetailMemoTextHasEof,      111, kFmInvalid,      4, 5, false, "memo text contains 0x1A")    \
    X(kDetailBadFieldDefinition,  112, kFmInvalid,      4, 6, false, "unusable field list")        \
    X(kDetailBadName,             113, kFmInvalid,      4, 6, false, "unusable field name")        \
    /* Not a data file. */                                                                         \
    X(kDetailShortHeader,         202, kFmNotDataFile,  2, 1, false,                               \
      "shorter than a data file header")                                                           \
    X(kDetailBadVersion,          203, kFmNotDataFile,  2, 1, false,                               \
      "another version byte, e.g. dBASE IV")                                                       \
    X(kDetailDbase2,              204, kFmNotDataFile,  2, 1, false, "a dBASE II file")            \
    X(kDetailHeaderPastFile,      205, kFmNotDataFile,  2, 1, false,                               \
      "header length past the end of the file")                                                    \
    X(kDetailNoFieldTerminator,   206, kFmNotDataFile,  2, 1, false,                               \
      "field descriptors not terminated")                                                          \
    X(kDetailTooManyFields,       207, kFmNotDataFile,  2, 1, false, "more than 128 fields")       \
    X(kDetailBadFieldType,        208, kFmNotDataFile,  2, 1, false,                               \
      "field type other than C N D L M")                                                           \
    X(kDetailBadFieldWidth,       209, kFmNotDataFile,  2, 1, false, "field width 0")              \
    X(kDetailHeaderTooShort,      210, kFmNotDataFile,  2, 1, false,                               \
      "header length below the field descriptors")                                                 \
    X(kDetailRecordTooShort,      211, kFmNotDataFile,  2, 1, false,                               \
      "record length below the field widths")                                                      \
    X(kDetailEmptyFieldName,      212, kFmNotDataFile,  2, 1, false, "a field without a name")     \
    /* Warnings on data files. */                                                                  \
    X(kDetailCountMismatch,       390, kFmOk,           0, 0, true,                                \
      "the header's record count disagrees with the file; the whole records really present (up "   \
      "to the count, at most 65 535) are used")                                                    \
    X(kDetailLooseEnd,           1402, kFmOk,           0, 0, true,                                \
      "no 0x1A after the records, or bytes after it")                                              \
    X(kDetailOddFlag,            1590, kFmOk,           0, 0, true,                                \
      "a record's flag byte was neither blank nor '*'; read as not deleted")                       \
    X(kDetailOpenedReadOnly,     4290, kFmOk,           0, 0, true,                                \
      "opened read-only: a write-protected file, or fields wider than dBASE III allows")           \
    X(kDetailInUse,              4291, kFmOk,           0, 0, true,                                \
      "opened read-only: another session has the file open for writing")                           \
    /* Memo file. */                                                                               \
    X(kDetailNotMemoFile,         401, kFmNotOtherFile, 2, 3, false, "not a memo file")            \
    X(kDetailMemoPastFile,        402, kFmReadFailed,   2, 3, false,                               \
      "memo block beyond the memo file")                                                           \
    X(kDetailMemoTooLong,         403, kFmLimit,        3, 2, false,                               \
      "memo longer than the memo buffer; the buffer holds its start")                              \
    X(kDetailMemoFileFull,        404, kFmLimit,        3, 2, false,                               \
      "the memo file has no block numbers left")                                                   \
    /* Operating system and record I/O. */                                                         \
    X(kDetailReadFailed,          501, kFmReadFailed,   1, 1, false, "a read failed")              \
    X(kDetailWriteFailed,         502, kFmWriteFailed,  1, 2, false, "a write failed")             \
    X(kDetailSyncFailed,          503, kFmWriteFailed,  1, 3, false, "a commit (sync) failed")     \
    X(kDetailDiskFull,            504, kFmWriteFailed,  1, 4, false, "the disk is full")           \
    X(kDetailFileNotFound,        505, kFmCannotOpen,   1, 5, false, "file not found")             \
    X(kDetailOpenRefused,         506, kFmCannotOpen,   1, 5, false,                               \
      "the system refused to open the file")                                                       \
    X(kDetailRecordMissing,       507, kFmReadFailed,   2, 2, false,                               \
      "the file ends inside a counted record")                                                     \
    X(kDetailRecordLimit,         508, kFmLimit,        3, 1, false, "65 535 records: no more appends") \
    X(kDetailRecordOutside,       509, kFmOutOfRange,   4, 2, false,                               \
      "record number outside 1..count")                                                            \
    X(kDetailNotSideFile,         510, kFmCannotOpen,   1, 5, false,                               \
      "a link, a folder or a device has a side file's name")                                       \
    X(kDetailRecordLengthDamaged, 511, kFmReadFailed,   2, 1, false,                               \
      "the header's record length is not its fields' and the file holds the counted records "      \
      "only at the fields' length: a damaged header")                                              \
    /* Index files. */                                                                             \
    X(kDetailIndexShortHeader,    601, kFmNotOtherFile, 2, 1, false,                               \
      "not an index: shorter than one page")                                                       \
    X(kDetailIndexKeyLength,      602, kFmReadFailed,   2, 1, false,                               \
      "index header: key length 0 or over 100")                                                    \
    X(kDetailIndexKeyType,        603, kFmReadFailed,   2, 1, false,                               \
      "index header: key type not 0/1, or numeric with a key length other than 8")                 \
    X(kDetailIndexGroupLength,    604, kFmReadFailed,   2, 1, false,                               \
      "index header: entry length or keys per page disagree with the key length")                  \
    X(kDetailIndexRoot,           605, kFmReadFailed,   2, 1, false,                               \
      "index header: root page outside the file")                                                  \
    X(kDetailIndexPageCount,      606, kFmReadFailed,   2, 1, false,                               \
      "index header: page count disagrees with the file size")                                     \
    X(kDetailIndexExpression,     607, kFmReadFailed,   2, 1, false,                               \
      "index header: key expression not terminated")                                               \
    X(kDetailIndexPage,           610, kFmReadFailed,   2, 4, false,                               \
      "index page damaged: its count, pointers or records")                                        \
    X(kDetailIndexOrder,          611, kFmReadFailed,   2, 4, false,                               \
      "index page damaged: keys out of order")                                                     \
    X(kDetailIndexDepth,          612, kFmReadFailed,   2, 4, false,                               \
      "index damaged: leaves at different depths, or a cycle")                                     \
    X(kDetailIndexPagePastEnd,    613, kFmReadFailed,   2, 4, false,                               \
      "an index page lies past the end of the file")                                               \
    X(kDetailIndexKeySize,        620, kFmInvalid,      4, 4, false, "a key of the wrong size")    \
    X(kDetailIndexRecordZero,     621, kFmInvalid,      4, 7, false, "record number 0")            \
    X(kDetailIndexDuplicate,      622, kFmInvalid,      4, 7, false,                               \
      "the (key, record) entry is already indexed")                                                \
    X(kDetailIndexNoEntry,        623, kFmNoEntry,      5, 3, false,                               \
      "the (key, record) entry is not in the index")                                               \
    X(kDetailIndexBadCreate,      624, kFmInvalid,      4, 7, false,                               \
      "unusable key length or expression for a new index")                                         \
    X(kDetailIndexReadOnly,       625, kFmInvalid,      5, 2, false, "the index is open read-only") \
    X(kDetailIndexBadCursor,      626, kFmInvalid,      4, 7, false,                               \
      "a saved cursor from another index")                                                         \
    X(kDetailIndexFull,           627, kFmLimit,        3, 3, false, "the index has 2^32 pages")   \
    X(kDetailIndexUnfinished,     628, kFmReadFailed,   5, 2, false,                               \
      "the index was left half-written by a killed program and is open read-only, so it cannot "   \
      "be repaired")                                                                               \
    /* Warnings about an index's journal (the index opened). */                                    \
    X(kDetailStaleJournal,        630, kFmOk,           0, 0, true,                                \
      "a journal left from an earlier state of the index was set aside unapplied (NAME.NJ1 ..): "  \
      "check the index")                                                                           \
    X(kDetailNoJournal,           631, kFmOk,           0, 0, true,                                \
      "no journal can be created beside the index: it is written without one")                     \
    X(kDetailJournalNameTaken,    632, kFmOk,           0, 0, true,                                \
      "the journal's name is taken by something that is not a journal of ours (left untouched): "  \
      "the index is written without one")                                                         \
    X(kDetailIndexOlderThanData,  633, kFmOk,           0, 0, true,                                \
      "the data file was changed after the index (by another program): it may miss records")
// clang-format on

inline constexpr std::uint16_t kDetailNone = 0;
// Takes all seven arguments because the list passes seven to X, but uses only the name and the
// number. The row for kDetailBadVersion becomes "inline constexpr std::uint16_t kDetailBadVersion
// = 203;". The semicolon is part of the macro, so the expansions stand one after another as
// complete declarations.
#define QB_DETAIL_CONSTANT(name, code, status, error_class, item, warning, meaning) \
    inline constexpr std::uint16_t name = code;
// First of two passes over the same list; the second builds kDetails, so a constant and its row
// cannot drift apart. Two rows with the same name fail to compile here as a redefinition. Two rows
// with the same number do not: both constants would exist, and find_detail would only ever reach
// the earlier row.
QB_FM_DETAIL_CODES(QB_DETAIL_CONSTANT)
#undef QB_DETAIL_CONSTANT

struct DetailInfo {
    // The key find_detail searches by, so it has to be unique in the table. The rows stand in the
    // order of the list, which is not numeric: 212 is followed by 390, 1402, 1590, 4290 and 4291,
    // and then by 401. Code that relies on sorted rows, such as a binary search, would miss
    // entries.
    std::uint16_t code;
    // Coarser than the code, so it cannot be turned back into one: kFmReadFailed comes with 402,
    // 501, 507 and many of the index codes. It does not settle the error class either, since 501
    // is class 1, 402 is class 2 and 628 is class 5, all with that same status.
    std::uint16_t status;      // fm_status.h
    // Selects one of the five entries of kClasses in error_classes.cpp, where class 1 is entry 0.
    // error_place passes it on together with the item, without checking that the pair exists
    // there.
    std::uint8_t error_class;  // 1..5; 0 for a warning
    // Counts from 1 within its class, and is 0 for a warning. It is a position in that class's
    // item list in error_classes.cpp: 504 has class 1 and item 4, which is "Disk" with " full".
    // Inserting a text in the middle of such a list shifts the meaning of the rows behind it, so a
    // new text belongs at the end, or the item numbers here have to change with it.
    std::uint8_t item;
    // Stored in its own right, not derived from the status or the class. In the present rows true
    // goes together with kFmOk, class 0 and item 0, but nothing enforces that, so a new row has to
    // keep them in step: is_warning_detail looks only at this flag, while error_place looks only
    // at the class and the item.
    bool warning;
    // Points to a string literal, which lives as long as the program, so nobody frees it and
    // copying a DetailInfo is cheap. Where the list splits a meaning over several quoted pieces,
    // the compiler joins them into one string; the blank at the end of a piece keeps the words
    // apart.
    const char* meaning;
};

// Fills DetailInfo by position, so the order here has to match the order of its members.
// Exchanging error_class and item in the struct alone would still compile, as both are
// std::uint8_t, and would silently swap their values. The name is dropped: kDetailDiskFull becomes
// DetailInfo{504, kFmWriteFailed, 1, 4, false, "the disk is full"}, and the comma at the end
// separates it from the next row.
#define QB_DETAIL_ROW(name, code, status, error_class, item, warning, meaning) \
    DetailInfo{code, status, error_class, item, warning, meaning},
// The array takes its size from the list, so adding a row needs no count to be updated, and the
// comma after the last row is allowed. The braces of each row refuse narrowing: a code of 70000 or
// an item of 256 stops the build instead of being cut to fit. Being inline, the table is one
// object for the whole program, so a row has the same address wherever the header is included.
// kDetailNone has no row.
inline constexpr DetailInfo kDetails[] = {QB_FM_DETAIL_CODES(QB_DETAIL_ROW)};
#undef QB_DETAIL_ROW

// The row of a detail code; nullptr for 0 and for codes not in the table.
constexpr const DetailInfo* find_detail(std::uint16_t code) {
    // Goes through the rows from the front because they are not sorted by number. The loop
    // variable has to stay a reference: the function returns its address, and with a copy that
    // would point to a local that is gone after the return.
    for (const DetailInfo& info : kDetails) {
        // The first match wins. The pointer leads into the constant table itself, so it stays
        // valid for the life of the program and the caller neither frees nor changes what it
        // points to.
        if (info.code == code) return &info;
    }
    // Reached for 0 as well as for a number without a row, such as 213, so the result alone does
    // not tell "no detail" from "unknown detail". A caller that needs the difference compares the
    // code with 0 itself, as error_place does.
    return nullptr;
}

// Answers from the table and not from a range of numbers, because the warnings are scattered: 390
// and 1402 belong to data files, while 630 to 633 share the 600s with index failures such as 628.
// A new warning therefore needs only its row in the list, and no change here.
constexpr bool is_warning_detail(std::uint16_t detail) {
    // One search serves both the test for a missing row and the flag. Since the lookup and the
    // table are constexpr, the whole question can also be answered at compile time for a constant
    // code.
    const DetailInfo* info = find_detail(detail);
    // The null test has to come first, as it keeps the flag from being read through a null
    // pointer. 1402 finds its row and gives true; 501 finds its row and gives false; 0 and
    // unlisted codes find none and also give false. False therefore does not prove a failure: it
    // also covers "no detail at all".
    return info != nullptr && info->warning;
}

}  // namespace qb::engine
