/*
 * Runs the backup and restore screen and does the copying behind it. run_backup asks for a
 * direction and a folder, lists the source side with database_file_names, asks for a yes, then
 * hands the list to copy_files, which sends each file through copy_one. Both directions share this
 * path with source and target swapped. Until the yes nothing is written and each problem leads
 * back to the menu; after it, the function leaves the program whether the copy worked or not.
 */
#include "copy/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "db/database_open.h"
#include "platform/dos_files.h"
#include "platform/session.h"
#include "records/cp437_text.h"
#include "transfer/output_file.h"
#include "transfer/screens/transfer_screens.h"
#include "ui/colours.h"
#include "ui/draw.h"
#include "ui/prompts.h"

namespace qb::copy {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kTitle = "B a c k u p   D a t a b a s e";

// lstat looks at the name itself, so a symbolic link is no regular file here even when it points
// to one. A missing path gives false too.
bool regular_file(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// One file copied whole: read without following a link, written through an OutputFile.
int copy_one(const std::string& from, const std::string& to) {
    // O_NOFOLLOW repeats the link test at the moment of opening, in case the name has become a
    // link since it was listed.
    const int in = ::open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return errno;
    transfer::OutputFile out;
    int error = out.create(to);
    char buffer[1 << 16];
    while (error == 0) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        // A read broken off by a signal has moved no data and is simply tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        // End of file leaves the loop with error still 0, which is what allows the commit below; a
        // read or write error leaves it non-zero.
        if (n <= 0) break;
        error = out.write(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    ::close(in);
    // Only a file read to its end is committed, so a failure halfway does not put a partial copy
    // in place of the old file.
    if (error == 0) error = out.commit();
    return error;
}

// The folder a typed DOS name gives; "" when it is one, else what is wrong.
std::string folder_of(const std::string& typed, std::string* dos_name, std::string* host) {
    std::string problem = transfer::host_path_of(typed, false, dos_name, host);
    if (problem.empty() && !fs::is_directory(*host)) problem = *dos_name + " is not a folder";
    return problem;
}

}  // namespace

// Only the names found on disk are put in upper case for comparing, so name and indexes must
// arrive in upper case.
std::vector<std::string> database_file_names(const std::string& folder, const std::string& name,
                                             const std::vector<std::string>& indexes) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error argument, a folder that cannot be opened gives an empty list instead of an
    // exception; run_backup reports that as nothing to copy.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        const std::string upper = qb::upper(file);
        // rfind at position 0 is a prefix test. The search for ".QX" starts behind the dot that
        // follows the name: for STOCK, STOCK.DBF is taken and STOCK.DBF.QX1 is left out, but
        // STOCK.QX1 is taken.
        const bool ours = upper.rfind(name + ".", 0) == 0 &&
                          upper.find(".QX", name.size() + 1) == std::string::npos;
        bool listed = false;
        for (const std::string& index : indexes) listed = listed || upper == index + ".NDX";
        // The name is kept as spelled on disk, not in upper case, because the host may tell the
        // two apart when the file is opened.
        if ((ours || listed) && regular_file(entry.path().string())) names.push_back(file);
    }
    // A directory gives its entries in no fixed order; sorting makes the copying order and the
    // list on the screen repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string copy_files(const std::string& from, const std::string& to,
                       const std::vector<std::string>& names) {
    for (const std::string& file : names) {
        const int error =
            copy_one((fs::path(from) / file).string(), (fs::path(to) / file).string());
        // Stops at the first failure; files copied before it stay in the target.
        if (error != 0) return transfer::output_error_text(error, file);
    }
    return "";
}

void run_backup() {
    SessionRecord& s = platform::session();
    const std::string name = s.database.name.str();
    std::vector<std::string> indexes;
    for (int k = 1; k <= s.database.index_count && k <= kMaxIndexes; ++k)
        indexes.push_back(s.database.indexes[k].name.str());
    const std::string data_host = fs::path(transfer::current_files().dbf).parent_path().string();
    const std::vector<std::string> labels = {"Backup Database", "Restore Database"};
    const std::vector<std::string> help = {
        "Copy the database and all its side files to a folder or drive",
        "Copy the database back from its backup, replacing the files here"};
    // Declared outside the loop so that the folder typed last is handed to enter_name again after
    // a problem or a no.
    std::string typed;
    for (;;) {
        const int choice = transfer::letter_menu(kTitle, labels, help);
        if (choice < 0) transfer::leave_transfer(false);
        const bool restore = choice == 1;
        transfer::transfer_frame(kTitle);
        ui::print_at(8, 1,
                     restore ? "The folder that holds the backup, e.g. A: or C:\\BACKUP"
                             : "A folder or drive, e.g. A: or C:\\BACKUP");
        if (!transfer::enter_name(6, restore ? "Restore from : " : "Back up to   : ", 40, typed,
                                  &typed))
            continue;
        std::string dos_name, folder;
        std::string problem = folder_of(typed, &dos_name, &folder);
        std::error_code same_error;
        // Compares the folders themselves, not their spelling, so another path to the same place
        // is caught as well. If the comparison fails, it counts as different.
        if (problem.empty() && fs::equivalent(folder, data_host, same_error))
            problem = "That is the database's own folder";
        const std::string& from = restore ? folder : data_host;
        const std::string& to = restore ? data_host : folder;
        // The list comes from the source side, so a restore replaces just what the backup holds;
        // other files of the database here stay as they are.
        const std::vector<std::string> files =
            problem.empty() ? database_file_names(from, name, indexes) : std::vector<std::string>{};
        // Side files alone are not enough: without the data file there is nothing worth copying,
        // or restoring over the present one.
        if (problem.empty() &&
            (files.empty() || !regular_file((fs::path(from) / (name + ".DBF")).string())))
            problem = restore ? dos_name + " holds no backup of " + name
                              : "The database file is not there";
        if (!problem.empty()) {
            transfer::show_problem(problem);
            continue;
        }
        ui::set_colour(ui::message_highlight());
        ui::print_at(
            24, 1,
            (restore ? "Replace " + name + "'s files here with the backup? "
                     : "Copy " + std::to_string(files.size()) + " files to " + dos_name + "? "));
        const char answer = ui::ask_yes_no("N");
        ui::set_colour(ui::screen_normal());
        ui::clear_line(24);
        // Any answer but yes goes back to the menu with nothing closed or written.
        if (answer != ui::kAnswerYes) continue;
        // The database's own files are closed before they are replaced; QXMAIN opens them again.
        if (restore) db::close_database();
        problem = copy_files(from, to, files);
        if (!problem.empty()) {
            transfer::show_problem(problem);
            // No second round after a failed copy: in a restore the database is already closed.
            // The argument is true in just that case.
            transfer::leave_transfer(restore);
        }
        transfer::transfer_frame(kTitle);
        ui::set_colour(ui::screen_highlight());
        ui::print_at(6, 1,
                     std::to_string(files.size()) +
                         (restore ? " files restored from " : " files copied to ") + dos_name);
        int row = 8;
        for (const std::string& file : files) {
            // Rows 8 to 21 hold 14 names; a longer list is cut, while the count above still gives
            // the full number.
            if (row > 21) break;
            ui::print_at(row++, 3, file);
        }
        ui::locate(25, 1);
        ui::clear_line(25);
        ui::press_enter();
        transfer::leave_transfer(restore);
    }
}

}  // namespace qb::copy
