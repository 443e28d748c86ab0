// The keyboard of a key script.  The position lives in the machine block, so the next program
// of the session continues where this one stopped.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/console_backends.h"
#include "platform/console/key_script.h"

namespace qb::console {

class ScriptKeys final : public KeySource {
  public:
    using Snapshot = std::function<void(const std::string& path)>;
    using EndSession = std::function<void()>;  // must not return

    // `position` must outlive this object (it is the machine block's copy).
    ScriptKeys(std::vector<ScriptStep> steps, std::uint32_t& position, Snapshot snapshot,
               EndSession end_session)
        : steps_(std::move(steps)),
          position_(position),
          snapshot_(std::move(snapshot)),
          end_session_(std::move(end_session)) {}

    std::optional<std::string> next_key() override;
    bool key_waiting() override;
    void discard_pending() override;
    [[noreturn]] void out_of_keys() override;

  private:
    const ScriptStep* at(std::uint32_t index) const {
        return index < steps_.size() ? &steps_[index] : nullptr;
    }

    std::vector<ScriptStep> steps_;
    std::uint32_t& position_;
    Snapshot snapshot_;
    EndSession end_session_;
};

}  // namespace qb::console
