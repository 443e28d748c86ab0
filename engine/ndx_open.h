// Opening a host .NDX together with its journal (ndx_journal.h), for callers that name files by
// path: tools, tests, benchmarks.  The file manager does the same over its resident descriptors.
#pragma once

#include <memory>
#include <string>

#include "engine/ndx_file.h"

namespace qb::engine {

// Writable: the journal is created when missing and an unfinished flush is rolled back.
// Read-only: a journal is used only if it exists.
Status open_index_path(const std::string& path, bool writable, std::unique_ptr<NdxFile>* out);
// Creates (truncates) the index and empties its journal.
Status create_index_path(const std::string& path, const IndexInfo& info,
                         std::unique_ptr<NdxFile>* out);

}  // namespace qb::engine
