// Where QXMAIN goes when a screen ends.  Starting another module or leaving the system does not
// come back at all; everything else ends in one of these.
#pragma once

namespace qb::qxmain {

enum class Flow {
    main_menu,  // prepare and show the main menu
    restart,    // the start-up sequence from its first step (handover_code already cleared)
};

}  // namespace qb::qxmain
