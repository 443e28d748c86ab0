// Building a whole .NDX at once from every (key, record) pair: the entries are sorted, the
// leaves filled to the last slot left to right, and each level above built from the one below,
// so the file is as small and as shallow as the format allows and is written front to back in
// one pass.  The result is an ordinary index (ndx_format.h): NdxFile, the checker and other
// dBASE tools read it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>
#include "engine/file_io.h"
#include "engine/ndx_file.h"

namespace qb::engine {

struct NdxBuildEntry {
    std::string key;  // key buffer form (ndx_file.h): cut or padded here for character keys
    std::uint32_t record = 0;
};

// Writes the index into `file` (truncated first) and syncs it.  Entries may come in any order;
// equal keys are kept in ascending record order and, for a unique index, only the first record
// of each key is kept.  info.key_length is forced to 8 for numeric and date keys; an invalid key
// length or expression gives Code::invalid before anything is written, a numeric or date key
// that is not 8 bytes too.
Status build_ndx(File& file, const IndexInfo& info, std::vector<NdxBuildEntry> entries);

}  // namespace qb::engine
