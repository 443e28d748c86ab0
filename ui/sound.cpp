#include "ui/sound.h"

#include "framework/session_record.h"
#include "platform/speaker.h"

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
