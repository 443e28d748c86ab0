/*
 * Checks how the text of a key script becomes a list of steps and how ScriptKeys plays those steps
 * back. The parser tests compare either the steps, flattened to strings, or the exact error text,
 * because a bad script gives an error and no steps. The loading test sends a real file through the
 * same parsing, with the file's folder as the base for snapshot names. The playback test keeps the
 * position outside the reader, so a second reader over the same steps goes on where the first
 * stopped.
 */
#include "platform/console/key_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/console/script_keys.h"
#include "platform/key_codes.h"

namespace qb::console {
namespace {

using platform::keys::extended;

// Turns the steps into plain strings, so that one comparison covers their kind, text and order. A
// step of a kind not named here would be dropped without notice, so a new kind needs its own line.
std::vector<std::string> keys_of(const ScriptParse& parse) {
    std::vector<std::string> out;
    for (const ScriptStep& step : parse.steps) {
        if (step.kind == ScriptStep::Kind::key) out.push_back(step.text);
        if (step.kind == ScriptStep::Kind::snap) out.push_back("snap:" + step.text);
        if (step.kind == ScriptStep::Kind::ahead) out.push_back("ahead");
    }
    return out;
}

// Line breaks in a script type nothing: "a\nb\r\nc" is three keys, and Enter has to be written as
// <Enter>. Key names ignore case, and other text becomes code page 437 bytes, so "é" is 0x82. A
// snapshot name loses the spaces around it and, when relative, is joined to the base folder, so
// "rel.txt" becomes "/keys/rel.txt" while "/tmp/x.txt" stays as it is.
TEST(KeyScript, TextAndNamesBecomeKeys) {
    struct Case {
        std::string script;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"ab C", {"a", "b", " ", "C"}},
        {"a\nb\r\nc", {"a", "b", "c"}},
        {"<Enter><esc><TAB><S-Tab><BS><Space><Lt>",
         {"\r", "\x1b", "\t", platform::keys::extended(platform::keys::kScanShiftTab), "\b", " ",
          "<"}},
        {"<Up><Down><Left><Right><PgUp><PgDn><Home><End><Ins><Del>",
         {platform::keys::extended(0x48), platform::keys::extended(0x50),
          platform::keys::extended(0x4B), platform::keys::extended(0x4D),
          platform::keys::extended(0x49), platform::keys::extended(0x51),
          platform::keys::extended(0x47), platform::keys::extended(0x4F),
          platform::keys::extended(0x52), platform::keys::extended(0x53)}},
        {"<F1><F9><F10><A-F10>",
         {platform::keys::f(1), platform::keys::f(9), platform::keys::f(10),
          platform::keys::extended(0x71)}},
        {"<C-Left><C-Right><C-Home><C-End><C-PgUp><C-PgDn>",
         {platform::keys::extended(0x73), platform::keys::extended(0x74),
          platform::keys::extended(0x77), platform::keys::extended(0x75),
          platform::keys::extended(0x84), platform::keys::extended(0x76)}},
        {"<S-F1><C-F10><A-F1><A-E><C-A><C-BS>",
         {platform::keys::extended(0x54), platform::keys::extended(0x67),
          platform::keys::extended(0x68), platform::keys::extended(0x12), "\x01", "\x7f"}},
        {"é═>", {"\x82", "\xcd", ">"}},
        {"<snap /tmp/x.txt><snap  rel.txt ><Ahead>q",
         {"snap:/tmp/x.txt", "snap:/keys/rel.txt", "ahead", "q"}},
    };
    for (const Case& c : cases) {
        const ScriptParse parse = parse_key_script(c.script, "/keys");
        EXPECT_EQ(parse.error, "") << c.script;
        EXPECT_EQ(keys_of(parse), c.keys) << c.script;
    }
}

TEST(KeyScript, BadScriptsFailWithTheLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab\n<Enter>\nx<Foo>", "line 3: unknown key name <Foo>"},
        {"<F11>", "line 1: unknown key name <F11>"},
        {"a\n<Enter", "line 2: \"<\" without \">\" (write <Lt> for a literal \"<\")"},
        {"<Enter\n>", "line 1: \"<\" without \">\" (write <Lt> for a literal \"<\")"},
        {"\n\n€", "line 3: character U+20AC has no code page 437 code"},
        {"a\xff", "line 1: the text is not UTF-8"},
        {"\xe0\x80\x80"
         "e",
         "line 1: the text is not UTF-8"},                      // an overlong NUL
        {"\xc1\xa1", "line 1: the text is not UTF-8"},          // an overlong "a"
        {"\xed\xa0\x80", "line 1: the text is not UTF-8"},      // a surrogate
        {"\xf4\x90\x80\x80", "line 1: the text is not UTF-8"},  // past U+10FFFF
        {"<snap  >", "line 1: <snap> needs a file name"},
    };
    for (const auto& [script, error] : cases) {
        const ScriptParse parse = parse_key_script(script, "/k");
        EXPECT_EQ(parse.error, error) << script;
        // Keys read before the fault are dropped too: in the first case "a", "b" and Enter are
        // good, yet no step may remain.
        EXPECT_TRUE(parse.steps.empty()) << script;
    }
}

