// The bundled demo database: a customer list with character, numeric, date, logical and memo
// fields, three indexes (by name, by balance, by customer-since date) and its settings file,
// written from the comma-separated text in demo/customers.csv.
//
// Files written into the target folder (which must exist):
//   CUSTOMER.DBF  data file, one record per data line of the text
//   CUSTOMER.DBT  memo file (field NOTES)
//   CUSTNAME.NDX  key LASTNAME+FIRSTNAME (character, 27)
//   CUSTBAL.NDX   key BALANCE (numeric)
//   CUSTDATE.NDX  key SINCE (date)
//   CUSTOMER.DRF  settings: colours, the three indexes, primary index 1, all modes on
#pragma once

#include <string>
#include <string_view>

namespace qb::demo {

inline constexpr const char* kDemoDatabase = "CUSTOMER";

// Copies the definitions shipped with the demo (report and label definitions, printer drivers:
// every file of `definitions_folder`) into the target folder.  "" on success, else a reason.
std::string copy_demo_definitions(const std::string& definitions_folder, const std::string& folder);

// Writes the demo database from the text of customers.csv.  Returns "" on success, else a
// one-line reason (a malformed line names its line number).
std::string write_demo_database(std::string_view csv_text, const std::string& folder);

}  // namespace qb::demo
