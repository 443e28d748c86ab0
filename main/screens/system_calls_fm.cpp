// The file-manager half of QXMAIN's system services.
#include <string>

#include "db/file_manager.h"
#include "db/status_check.h"
#include "main/screens/system_calls.h"
#include "platform/far_memory.h"
#include "platform/session.h"
#include "records/cp437_text.h"

namespace qb::qxmain {
namespace {

constexpr std::size_t kScratchBytes = 256;

}  // namespace

std::string index_expression(int slot) {
    std::uint16_t scratch = platform::session().database.scratch_segment;
    if (scratch == 0 || platform::far_block_bytes(scratch) < kScratchBytes) return {};
    platform::far_copy_padded(scratch, 0, "", kScratchBytes, ' ');
    int status = 0;
    char key_type = 0;
    std::uint16_t key_length = 0;
    db::checked([&] { return db::fm_index_info(status, slot, scratch, key_type, key_length); });
    if (status != 0 && status != 8) return {};
    std::string text;
    platform::far_copy_from(scratch, 0, kScratchBytes, &text);
    std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return trim_trailing(text);
}

void close_secondary_files() {
    // Other modules may leave a second or third database open; a file that is not open simply
    // reports so, which is of no interest here.
    int status = 0;
    for (int file : {1, 2}) {
        db::fm_close_data(status, file);
        db::fm_close_memo(status, file);
    }
}

void shut_down_file_manager() {
    db::fm_shutdown();
}

}  // namespace qb::qxmain