TEST(KeyScript, LoadNamesTheFileAndResolvesSnapshotsBesideIt) {
    const auto dir = std::filesystem::temp_directory_path() / "qb_key_script_test";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "session.keys").string();
    // The unnamed stream is destroyed at the end of this statement, which writes and closes the
    // file before it is loaded. Opening it again below truncates it, so the bad second line is
    // gone.
    std::ofstream(path) << "x<snap one.txt>\n<Bogus>";
    ScriptParse parse = load_key_script(path);
    EXPECT_EQ(parse.error, "key script " + path + " line 2: unknown key name <Bogus>");
    std::ofstream(path) << "x<snap one.txt>";
    parse = load_key_script(path);
    EXPECT_EQ(keys_of(parse),
              (std::vector<std::string>{"x", "snap:" + (dir / "one.txt").string()}));
    // A file that cannot be read has to be an error, not a script without keys.
    EXPECT_NE(load_key_script((dir / "missing").string()).error, "");
    std::filesystem::remove_all(dir);
}

struct ScriptRun {
    std::uint32_t position = 0;
    std::vector<std::string> snapshots;
    bool ended = false;
};

// The steps are a, snap, ahead, b, ahead, c, space, d. A key counts as waiting only when an ahead
// step comes right before it, so "a" is not waiting at the start, while "c" is once "b" has been
// read.
TEST(ScriptKeys, StepsRunInOrderAndThePositionIsKept) {
    ScriptRun run;
    const ScriptParse parse = parse_key_script("a<snap s1><Ahead>b<Ahead>c d", "/k");
    // The callbacks and the position refer to run, which is therefore declared first and outlives
    // the reader.
    ScriptKeys script(
        parse.steps, run.position, [&](const std::string& p) { run.snapshots.push_back(p); },
        [&] { throw std::runtime_error("end"); });
    EXPECT_FALSE(script.key_waiting());
    EXPECT_EQ(script.next_key(), "a");
    EXPECT_FALSE(script.key_waiting());  // the snapshot comes first, then a key typed ahead
    EXPECT_EQ(script.next_key(), "b");
    EXPECT_EQ(run.snapshots, std::vector<std::string>{"/k/s1"});
    EXPECT_TRUE(script.key_waiting());
    // Drops only "c", the key typed ahead. The space after it has no ahead step, so it stays and
    // is the first key of the second reader.
    script.discard_pending();
    EXPECT_FALSE(script.key_waiting());

    // The next program builds its own script reader over the same position.
    ScriptKeys next_program(
        parse.steps, run.position, [](const std::string&) {}, [] {});
    EXPECT_EQ(next_program.next_key(), " ");
    EXPECT_EQ(next_program.next_key(), "d");
    EXPECT_EQ(next_program.next_key(), std::nullopt);
    // The exception thrown by the first reader's end callback has to come out through out_of_keys.
    EXPECT_THROW(script.out_of_keys(), std::runtime_error);
}

}  // namespace
}  // namespace qb::console
