// Exporting a data file's records to other systems: comma-separated text, a table of an SQLite
// database, or a plain dBASE III copy.  Records marked deleted are left out.  The target appears
// whole or not at all (transfer/output_file.h).
//
//   SQLite types: C TEXT, N INTEGER (no decimals) or REAL, D TEXT (YYYY-MM-DD), L INTEGER 1/0,
//   M TEXT.  Blank numbers, dates and logicals are NULL; a number the field does not hold as a
//   number (asterisks) is kept as its text, never as a wrong figure.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "codepage/code_page.h"
#include "transfer/source_database.h"

namespace qb::transfer {

enum class ExportFormat { csv, sqlite, dbase };

struct ExportOptions {
    ExportFormat format = ExportFormat::csv;
    char separator = ',';
    // The target's text: UTF-8 or a code page for CSV; a code page for a dBASE copy (its language
    // byte says which); SQLite text is always UTF-8.
    codepage::CodePage code_page = codepage::CodePage::utf8;
    std::string table_name;  // SQLite: the table (replaced when the file has one of that name)
    // When not empty: these records, in this order (a range, a search list), instead of every
    // record; deleted ones are still left out.
    std::vector<std::uint32_t> records;
};

// Called between records with the records done and the records in the file; false stops the run.
using Progress = std::function<bool(std::uint32_t done, std::uint32_t total)>;

struct TransferResult {
    enum class Outcome { done, stopped, failed };
    Outcome outcome = Outcome::done;
    std::string message;              // failed: what went wrong, for the user
    std::uint32_t records = 0;        // records written
    std::uint32_t unreadable = 0;     // memo texts that could not be read (written empty)
    std::size_t lost_characters = 0;  // characters the target code page has no place for
};

// Writes the live records of `source` to host file `target` (`target_memo`: the dBASE copy's
// memo file, used when the source has memo fields).  `shown_name` names the target in messages.
TransferResult export_records(SourceDatabase& source, const std::string& target,
                              const std::string& target_memo, const std::string& shown_name,
                              const ExportOptions& options, const Progress& progress);

}  // namespace qb::transfer
