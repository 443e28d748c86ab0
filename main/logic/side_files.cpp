/*
 * Finds, erases and renames a database together with its side files, through the DataFolder the
 * caller supplies. Lettered definitions are found by a wildcard search for each stem, while files
 * with fixed extensions are tried by name. Erasing takes the lettered definitions and indexes
 * before the data file; renaming moves the data file first, so that a refused name leaves every
 * side file where it was. Results are error numbers, with 0 for success.
 */
#include "main/logic/side_files.h"

#include "main/logic/database_name.h"
#include "platform/dos_errors.h"

namespace qb::qxmain {
namespace {

// The lettered definitions, in the order erase and rename visit them.
constexpr std::string_view kEraseStems[] = {".SR", ".IF", ".LB", ".RP"};
constexpr std::string_view kRenameStems[] = {".IF", ".LB", ".RP", ".SR"};
constexpr std::string_view kEraseFixed[] = {".DBF", ".DRF", ".RUL", ".SLT", ".BRW", ".DBT"};
// The data file is not listed, because rename_database_files moves it separately before any side
// file.
constexpr std::string_view kRenameFixed[] = {".DRF", ".RUL", ".SLT", ".BRW", ".DBT"};

std::string base_name(const std::string& file_name) {
    // Without a dot, find gives npos and the whole name is kept. Blanks before the dot go as well:
    // "CUST    .DBF" gives "CUST".
    std::string base = file_name.substr(0, file_name.find('.'));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    return base;
}

std::string file_of(std::string_view name, std::string_view extension) {
    return std::string(name) + std::string(extension);
}

// Renames one side file; a missing file is skipped, a taken name warns.  Returns the error of any
// other failure.
int move_side_file(DataFolder& folder, const std::string& from, const std::string& to,
                   const RenameWarning& warn) {
    // Testing the source first means that a missing file never causes a warning, even when the new
    // name is taken.
    if (!folder.exists(from)) return 0;
    int error = folder.exists(to) ? platform::kDosFileExists : folder.rename(from, to);
    // A file reported missing by the rename itself is treated like one that was absent from the
    // start.
    if (error == platform::kDosFileNotFound) return 0;
    if (error == platform::kDosFileExists) {
        if (warn) warn(from);
        return 0;
    }
    return error;
}

}  // namespace

std::vector<std::string> scan_database_names(DataFolder& folder) {
    std::vector<std::string> names;
    for (const std::string& file : folder.find("*.DBF", kMaxDatabases)) {
        std::string base = base_name(file);
        if (base.empty()) break;  // a blank entry ends the search
        names.push_back(base);
    }
    return names;
}

std::string side_file_letters(DataFolder& folder, std::string_view name, std::string_view stem) {
    std::string letters;
    std::string pattern = file_of(name, stem) + "?";
    for (const std::string& file : folder.find(pattern, kMaxSideLetters)) {
        std::size_t dot = file.find('.');
        // The extension must have exactly three characters. With the dot at position 4, "CUST.SRA"
        // has the required length of 8, while "CUST.SR" carries no letter and is skipped.
        if (dot == std::string::npos || file.size() != dot + 4) continue;
        letters += file.back();
    }
    return letters;
}

int erase_database_files(DataFolder& folder, std::string_view name,
                         const std::vector<std::string>& index_names) {
    for (std::string_view stem : kEraseStems) {
        // The letters are collected in full before the first removal, so deleting files cannot
        // disturb the search.
        for (char letter : side_file_letters(folder, name, stem)) {
            folder.remove(file_of(name, stem) + letter);
        }
    }
    for (const std::string& index : index_names) {
        if (!is_plain_file_stem(index)) continue;
        folder.remove(index + ".NDX");
        // The index's rollback journal goes with it: left behind, it could be played back into a
        // later index of the same name.
        folder.remove(index + ".NDJ");
    }
    int data_error = 0;
    for (std::string_view extension : kEraseFixed) {
        int error = folder.remove(file_of(name, extension));
        // Only the data file's error is kept, and a data file that was already missing counts as
        // deleted.
        if (extension == ".DBF" && error != platform::kDosFileNotFound) data_error = error;
    }
    return data_error;
}

RenameResult rename_database_files(DataFolder& folder, std::string_view old_name,
                                   std::string_view new_name, const RenameWarning& warn) {
    std::string old_data = file_of(old_name, ".DBF");
    std::string new_data = file_of(new_name, ".DBF");
    int error =
        folder.exists(new_data) ? platform::kDosFileExists : folder.rename(old_data, new_data);
    // No side file has been touched at this point.
    if (error != 0) return {error, old_data};
    for (std::string_view stem : kRenameStems) {
        for (char letter : side_file_letters(folder, old_name, stem)) {
            // The letter is carried over: renaming CUST to SALES turns CUST.SRB into SALES.SRB.
            std::string from = file_of(old_name, stem) + letter;
            error = move_side_file(folder, from, file_of(new_name, stem) + letter, warn);
            // Missing files and taken names come back as 0, so this stops only on other errors.
            // Files moved earlier keep their new name, and failed_file tells which one did not
            // move.
            if (error != 0) return {error, from};
        }
    }
    for (std::string_view extension : kRenameFixed) {
        std::string from = file_of(old_name, extension);
        error = move_side_file(folder, from, file_of(new_name, extension), warn);
        if (error != 0) return {error, from};
    }
    return {};
}

}  // namespace qb::qxmain
