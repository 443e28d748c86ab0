/*
 * Turns the text of a key script into a list of steps, or into a single error naming the line.
 * load_key_script checks the size, reads the file and passes the text with the script's folder to
 * parse_key_script, which runs a Parser over it. The parser moves one position through the text:
 * plain characters become key steps, and bracketed names become keys, snapshots or "ahead" steps.
 * The first error ends the run and discards the steps gathered so far.
 */
#include "platform/console/key_script.h"

#include <fcntl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/console/cp437.h"
#include "platform/console/key_names.h"

namespace qb::console {
namespace {

// 4 * 1,048,576 = 4,194,304 bytes. load_key_script tests the file size against this before
// reading, which also bounds the memory reserved up front.
constexpr std::uintmax_t kMaxScriptBytes = 4u << 20;

// The script's bytes, read with plain system calls: every program of a session loads it at its
// start, and a file stream there set up the whole C++ locale machinery for this one read.
bool read_whole_file(const std::string& path, std::uintmax_t expected, std::string* text) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    text->clear();
    // The expected size only saves reallocations; the loop below reads until end of file, whatever
    // the size was.
    text->reserve(static_cast<std::size_t>(expected));
    char block[8192];
    bool ok = true;
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        // A signal can interrupt read before any data arrives; that is retried, not reported as a
        // failure.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero is end of file and the only good ending; a negative result is a real error.
            ok = got == 0;
            break;
        }
        text->append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return ok;
}

// Reads one UTF-8 character at `at`; returns its length, 0 when the bytes are not UTF-8.
std::size_t utf8_char(std::string_view text, std::size_t at, char32_t* ch) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // Continuation bytes and the leads C0 and C1 were given length 2 above and are refused here.
    // The length test keeps the loop below inside the text when a character is cut off at the end.
    if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4 || at + length > text.size()) return 0;
    // The shift leaves the payload bits of the lead byte: masks 0x1F, 0x0F and 0x07 for lengths 2,
    // 3 and 4. For C3 A9, 0xC3 & 0x1F is 3, and (3 << 6) | 0x29 gives U+00E9.
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // Overlong forms (E0 80 80 is a hidden NUL), surrogates and values past U+10FFFF are not UTF-8.
    const char32_t shortest = length == 1 ? 0 : length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (value < shortest || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
    *ch = value;
    return length;
}

// Only `a` is lower-cased, so `b` must already be in lower case.
bool same_letters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

std::string hex_code_point(char32_t ch) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(ch));
    return buffer;
}

// Holds views of the text and folder, so both must outlive it; the steps own their strings. It
// serves for one run, because run moves the result out.
class Parser {
  public:
    Parser(std::string_view text, std::string_view folder) : text_(text), folder_(folder) {}

    ScriptParse run() {
        while (at_ < text_.size() && result_.error.empty()) step();
        // Callers get either steps or an error, never a partial script.
        if (!result_.error.empty()) result_.steps.clear();
        return std::move(result_);
    }

  private:
    void fail(const std::string& what) {
        result_.error = "line " + std::to_string(line_) + ": " + what;
    }
    void add(ScriptStep::Kind kind, std::string text) {
        result_.steps.push_back({kind, std::move(text), line_});
    }

    // Each branch either moves `at_` forward or sets an error, so the loop in run ends.
    void step() {
        const char c = text_[at_];
        // Line ends produce no key, so a script may be broken into lines freely, with LF or CRLF;
        // the Enter key has to be written as <Enter>.
        if (c == '\n') {
            ++line_;
            ++at_;
        } else if (c == '\r') {
            ++at_;
        } else if (c == '<') {
            bracket();
        } else if (c == '\0') {
            fail("NUL byte in the script");
        } else {
            character();
        }
    }

    void character() {
        char32_t ch = 0;
        const std::size_t length = utf8_char(text_, at_, &ch);
        if (length == 0) return fail("the text is not UTF-8");
        at_ += length;
        // ASCII keeps its own value, so a raw Tab in the script is the key 9. Other characters go
        // through the code page table, which answers -1 for those it lacks and for the pictures of
        // control codes.
        const int code = ch < 0x80 ? static_cast<int>(ch) : cp437_from_unicode(ch);
        if (code < 0) return fail("character " + hex_code_point(ch) + " has no code page 437 code");
        add(ScriptStep::Kind::key, std::string(1, static_cast<char>(code)));
    }

    void bracket() {
        // Searching for either character keeps a name on one line: in "<Up" followed by a line
        // break, the newline is found first and the bracket counts as unclosed.
        const std::size_t close = text_.find_first_of(">\n", at_);
        if (close == std::string_view::npos || text_[close] != '>')
            return fail("\"<\" without \">\" (write <Lt> for a literal \"<\")");
        const std::string_view name = text_.substr(at_ + 1, close - at_ - 1);
        at_ = close + 1;
        named(name);
    }

    void named(std::string_view name) {
        // The space belongs to the prefix, so a name such as "snapshot" is looked up as a key
        // instead.
        if (name.size() > 5 && same_letters(name.substr(0, 5), "snap ")) {
            return snapshot(name.substr(5));
        }
        if (same_letters(name, "ahead")) return add(ScriptStep::Kind::ahead, {});
        std::optional<std::string> key = key_of_name(name);
        if (!key) return fail("unknown key name <" + std::string(name) + ">");
        add(ScriptStep::Kind::key, *std::move(key));
    }

    void snapshot(std::string_view file) {
        while (!file.empty() && file.front() == ' ') file.remove_prefix(1);
        while (!file.empty() && file.back() == ' ') file.remove_suffix(1);
        if (file.empty()) return fail("<snap> needs a file name");
        std::filesystem::path path{std::string(file)};
        // A relative name is taken from the script's folder, not the current directory: "a.txt"
        // with folder "/keys" becomes "/keys/a.txt". An absolute path is kept.
        if (path.is_relative()) path = std::filesystem::path(std::string(folder_)) / path;
        add(ScriptStep::Kind::snap, path.string());
    }

    std::string_view text_;
    std::string_view folder_;
    std::size_t at_ = 0;
    // Counted from 1 and advanced only at newlines; each step records it and error messages quote
    // it.
    int line_ = 1;
    ScriptParse result_;
};

}  // namespace

ScriptParse parse_key_script(std::string_view text, std::string_view folder) {
    return Parser(text, folder).run();
}

ScriptParse load_key_script(const std::string& path) {
    ScriptParse failed;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // A missing file ends here with the system's own message, before any attempt to open it.
    if (error) {
        failed.error = "key script " + path + ": " + error.message();
        return failed;
    }
    if (size > kMaxScriptBytes) {
        failed.error = "key script " + path + ": larger than 4 MiB";
        return failed;
    }
    std::string text;
    if (!read_whole_file(path, size, &text)) {
        failed.error = "key script " + path + ": cannot be read";
        return failed;
    }
    // A bare file name has an empty parent path, so it is made absolute first to give snapshots a
    // full folder.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    ScriptParse parsed = parse_key_script(text, absolute.parent_path().string());
    if (!parsed.error.empty()) parsed.error = "key script " + path + " " + parsed.error;
    return parsed;
}

}  // namespace qb::console
