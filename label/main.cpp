// QXLABELP: prints mailing labels from the open database.
#include "framework/main_menu_return.h"
#include "platform/program_start.h"

int main() {
    qb::platform::start_program("QXLABELP");
    qb::return_to_main_menu();
}
