// The DOS half of QXMAIN's system services, forwarded to the installed implementation.
#include "main/screens/system_calls.h"

namespace qb::qxmain {
namespace {

// Not owned here, and null until install_dos_services has run; the calls below use it without a
// test, so installing has to come first.
DosServices* g_services = nullptr;

DosServices& services() {
    return *g_services;
}

}  // namespace

// A second call replaces the services for all later calls and does not delete the earlier ones.
void install_dos_services(DosServices* services) {
    g_services = services;
}

int change_directory(std::string_view drive, std::string_view path) {
    return services().change_directory(drive, path);
}

int current_directory_of(char drive_letter, std::string* directory) {
    return services().current_directory_of(drive_letter, directory);
}

int probe_file(std::string_view dos_path) {
    return services().probe_file(dos_path);
}

int create_and_delete(std::string_view dos_path) {
    return services().create_and_delete(dos_path);
}

// The caller owns the folder returned, which is released with its unique_ptr.
std::unique_ptr<DataFolder> open_data_folder(std::string_view drive, std::string_view directory) {
    return services().open_data_folder(drive, directory);
}

}  // namespace qb::qxmain
