/*
 * Starts the console platform first, then installs the main-menu return and the file manager's
 * commit step for later callbacks.
 */
#include "framework/program_start.h"

#include "framework/main_menu_return.h"
#include "platform/console/program_start.h"
#include "ui/main_menu_key.h"

namespace qb::framework {

void no_file_manager() {}

void start_program(const char* program_name, HandoverStep file_manager) {
    console::start_program(program_name);
    ui::set_main_menu_return(&restart_main_menu);
    set_file_manager_step(file_manager);
}

}  // namespace qb::framework
