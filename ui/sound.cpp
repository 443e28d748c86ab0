#include "ui/sound.h"

#include "platform/console/speaker.h"
#include "platform/session.h"

namespace qb {

void beep() {
    if (session().beep_mode != 0) platform::tone(kBeepFrequency, kBeepUnits);
}

void low_buzz() {
    if (session().beep_mode != 0) platform::tone(kBuzzFrequency, kBuzzUnits);
}

void click() {
    platform::tone(kClickFrequency, kClickUnits);
}

}  // namespace qb
