// Side files the programs and the launcher keep on the host (QX.CFG, the launcher's drive list):
// written whole, so a failed write never leaves one empty or cut.
#pragma once

#include <string>
#include <string_view>

namespace qb::platform {

// Tells whether an existing file of that content is ours to overwrite.
using OwnershipTest = bool (*)(std::string_view existing);

// Makes host file `path` hold exactly `bytes`: a new file beside it is created exclusively (so
// never through a symlink), written, flushed and renamed over the old one; on any failure the new
// file is removed and the old one stays as it was.  An existing `path` that is not a regular file
// (a symlink, a folder), or whose content `is_ours` refuses, is left alone; one that holds
// `bytes` already is not written again (nor synced: a session's end waits for no disk).  Returns 0,
// or the errno of the failure (EEXIST for a file that is not ours).
int replace_host_file(const std::string& path, std::string_view bytes,
                      OwnershipTest is_ours = nullptr);

// The content of host file `path`, read without following a symlink; false when it cannot be
// read (missing, a symlink, not a regular file).
bool read_host_file(const std::string& path, std::string* content);

}  // namespace qb::platform
