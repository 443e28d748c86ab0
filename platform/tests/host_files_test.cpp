// Side files on the host: replaced whole, never through a link, never when not ours, and not
// rewritten when they already hold what is to be written.
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace qb::platform {
namespace {

namespace fs = std::filesystem;

std::string content_of(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ino_t inode_of(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

bool starts_with_ours(std::string_view existing) {
    return existing.rfind("OURS", 0) == 0;
}

TEST(HostFiles, ReplacedWholeOnlyWhenOursAndOnlyWhenChanged) {
    char pattern[] = "/tmp/qb-host-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    const fs::path file = dir / "QX.CFG";

    EXPECT_EQ(replace_host_file(file.string(), "OURS one"), 0);
    EXPECT_EQ(content_of(file), "OURS one");
    const ino_t first = inode_of(file);

    // The same bytes again: the file is left as it is (a rewrite goes through a new file).
    EXPECT_EQ(replace_host_file(file.string(), "OURS one", starts_with_ours), 0);
    EXPECT_EQ(inode_of(file), first);
    EXPECT_EQ(replace_host_file(file.string(), "OURS two", starts_with_ours), 0);
    EXPECT_EQ(content_of(file), "OURS two");
    EXPECT_NE(inode_of(file), first);

    // Not ours, even with the same bytes, and a link under the name: refused, left alone.
    std::ofstream(dir / "OTHER") << "theirs";
    EXPECT_EQ(replace_host_file((dir / "OTHER").string(), "theirs", starts_with_ours), EEXIST);
    EXPECT_EQ(replace_host_file((dir / "OTHER").string(), "OURS", starts_with_ours), EEXIST);
    EXPECT_EQ(content_of(dir / "OTHER"), "theirs");
    fs::create_symlink(dir / "OTHER", dir / "LINK");
    EXPECT_EQ(replace_host_file((dir / "LINK").string(), "OURS"), EEXIST);
    EXPECT_EQ(content_of(dir / "OTHER"), "theirs");
    EXPECT_TRUE(fs::is_symlink(dir / "LINK"));

    std::size_t entries = 0;
    for (const auto& entry : fs::directory_iterator(dir)) entries += entry.exists() ? 1 : 0;
    EXPECT_EQ(entries, 3u);  // no temporary file left behind
    fs::remove_all(dir);
}

}  // namespace
}  // namespace qb::platform
