/*
 * Each call plays one tone with the header's pitch and length; a beep mode of zero mutes all but
 * click.
 */
#include "ui/sound.h"

#include "platform/console/speaker.h"
#include "platform/session.h"

namespace qb::ui {

void beep() {
    if (platform::session().beep_mode != 0) console::tone(kBeepFrequency, kBeepUnits);
}

void low_buzz() {
    if (platform::session().beep_mode != 0) console::tone(kBuzzFrequency, kBuzzUnits);
}

void click() {
    console::tone(kClickFrequency, kClickUnits);
}

}  // namespace qb::ui
