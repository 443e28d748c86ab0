// Loading a database's settings file (.DRF) when the database is opened.
#include <cctype>

#include "db/open_services.h"

namespace qb::db {
namespace {

std::string file_base(const SessionRecord& session) {
    return session.data_drive.str() + session.data_dir.str() + session.database.name.str();
}

bool is_letter(const FixedString<1>& letter) {
    return letter.length == 1 && std::isalpha(static_cast<unsigned char>(letter.bytes[0]));
}

// A default letter is kept only when its definition file gives a description line.  A letter
// that is not A-Z (a damaged byte) names no file at all.
void take_description(OpenServices& services, const std::string& path_without_letter,
                      FixedString<1>* letter, FixedString<40>* description) {
    std::string line;
    if (is_letter(*letter) &&
        services.read_first_line(path_without_letter + letter->str(), &line)) {
        *description = line;
        return;
    }
    letter->clear();
    description->clear();
}

}  // namespace

void load_database_settings_with(OpenServices& services, SessionRecord* session) {
    const std::string base = file_base(*session);
    std::string bytes;
    if (!services.read_head(base + ".DRF", framework::kSettingsRecordBytes, &bytes) ||
        bytes.empty()) {
        framework::SettingsRecord record;
        record.fill(' ');
        framework::encode_drf(framework::default_drf(session->colours, services.today()), &record);
        services.write_settings(base + ".DRF", record);
        return;
    }
    const framework::DrfRecord drf =
        framework::decode_drf({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
    framework::apply_drf(drf, session);
    take_description(services, base + ".IF", &session->input_form_letter,
                     &session->input_form_description);
    take_description(services, base + ".SR", &session->search_letter, &session->search_description);
    framework::derive_colours(session->display_type, &session->colours);
    services.screen_colours_changed();
}

}  // namespace qb::db
