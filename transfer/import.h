// Importing records from other systems' files: comma-separated text (a header row names the
// columns) or a table of an SQLite database, into a new data file or one that exists.
//
//   SourceTable table;
//   if (auto error = read_csv_table(path, ',', CodePage::utf8, &table); !error.empty()) ...
//   ImportPlan plan = plan_new_database(table);      // or plan_into(table, fields, ...)
//   check_values(table, &plan);                      // what does not fit, for the preview
//   import_new_database(table, plan, dbf, dbt, name, progress);
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "codepage/code_page.h"
#include "engine/dbf_file.h"
#include "engine/dbt_file.h"
#include "transfer/export.h"
#include "transfer/field_values.h"

namespace qb::transfer {

// Records a data file holds at most.
inline constexpr std::size_t kMaxImportRows = 65535;

struct SourceTable {
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;  // each exactly columns.size() values
    codepage::CodePage code_page = codepage::CodePage::utf8;
};

// Each returns "" or what is wrong with the file, for the user.  `shown_name` names it there.
std::string read_csv_table(const std::string& path, const std::string& shown_name, char separator,
                           codepage::CodePage code_page, SourceTable* table);
// The same from text already read (the command line and the tests).
std::string parse_csv_table(std::string_view text, char separator, codepage::CodePage code_page,
                            SourceTable* table);
// The live records of another data file (deleted ones are left out), as outside texts in its own
// code page (transfer/field_values.h), memo texts whole.
std::string read_dbf_table(const std::string& dbf_path, const std::string& dbt_path,
                           const std::string& shown_name, SourceTable* table);
std::string list_sqlite_tables(const std::string& path, const std::string& shown_name,
                               std::vector<std::string>* tables);
std::string read_sqlite_table(const std::string& path, const std::string& shown_name,
                              const std::string& table_name, SourceTable* table);

inline constexpr std::size_t kFitKinds = 7;  // the values of Fit

struct FieldPlan {
    engine::DbfField field;
    int column = -1;  // the source column it takes its values from; -1: none (left blank)
    std::array<std::size_t, kFitKinds> troubles{};  // values by Fit (troubles[0]: fits)
    std::size_t first_trouble_row = 0;              // 1-based row of the first that did not fit
    std::size_t lost_characters = 0;                // characters the code page has no place for
    std::size_t troubled() const;                   // values that did not fit
};

struct ImportPlan {
    std::vector<FieldPlan> fields;
    codepage::CodePage code_page = codepage::CodePage::cp437;  // the data file's text
    std::size_t memo_limit = 0;                                // longest memo text it takes
    std::vector<std::string> unmatched_columns;                // source columns no field takes
};

// A new data file: one field per column, named and typed from the values.  "" or why not (more
// than 128 columns, a record too long).
std::string plan_new_database(const SourceTable& table, ImportPlan* plan);
// An existing data file: columns matched to fields by name, in any case.
ImportPlan plan_into(const SourceTable& table, const std::vector<engine::DbfField>& fields,
                     codepage::CodePage code_page, std::size_t memo_limit);
// Counts, over every row, the values that do not fit their field.
void check_values(const SourceTable& table, ImportPlan* plan);
// Row `row` (0-based) in stored form: one text per field of the plan (M: the memo text).
void record_values(const SourceTable& table, const ImportPlan& plan, std::size_t row,
                   std::vector<std::string>* stored);

// Creates the data file (and memo file) under temporary names, appends every row and renames
// them into place only when all is written.
TransferResult import_new_database(const SourceTable& table, const ImportPlan& plan,
                                   const std::string& dbf_path, const std::string& dbt_path,
                                   const std::string& shown_name, const Progress& progress);

// Where rows go when they are added to a data file that exists.
class RecordSink {
  public:
    virtual ~RecordSink() = default;
    // Adds one record (stored values, one per field); "" or what went wrong.
    virtual std::string append(const std::vector<std::string>& stored) = 0;
};
// Rows added to a data file (and its memo file; null without memo fields) open outside a
// session, which keeps no index: the caller rebuilds them.
class DataFileSink : public RecordSink {
  public:
    DataFileSink(engine::DbfFile& dbf, engine::DbtFile* dbt) : dbf_(dbf), dbt_(dbt) {}
    std::string append(const std::vector<std::string>& stored) override;

  private:
    engine::DbfFile& dbf_;
    engine::DbtFile* dbt_;
};

TransferResult import_records(const SourceTable& table, const ImportPlan& plan, RecordSink& sink,
                              const Progress& progress);

}  // namespace qb::transfer
