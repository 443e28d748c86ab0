// Detail codes: the engine's precise reason for a failure (or a warning about a file that was
// read tolerantly).  The file manager hands them out through its error-detail operation; the
// full table with the status each comes with is in db/file_manager.h.
//
// Ranges (callers depend on the first three):
//   202..310   the file is not a data file we can use (comes with status 2)
//   390, 1402, 1590, 4290, 4291   warnings: the operation succeeded (status 0) on a file
//                           other tools wrote loosely, or one another session writes;
//                           callers treat these details as no error
//   101..199   the caller asked for something unusable (status 1)
//   401..499   memo file
//   501..599   operating system and record I/O
//   600..799   index files (the index engine's own codes)
#pragma once

#include <cstdint>

namespace qb::engine {

inline constexpr std::uint16_t kDetailNone = 0;

// Requests that cannot be served.
inline constexpr std::uint16_t kDetailBadFileNumber = 101;
inline constexpr std::uint16_t kDetailFileNotOpen = 102;
inline constexpr std::uint16_t kDetailNoRecordBuffer = 103;
inline constexpr std::uint16_t kDetailNoKeyBuffer = 104;
inline constexpr std::uint16_t kDetailNoMemoBuffer = 105;
inline constexpr std::uint16_t kDetailBadSlot = 106;
inline constexpr std::uint16_t kDetailIndexNotOpen = 107;
inline constexpr std::uint16_t kDetailMemoNotOpen = 108;
inline constexpr std::uint16_t kDetailReadOnly = 109;
inline constexpr std::uint16_t kDetailBadMemoReference = 110;
inline constexpr std::uint16_t kDetailMemoTextHasEof = 111;
inline constexpr std::uint16_t kDetailBadFieldDefinition = 112;
inline constexpr std::uint16_t kDetailBadName = 113;

// Not a data file (status 2).
inline constexpr std::uint16_t kDetailShortHeader = 202;
inline constexpr std::uint16_t kDetailBadVersion = 203;
inline constexpr std::uint16_t kDetailDbase2 = 204;
inline constexpr std::uint16_t kDetailHeaderPastFile = 205;
inline constexpr std::uint16_t kDetailNoFieldTerminator = 206;
inline constexpr std::uint16_t kDetailTooManyFields = 207;
inline constexpr std::uint16_t kDetailBadFieldType = 208;
inline constexpr std::uint16_t kDetailBadFieldWidth = 209;
inline constexpr std::uint16_t kDetailHeaderTooShort = 210;  // header length below the descriptors
inline constexpr std::uint16_t kDetailRecordTooShort = 211;  // record length below the fields
inline constexpr std::uint16_t kDetailEmptyFieldName = 212;

// Warnings (status 0).
inline constexpr std::uint16_t kDetailCountMismatch = 390;
inline constexpr std::uint16_t kDetailLooseEnd = 1402;
inline constexpr std::uint16_t kDetailOddFlag = 1590;
inline constexpr std::uint16_t kDetailOpenedReadOnly = 4290;
inline constexpr std::uint16_t kDetailInUse = 4291;  // read-only: another session has it open

// Memo file.
inline constexpr std::uint16_t kDetailNotMemoFile = 401;
inline constexpr std::uint16_t kDetailMemoPastFile = 402;
inline constexpr std::uint16_t kDetailMemoTooLong = 403;

// Operating system and record I/O.
inline constexpr std::uint16_t kDetailReadFailed = 501;
inline constexpr std::uint16_t kDetailWriteFailed = 502;
inline constexpr std::uint16_t kDetailSyncFailed = 503;
inline constexpr std::uint16_t kDetailDiskFull = 504;
inline constexpr std::uint16_t kDetailFileNotFound = 505;
inline constexpr std::uint16_t kDetailOpenRefused = 506;
inline constexpr std::uint16_t kDetailRecordMissing = 507;  // the file ends inside a counted record
inline constexpr std::uint16_t kDetailRecordLimit = 508;    // 65 535 records
inline constexpr std::uint16_t kDetailRecordOutside = 509;  // record number outside 1..count
inline constexpr std::uint16_t kDetailNotSideFile = 510;    // a link or a device has its name
// The header's record length is not its fields' and the file holds the counted records only at
// the fields' length: a damaged header.
inline constexpr std::uint16_t kDetailRecordLengthDamaged = 511;

// Warnings about an index's journal (status 0): the index opened.
inline constexpr std::uint16_t kDetailStaleJournal = 630;      // set aside unapplied: check it
inline constexpr std::uint16_t kDetailNoJournal = 631;         // the folder takes no new file
inline constexpr std::uint16_t kDetailJournalNameTaken = 632;  // by a file that is not one
// The data file was changed after the index (fm index_out_of_date).
inline constexpr std::uint16_t kDetailIndexOlderThanData = 633;

// Index files: 600..799 belong to the index engine.
inline constexpr std::uint16_t kDetailIndexFirst = 600;
inline constexpr std::uint16_t kDetailIndexLast = 799;

constexpr bool is_warning_detail(std::uint16_t detail) {
    return detail == kDetailCountMismatch || detail == kDetailLooseEnd ||
           detail == kDetailOddFlag || detail == kDetailOpenedReadOnly || detail == kDetailInUse ||
           detail == kDetailStaleJournal || detail == kDetailNoJournal ||
           detail == kDetailJournalNameTaken || detail == kDetailIndexOlderThanData;
}

}  // namespace qb::engine
