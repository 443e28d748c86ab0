/*
 * Brings the shared session record into a drawable state and reads the search list's count from
 * its file. The preparation changes the session as well as returning a name, so it has to run
 * before anything that shows the primary index or the colours.
 */
#include "main/screens/main_menu_texts.h"

#include <algorithm>

#include "framework/settings_files.h"
#include "main/logic/status_texts.h"
#include "main/screens/system_calls.h"
#include "platform/far_memory.h"
#include "platform/session.h"

namespace qb::qxmain {
namespace {

void lower_far_memory_mark() {
    // A mark of 0 means no reading yet, so the first one is taken as it is; after that the mark
    // can only fall.
    std::uint16_t largest = platform::far_largest_free();
    std::uint16_t& mark = platform::session().low_far_paragraphs;
    if (mark == 0 || largest < mark) mark = largest;
}

}  // namespace

std::string prepare_main_menu() {
    SessionRecord& s = platform::session();
    lower_far_memory_mark();
    std::string name(kRecordNumberOrder);
    std::uint16_t& primary = s.database.primary_index;
    // With two indexes, number 3 is reset to 0 and the record-number name stands.
    if (primary < 1 || primary > kMaxIndexes || primary > s.database.index_count) {
        primary = 0;
    } else {
        // Index numbers count from 1 and expression slots from 0, so index 2 reads slot 1.
        name = primary_index_name(index_expression(primary - 1));
    }
    if (s.input_form_letter.empty()) s.input_form_description = "Default";
    framework::apply_colour_defaults(&s.colours);
    return name;
}

unsigned search_list_count() {
    const SessionRecord& s = platform::session();
    std::unique_ptr<DataFolder> folder = open_data_folder(s.data_drive.view(), s.data_dir.view());
    std::string head;
    if (folder->read_head(s.database.name.str() + ".SLT", 2, &head) != 0 || head.size() < 2) {
        return 0;
    }
    // Low byte first: bytes 44 and 1 give 44 + 256 = 300. The unsigned casts keep bytes above 127
    // from turning negative.
    return static_cast<unsigned char>(head[0]) | static_cast<unsigned char>(head[1]) << 8;
}

}  // namespace qb::qxmain
