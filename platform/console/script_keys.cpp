/*
 * Plays a parsed script as the keyboard. Taking or discarding keys advances a position shared with
 * the owner by reference, while asking for a waiting key only looks at it.
 */
#include "platform/console/script_keys.h"

#include <cstdlib>

namespace qb::console {

std::optional<std::string> ScriptKeys::next_key() {
    while (const ScriptStep* step = at(position_)) {
        // Advanced first, so the shared position is already past a snap step when snapshot_ runs.
        ++position_;
        switch (step->kind) {
            case ScriptStep::Kind::key:
                return step->text;
            case ScriptStep::Kind::snap:
                snapshot_(step->text);
                break;
            case ScriptStep::Kind::ahead:
                break;
        }
    }
    return std::nullopt;
}

// Only keys marked <Ahead> are "in the keyboard buffer"; see key_script.h.
bool ScriptKeys::key_waiting() {
    const ScriptStep* step = at(position_);
    return step != nullptr && step->kind == ScriptStep::Kind::ahead;
}

void ScriptKeys::discard_pending() {
    while (key_waiting()) {
        ++position_;
        const ScriptStep* key = at(position_);
        // Only a key goes with its mark; a snap step there stays for next_key.
        if (key != nullptr && key->kind == ScriptStep::Kind::key) ++position_;
    }
}

void ScriptKeys::out_of_keys() {
    end_session_();
    std::abort();  // end_session_ exits; never reached
}

}  // namespace qb::console
