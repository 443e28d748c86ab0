// QXSEARCH: searches the records of the open database.
#include "framework/main_menu_return.h"
#include "platform/program_start.h"

int main() {
    qb::platform::start_program("QXSEARCH");
    qb::return_to_main_menu();
}
