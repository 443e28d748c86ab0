// Paging and placement of the database name lists: the Database Directory (shared with Erase),
// brief (six columns of 18, 108 names a page) or detailed (16 names a page, one a row), and the
// Rename screen's name page (five names a row, 100 a page).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace qb::qxmain {

inline constexpr int kBriefPageSize = 108;
inline constexpr int kBriefRowsPerColumn = 18;
inline constexpr int kBriefColumnStep = 12;
inline constexpr int kDetailPageSize = 16;
inline constexpr int kRenamePageSize = 100;
inline constexpr int kRenamePerRow = 5;

struct CellPosition {
    int row = 0;
    int column = 0;
};

int directory_page_size(bool detail);

// Position of the k-th name of a page (k counted from 0).
CellPosition directory_position(bool detail, int k);
CellPosition rename_position(int k);

// How many names a page starting at `offset` shows.
int names_on_page(int count, int offset, int page_size);

bool has_page_before(int offset);
bool has_page_after(int count, int offset, int page_size);

// The offset after PgUp (never below 0) and PgDn (only when names follow; else unchanged).
int page_back(int offset, int page_size);
int page_ahead(int count, int offset, int page_size);

// The Rename screen's paging: PgDn is taken back when the offset would pass the name count.
int rename_page_ahead(int count, int offset);

}  // namespace qb::qxmain
