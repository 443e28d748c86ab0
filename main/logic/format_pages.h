// Paging of the Database Format screen: fifteen fields a page, numbered from 1.
#pragma once

namespace qb::qxmain {

inline constexpr int kFormatPageSize = 15;

struct FieldPage {
    int first = 1;
    int last = 0;  // below first when there is nothing to show
};

// The page that starts at `first`, moved back a page at a time while it starts past the last
// field (never before field 1).
FieldPage field_page(int first, int field_count);
int field_page_back(int first);
int field_page_ahead(int first);

}  // namespace qb::qxmain
