/*
 * Answers colour requests from two sources: one current colour held here for the whole program,
 * and the session's colour table. The table is looked up on each call, so a change to it shows in
 * the next pair asked for. Pairs already handed out or set as current are copies and keep their
 * old values.
 */
#include "ui/colours.h"
#include "platform/session.h"

#include <optional>

namespace qb::ui {
namespace {

std::optional<ColourPair>& current() {
    static std::optional<ColourPair> colour;
    return colour;
}

const ColourTable& table() {
    return platform::session().colours;
}

}  // namespace

void set_colour(ColourPair colour) {
    current() = colour;
}

ColourPair current_colour() {
    // Until the first set_colour the optional is empty and this follows the table; afterwards the
    // stored pair wins, and nothing here empties it again.
    return current().value_or(screen_normal());
}

ColourPair screen_normal() {
    return table().screen.normal;
}
ColourPair screen_highlight() {
    return table().screen.highlight;
}
ColourPair screen_reverse() {
    return table().screen.reverse;
}
ColourPair screen_blink() {
    return table().screen.blink;
}
ColourPair alternate_normal() {
    return table().alternate.normal;
}
ColourPair alternate_highlight() {
    return table().alternate.highlight;
}
ColourPair alternate_reverse() {
    return table().alternate.reverse;
}
ColourPair alternate_blink() {
    return table().alternate.blink;
}
ColourPair message_normal() {
    return table().message.normal;
}
ColourPair message_highlight() {
    return table().message.highlight;
}
ColourPair message_reverse() {
    return table().message.reverse;
}
ColourPair message_blink() {
    return table().message.blink;
}

ColourPair value_colour() {
    return {table().value, table().screen.normal.background};
}
ColourPair key_name_colour() {
    return {0, table().key};
}
ColourPair rule_colour() {
    return {table().key, table().screen.normal.background};
}
ColourPair bar_colour() {
    return {0, table().bar};
}

}  // namespace qb::ui
