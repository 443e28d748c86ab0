// QXMAIN's DOS services: names in any case, current directories, and paths that must not leave
// a drive's folder.
#include <gtest/gtest.h>

#include <filesystem>

#include "main/screens/dos_services.h"
#include "main/screens/tests/database_files.h"
#include "main/screens/tests/qxmain_fixture.h"
#include "platform/dos_files.h"
#include "platform/platform_config.h"

namespace qb::qxmain::testing {
namespace {

namespace fs = std::filesystem;

using DosServicesTest = QxmainTest;

// Results are DOS-style error numbers with 0 for success. The checks tell apart a missing
// directory (76), an unmapped drive (71), a missing file in an existing directory (53) and a
// write-protected drive (70).
TEST_F(DosServicesTest, CurrentDirectoriesAndProbes) {
    PlatformDos dos;
    fs::create_directories(data() / "SUB");
    EXPECT_EQ(dos.change_directory("C:", "\\sub"), 0);
    std::string current;
    EXPECT_EQ(dos.current_directory_of('c', &current), 0);
    // The directory comes back in its stored case, without a leading backslash but with a trailing
    // one.
    EXPECT_EQ(current, "SUB\\");
    EXPECT_EQ(dos.change_directory("C:", "\\MISSING"), 76);
    EXPECT_EQ(dos.current_directory_of('Z', &current), 71);
    EXPECT_EQ(dos.probe_file("C:\\SUB\\ZYXWVU"), 53);
    EXPECT_EQ(dos.probe_file("C:\\MISSING\\ZYXWVU"), 76);
    EXPECT_EQ(dos.create_and_delete("C:\\SUB\\QX.TST"), 0);
    EXPECT_FALSE(fs::exists(data() / "SUB" / "QX.TST"));
    // Set last, because the successful create_and_delete above needs a writable drive.
    platform::platform_config().drives[0].read_only = 1;
    EXPECT_EQ(dos.create_and_delete("C:\\SUB\\QX.TST"), 70);
}

TEST_F(DosServicesTest, DataFolderNeverReplacesOrReachesOut) {
    PlatformDos dos;
    write_text_file(data() / "A.DBF", "a");
    write_text_file(data() / "B.DBF", "b");
    std::unique_ptr<DataFolder> folder = dos.open_data_folder("C:", "\\");
    EXPECT_EQ(folder->rename("A.DBF", "B.DBF"), 58);
    // For names that lead out of the folder just a refusal is required, not a particular number;
    // A.DBF must then still be in place.
    EXPECT_NE(folder->rename("A.DBF", "..\\C.DBF"), 0);
    EXPECT_NE(folder->rename("A.DBF", "/tmp/C.DBF"), 0);
    EXPECT_TRUE(fs::exists(data() / "A.DBF"));
    EXPECT_FALSE(folder->exists("/etc/passwd"));
    EXPECT_NE(folder->remove("..\\B.DBF"), 0);
    EXPECT_TRUE(fs::exists(data() / "B.DBF"));
    EXPECT_EQ((folder->find("*.DBF", 10)), (std::vector<std::string>{"A.DBF", "B.DBF"}));
    // A directory that does not exist still yields a usable object, whose searches find nothing.
    std::unique_ptr<DataFolder> missing = dos.open_data_folder("C:", "\\NOWHERE\\");
    EXPECT_TRUE(missing->find("*.DBF", 10).empty());
}

}  // namespace
}  // namespace qb::qxmain::testing
