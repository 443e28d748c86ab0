/*
 * Checks the work on all the files of a database: listing base names, finding side-file letters,
 * erasing and renaming. Each test runs against a MemoryFolder, so it can compare the full set of
 * names afterwards and make removals or renames fail on demand. Files of a second database, OTHER,
 * stand beside the first to show that the work does not spill over.
 */
#include "main/logic/side_files.h"

#include <gtest/gtest.h>

#include "main/logic/tests/memory_folder.h"
#include "platform/dos_errors.h"

namespace qb::qxmain {
namespace {

// Every kind of file one database can have, plus files of another database next to it.
MemoryFolder full_database(const std::string& name) {
    MemoryFolder folder;
    for (const char* ext :
         {".DBF", ".DBT", ".DRF", ".RUL", ".SLT", ".BRW", ".IFA", ".IFB", ".RPC", ".SRA", ".LBZ"}) {
        // The content is the file's first name, so after a rename a test can tell which file it
        // was.
        folder.add(name + ext, name + ext);
    }
    // Index files do not carry the database's name, so they can be tied to it only through the
    // list of index names given to the erase.
    folder.add("BYZIP.NDX");
    folder.add("BYZIP.NDJ");
    folder.add("BYNAME.NDX");
    folder.add("OTHER.DBF");
    folder.add("OTHER.IFA");
    folder.add("OTHER.NDX");
    return folder;
}

TEST(Scan, ListsBaseNamesInDirectoryOrderUpToTwoHundred) {
    MemoryFolder folder;
    // 230 files exceed the limit of 200. The expected order is that of adding; sorted by name,
    // DB10 would come before DB2.
    for (int i = 0; i < 230; ++i) folder.add("DB" + std::to_string(i) + ".DBF");
    folder.add("DB1.NDX");
    std::vector<std::string> names = scan_database_names(folder);
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names[0], "DB0");
    EXPECT_EQ(names[199], "DB199");
}

TEST(Scan, SideFileLettersOfOneStem) {
    MemoryFolder folder = full_database("CUST");
    // A letter is what follows the two given characters of the extension: .IFA and .IFB give "AB".
    EXPECT_EQ(side_file_letters(folder, "CUST", ".IF"), "AB");
    EXPECT_EQ(side_file_letters(folder, "CUST", ".RP"), "C");
    EXPECT_EQ(side_file_letters(folder, "CUST", ".XX"), "");
    EXPECT_EQ(side_file_letters(folder, "OTHER", ".IF"), "A");
}

TEST(Erase, RemovesEveryFileOfTheDatabaseAndItsListedIndexes) {
    MemoryFolder folder = full_database("CUST");
    // BYZIP takes both its .NDX and its .NDJ file with it, and the empty slots are skipped.
    // OTHER.NDX is not listed and stays.
    erase_database_files(folder, "CUST", {"BYZIP", "BYNAME", "", "", ""});
    EXPECT_EQ(folder.names(), (std::set<std::string>{"OTHER.DBF", "OTHER.IFA", "OTHER.NDX"}));
}

TEST(Erase, SaysWhenTheDataFileCouldNotBeDeleted) {
    MemoryFolder folder = full_database("CUST");
    const std::set<std::string> before = folder.names();
    folder.failing_change_error = platform::kDosWriteProtected;
    EXPECT_EQ(erase_database_files(folder, "CUST", {"BYZIP", "", "", "", ""}),
              platform::kDosWriteProtected);
    EXPECT_EQ(folder.names(), before);
    folder.failing_change_error = 0;
    // With the error cleared, a second call finishes the work that the failed one left undone.
    EXPECT_EQ(erase_database_files(folder, "CUST", {"BYZIP", "", "", "", ""}), 0);
    EXPECT_EQ(erase_database_files(folder, "CUST", {}), 0) << "already gone is no failure";
}

TEST(Erase, IgnoresMissingFilesAndIndexNamesThatLeaveTheFolder) {
    MemoryFolder folder;
    folder.add("CUST.DBF");
    folder.add("X.NDX");
    // Two of these names carry a path or a drive. Cut down to the bare name, they would both hit
    // X.NDX, which must survive.
    erase_database_files(folder, "CUST", {"..\\X", "MISSING", "C:X", "", ""});
    EXPECT_EQ(folder.names(), (std::set<std::string>{"X.NDX"}));
}

TEST(Rename, MovesEverySideFileWithItsLetterAndKeepsIndexes) {
    MemoryFolder folder = full_database("CUST");
    std::vector<std::string> warnings;
    RenameResult result = rename_database_files(
        folder, "CUST", "CLIENT", [&](const std::string& file) { warnings.push_back(file); });
    EXPECT_EQ(result.error, 0);
    EXPECT_TRUE(warnings.empty());
    std::set<std::string> expected = {
        "BYZIP.NDX",  "BYZIP.NDJ",  "BYNAME.NDX", "OTHER.DBF",  "OTHER.IFA",  "OTHER.NDX",
        "CLIENT.DBF", "CLIENT.DBT", "CLIENT.DRF", "CLIENT.RUL", "CLIENT.SLT", "CLIENT.BRW",
        "CLIENT.IFA", "CLIENT.IFB", "CLIENT.RPC", "CLIENT.SRA", "CLIENT.LBZ"};
    EXPECT_EQ(folder.names(), expected);
    // The form kept its letter: the new B file is the old B file.
    EXPECT_EQ(folder.content("CLIENT.IFB"), "CUST.IFB");
}

TEST(Rename, ATakenSideFileNameWarnsAndKeepsBothFiles) {
    MemoryFolder folder = full_database("CUST");
    folder.add("CLIENT.RUL", "someone else's rules");
    folder.add("CLIENT.IFA", "someone else's form");
    std::vector<std::string> warnings;
    RenameResult result = rename_database_files(
        folder, "CUST", "CLIENT", [&](const std::string& file) { warnings.push_back(file); });
    EXPECT_EQ(result.error, 0);
    // Warnings carry the old names and come in the order of the work, not of the folder, where
    // CUST.RUL was added before CUST.IFA. A taken side-file name is no error, so the remaining
    // files still move.
    EXPECT_EQ(warnings, (std::vector<std::string>{"CUST.IFA", "CUST.RUL"}));
    EXPECT_EQ(folder.content("CLIENT.RUL"), "someone else's rules");
    EXPECT_EQ(folder.content("CUST.RUL"), "CUST.RUL");
    EXPECT_EQ(folder.content("CLIENT.IFB"), "CUST.IFB");
    EXPECT_EQ(folder.content("CLIENT.DBT"), "CUST.DBT");
}

TEST(Rename, NeverReplacesAnExistingDataFile) {
    MemoryFolder folder = full_database("CUST");
    folder.add("CLIENT.DBF", "precious");
    RenameResult result = rename_database_files(folder, "CUST", "CLIENT", nullptr);
    // The data file decides first: when its new name is taken, the side files are left alone as
    // well, so the database stays whole under its old name.
    EXPECT_EQ(result.error, platform::kDosFileExists);
    EXPECT_EQ(folder.content("CLIENT.DBF"), "precious");
    EXPECT_TRUE(folder.exists("CUST.DBF"));
    EXPECT_TRUE(folder.exists("CUST.IFA"));
}

TEST(Rename, OtherFailuresStopTheWork) {
    MemoryFolder folder = full_database("CUST");
    folder.failing_rename_error = platform::kDosWriteProtected;
    RenameResult result = rename_database_files(folder, "CUST", "CLIENT", nullptr);
    EXPECT_EQ(result.error, platform::kDosWriteProtected);
    // The data file is the first to be renamed, so it is the one named in the failure.
    EXPECT_EQ(result.failed_file, "CUST.DBF");
}

}  // namespace
}  // namespace qb::qxmain
