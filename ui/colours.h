// The current colour of the composite screen elements, and the named colours of the session's
// colour table.  The current colour belongs to this program; it starts as screen normal.
#pragma once

#include "records/session_record.h"

namespace qb::ui {

void set_colour(ColourPair colour);
ColourPair current_colour();

// Pairs straight from the colour table.
ColourPair screen_normal();
ColourPair screen_highlight();
ColourPair screen_reverse();
ColourPair screen_blink();
ColourPair alternate_normal();
ColourPair alternate_highlight();
ColourPair alternate_reverse();
ColourPair alternate_blink();
ColourPair message_normal();
ColourPair message_highlight();
ColourPair message_reverse();
ColourPair message_blink();
// Derived pairs.
ColourPair value_colour();     // the value colour on the screen normal background
ColourPair key_name_colour();  // black on the key colour
ColourPair rule_colour();      // the key colour on the screen normal background
ColourPair bar_colour();       // black on the bar colour

}  // namespace qb::ui
