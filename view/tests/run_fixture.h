// The fixture of the QXVIEW session tests (the record screen, Change, Enter, Locate, Replace,
// Hop, the memo editor, BROWSE): the demo database in a fresh session folder, what python3-dbfread
// reads back, the index checker over its three indexes, and the snapped screens.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/session_helper.h"

namespace qb::view::testing {

inline const std::string kBuzzSound = "100 15";
inline const std::string kBeepSound = "1000 30";
// The demo database's indexes.
inline const char* const kIndexFiles[] = {"CUSTNAME.NDX", "CUSTBAL.NDX", "CUSTDATE.NDX"};

class RunSession : public ::testing::Test {
  protected:
    void SetUp() override;

    std::vector<std::string> rows() const;
    // Field i (1-based) of a dbfread row (after the deletion mark).
    static std::string field_of(const std::string& row, int i);
    // The row with field i replaced.
    static std::string with_field(const std::string& row, int i, const std::string& value);
    void expect_rows(const std::vector<std::string>& expected) const;
    void expect_indexes_sound() const;
    // Record numbers in the name index's order (LASTNAME+FIRSTNAME, then record number).
    std::vector<int> name_order() const;

    // The memo text of the demo's NOTES field of a record, as python3-dbfread reads it.
    std::string memo_of(int record) const;
    // Stores `text` as a memo at the end of CUSTOMER.DBT, written as another dBASE tool would,
    // and points the record's NOTES field at it.
    void put_memo(int record, const std::string& text) const;

    std::string snap(const std::string& name) const;
    std::string row_of(const std::string& name, int row) const;
    bool shows(const std::string& name, const std::string& text) const;
    int record_on(const std::string& name) const;
    int sounds(const qb::testing::SessionResult& r, const std::string& sound) const;

    qb::testing::Session s;
    std::vector<std::string> before;
};

}  // namespace qb::view::testing
