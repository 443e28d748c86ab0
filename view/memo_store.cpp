/*
 * Moves memo texts between the memo file and the single far buffer that reads fill and writes are
 * taken from. The loading, storing and text functions share that buffer, and the text functions
 * return views into it, so a view must be copied before the next load or store.
 */
#include "view/memo_store.h"

#include <algorithm>
#include <cstring>

#include "db/file_manager.h"
#include "db/status_check.h"
#include "platform/far_memory.h"
#include "platform/session.h"

namespace qb::view {

namespace {

constexpr int kStatusLimit = 12;
constexpr int kDetailMemoTooLong = 403;

}  // namespace

bool memo_available() {
    const DatabaseState& database = platform::session().database;
    // The block must be larger than the limit: 5007 text bytes and their NUL need at least 5008
    // bytes.
    return database.memo_flag != 0 && database.memo_segment != 0 &&
           platform::far_block_bytes(database.memo_segment) > kMemoTextLimit;
}

MemoLoad load_memo(std::string_view reference) {
    if (!memo_available()) return MemoLoad::failed;
    for (;;) {
        int status = 0;
        const int result = db::fm_read_memo(status, 0, reference);
        if (result == 0 || result == 8) return MemoLoad::loaded;
        if (result == kStatusLimit) {
            int detail = 0;
            db::fm_error_detail(detail);
            // Too long is a usable result, so it bypasses the status check and the cut text stays
            // in the buffer.
            if (detail == kDetailMemoTooLong) return MemoLoad::too_long;
        }
        if (db::check_status(result) != db::CheckResult::retry) {
            // Empties the buffer, so that a failed read cannot pass off the previous memo as this
            // one.
            platform::far_pointer(platform::session().database.memo_segment)[0] = 0;
            return MemoLoad::failed;
        }
    }
}

std::string_view memo_buffer_text() {
    const std::uint16_t segment = platform::session().database.memo_segment;
    const std::uint8_t* bytes = platform::far_pointer(segment);
    if (bytes == nullptr) return {};
    const char* text = reinterpret_cast<const char*>(bytes);
    return {text, strnlen(text, kMemoTextLimit)};
}

std::string_view loaded_memo_text() {
    const std::uint8_t* bytes = platform::far_pointer(platform::session().database.memo_segment);
    if (bytes == nullptr) return {};
    return {reinterpret_cast<const char*>(bytes), std::min(db::fm_memo_length(), kMemoTextLimit)};
}

bool store_memo(std::string_view text, std::string* reference) {
    if (!memo_available() || text.size() > kMemoTextLimit) return false;
    const std::uint16_t segment = platform::session().database.memo_segment;
    platform::far_copy_padded(segment, 0, text, text.size() + 1, 0);
    // An empty reference is widened to ten spaces. The caller's string changes only after the
    // write succeeded.
    std::string block = reference->empty() ? std::string(10, ' ') : *reference;
    int status = 0;
    if (db::checked([&] { return db::fm_write_memo(status, 0, block); }) != 0) return false;
    *reference = block;
    return true;
}

}  // namespace qb::view
