// QXREPRTP: prints reports from the open database.
#include "framework/main_menu_return.h"
#include "platform/program_start.h"

int main() {
    qb::platform::start_program("QXREPRTP");
    qb::return_to_main_menu();
}
