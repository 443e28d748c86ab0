// quillbase-tool's import and export: the same work as QXIMPORT and QXEXPORT (transfer/), for
// scripts.  The target or source format comes from the file's extension: .csv or .txt is CSV,
// .db, .sqlite or .sqlite3 an SQLite database, .dbf a plain dBASE III copy (export only).
#pragma once

#include "utility/cli/tool_commands.h"

namespace qb::utility {

// import NAME FILE [--separator=C] [--code-page=P] [--table=T]: a new database NAME.
int cmd_import(const ToolArguments& a);
// export NAME FILE [--separator=C] [--code-page=P] [--table=T]
int cmd_export(const ToolArguments& a);

}  // namespace qb::utility
