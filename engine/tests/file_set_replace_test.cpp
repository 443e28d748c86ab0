// The plan a replacement leaves on disk is carried out only when it is ours: a regular file with
// one name, in this system's form, naming files of its own folder.
#include "engine/file_set_replace.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace qb::engine {
namespace {

namespace fs = std::filesystem;

class FileSetReplace : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "qb_replace_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    void put(const std::string& name, const std::string& text) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << text;
    }
    std::string get(const std::string& name) {
        std::ifstream in(dir_ + "/" + name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::string dir_;
};

TEST_F(FileSetReplace, APlanThatIsNotOursIsNeitherCarriedOutNorFollowed) {
    // Each plan would delete DB.DBF or move a file over it; none is carried out, and each stays
    // where it is for a person to look at.
    const std::string gone = "QUILLBASE REPLACE 1\nDB.DBF\t\t\nEND\n";
    enum Kind { plain, symlink, hard_link };
    struct Case {
        const char* what;
        std::string text;
        Kind kind;
    } cases[] = {
        {"a name outside the folder", "QUILLBASE REPLACE 1\n../../etc/passwd\tDB.DBF\t\nEND\n",
         plain},
        {"a path", "QUILLBASE REPLACE 1\nDB.DBF\t" + dir_ + "/NEW\t\nEND\n", plain},
        {"the parent folder", "QUILLBASE REPLACE 1\nDB.DBF\t..\t\nEND\n", plain},
        {"another program's text", "REPLACE\nDB.DBF\t\t\nEND\n", plain},
        {"a plan cut short", "QUILLBASE REPLACE 1\nDB.DBF\t\t\n", plain},
        {"a symlink to a plan", gone, symlink},
        {"a plan with a second name", gone, hard_link},
    };
    put("NEW", "new");
    for (const Case& c : cases) {
        put("DB.DBF", "data");
        fs::remove(dir_ + "/DB.RP$");
        if (c.kind == plain) {
            put("DB.RP$", c.text);
        } else {
            put("ELSEWHERE", c.text);
            if (c.kind == symlink) {
                fs::create_symlink(dir_ + "/ELSEWHERE", dir_ + "/DB.RP$");
            } else {
                fs::create_hard_link(dir_ + "/ELSEWHERE", dir_ + "/DB.RP$");
            }
        }
        bool finished = true;
        EXPECT_EQ(finish_file_set_replace(dir_, "DB", &finished).code, Code::corrupt) << c.what;
        EXPECT_FALSE(finished) << c.what;
        EXPECT_EQ(get("DB.DBF"), "data") << c.what;
        EXPECT_EQ(get("NEW"), "new") << c.what;
        EXPECT_TRUE(fs::is_symlink(dir_ + "/DB.RP$") || fs::exists(dir_ + "/DB.RP$")) << c.what;
    }
    // The same plan as a file of its own is carried out.
    fs::remove(dir_ + "/DB.RP$");
    put("DB.RP$", gone);
    EXPECT_TRUE(finish_file_set_replace(dir_, "DB").ok());
    EXPECT_FALSE(fs::exists(dir_ + "/DB.DBF"));
    EXPECT_FALSE(fs::exists(dir_ + "/DB.RP$"));
}

TEST_F(FileSetReplace, OnlyLeftoversOfOursAreDeleted) {
    put("DB.DB$", "new data");
    put("DB.DT$", "new memos");
    put("NAME.NX$", "new index");
    put("KEPT", "someone's");
    fs::create_symlink(dir_ + "/KEPT", dir_ + "/DB.DR$");      // a link: not followed, not deleted
    fs::create_hard_link(dir_ + "/KEPT", dir_ + "/CITY.NX$");  // a second name: not ours
    remove_rewrite_leftovers(dir_, "DB", {"NAME", "", "CITY"});
    EXPECT_FALSE(fs::exists(dir_ + "/DB.DB$"));
    EXPECT_FALSE(fs::exists(dir_ + "/DB.DT$"));
    EXPECT_FALSE(fs::exists(dir_ + "/NAME.NX$"));
    EXPECT_TRUE(fs::is_symlink(dir_ + "/DB.DR$"));
    EXPECT_EQ(get("CITY.NX$"), "someone's");
    EXPECT_EQ(get("KEPT"), "someone's");
}

}  // namespace
}  // namespace qb::engine
