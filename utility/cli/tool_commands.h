// The subcommands of quillbase-tool, one table: name, the usage line of --help, and the function
// that runs it.  Each returns the tool's exit code and writes its messages itself.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qb::utility {

// Exit codes of quillbase-tool.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;    // the work could not be done (message on stderr)
inline constexpr int kExitUsage = 2;     // unknown command or option, missing argument
inline constexpr int kExitProblems = 3;  // index check: the index is damaged or out of date
inline constexpr int kExitWouldLose =
    4;  // reconfigure: values would be lost and --yes was not given

struct ToolArguments {
    std::string folder = ".";        // --dir
    std::vector<std::string> words;  // after the command name(s)
    std::vector<std::string> flags;  // --yes, --no-backup, --unique ...
    bool has(std::string_view flag) const;
};

struct ToolCommand {
    std::string_view name;   // "create", "index create" ...
    std::string_view usage;  // what follows the name in --help
    std::string_view summary;
    int (*run)(const ToolArguments& arguments);
};

std::span<const ToolCommand> tool_commands();

// One line on stderr ("quillbase-tool: ..."); the exit code kExitFailed, or kExitUsage with the
// pointer to --help.
int tool_failure(const std::string& message);
int tool_usage_error(const std::string& message);

// The whole tool: parses argv, runs the command.
int run_tool(const std::vector<std::string>& argv);

}  // namespace qb::utility
