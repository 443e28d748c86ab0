// Replacing a set of files in one folder (a data file, its memo file, its indexes) so that a
// process killed at any moment leaves either every old file or every new one.
//
// The new files are written first under temporary names.  replace_file_set then syncs them,
// writes a plan (NAME.RP$: which temporary file becomes which file, which old file is kept under
// which backup name, which file goes away) and syncs it: from that moment the replacement counts
// as done.  It then carries the plan out, one rename at a time, and deletes the plan.  Whoever
// opens the files next calls finish_file_set_replace first: with a plan on disk the interrupted
// renames are finished, so the old set never comes back half replaced; without one, nothing
// had been committed and the old files are whole (temporary files left over are deleted by the
// caller, who knows their names).
//
// A single file without a backup is simply renamed over the old one, which is as safe.
//
// Plan lines are "final<TAB>temporary<TAB>backup"; names are plain file names inside the folder
// (a name with a slash, or a plan not written by this code, is refused, never followed).  Files
// are never reached through a symbolic link: a backup name held by anything but a regular file
// stops the replacement before anything changes.
#pragma once
#include <string>
#include <vector>

#include "engine/status.h"

namespace qb::engine {

struct FileReplacement {
    std::string final_name;      // the file's name, e.g. "CUSTOMER.DBF"
    std::string temporary_name;  // the new file, e.g. "CUSTOMER.DB$"; empty: the file goes away
    std::string backup_name;     // where the old file is kept, e.g. "CUSTOMER.BAK"; empty: nowhere
};

// `base` names the plan: base + ".RP$" (and base + ".RQ$" while it is written).
Status replace_file_set(const std::string& folder, const std::string& base,
                        const std::vector<FileReplacement>& files);

// Finishes a replacement that a kill interrupted.  *finished (may be null) tells whether there
// was one.  A plan that cannot be read is left where it is and reported (Code::corrupt).
Status finish_file_set_replace(const std::string& folder, const std::string& base,
                               bool* finished = nullptr);

// Whether another open of the file holds the file manager's locks on it (a session has the
// database open): its files must then not be replaced.
bool held_by_a_session(const std::string& path);

// Deletes the file `name` in folder if it is a regular file (for leftover temporary files).
void remove_regular_file(const std::string& folder, const std::string& name);

// Deletes the new files a rewrite of database `base` (a reconfigure, a pack, an index rebuild)
// leaves when it is killed before its plan was written: BASE.DB$, BASE.DT$, BASE.DR$ and
// INDEX.NX$ of each of `index_names` (blank names are skipped), each only if it is a regular file
// with one name, as every new file a rewrite writes.  Call it only after
// finish_file_set_replace succeeded: before that, these files may be a committed replacement.
void remove_rewrite_leftovers(const std::string& folder, const std::string& base,
                              const std::vector<std::string>& index_names);

}  // namespace qb::engine
