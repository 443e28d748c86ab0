// The three speaker sounds.  The beep and the low buzz follow the session's beep mode; the field
// editor's click always sounds.  Durations are in the speaker's units (about a millisecond each),
// which keeps click < low buzz < beep.
#pragma once

namespace qb::ui {

inline constexpr int kBeepFrequency = 1000, kBeepUnits = 30;
inline constexpr int kBuzzFrequency = 100, kBuzzUnits = 15;
inline constexpr int kClickFrequency = 4000, kClickUnits = 5;

void beep();      // messages
void low_buzz();  // refused keys
void click();     // typing over the last position of a full field

}  // namespace qb::ui
