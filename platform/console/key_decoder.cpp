#include "platform/console/key_decoder.h"

#include "platform/console/cp437.h"
#include "platform/console/key_sequences.h"
#include "platform/key_codes.h"

namespace qb::console {
namespace {

constexpr std::uint8_t kEsc = 0x1B;

bool is_parameter(std::uint8_t byte) {
    return byte >= 0x30 && byte <= 0x3F;
}
bool is_intermediate(std::uint8_t byte) {
    return byte >= 0x20 && byte <= 0x2F;
}
bool is_final(std::uint8_t byte) {
    return byte >= 0x40 && byte <= 0x7E;
}

}  // namespace

void KeyDecoder::reset() {
    state_ = State::ground;
    alt_ = false;
    overflow_ = false;
    intermediate_ = false;
    parameters_.clear();
    code_point_ = 0;
    utf8_missing_ = 0;
}

void KeyDecoder::emit(const std::string& key, std::vector<std::string>& keys) {
    if (!key.empty()) keys.push_back(key);
}

void KeyDecoder::feed(std::uint8_t byte, std::vector<std::string>& keys) {
    switch (state_) {
        case State::ground:
            feed_ground(byte, keys);
            break;
        case State::escape:
            feed_escape(byte, keys);
            break;
        case State::csi:
        case State::ss3:
        case State::linux_fkey:
            feed_sequence(byte, keys);
            break;
        case State::utf8:
            feed_utf8(byte, keys);
            break;
    }
}

void KeyDecoder::feed_ground(std::uint8_t byte, std::vector<std::string>& keys) {
    if (byte == kEsc) {
        state_ = State::escape;
    } else if (byte >= 0xC2 && byte <= 0xF4) {
        start_utf8(byte);
    } else if (byte >= 0x80) {
        // A stray continuation byte or an invalid lead byte: not a character.
    } else if (byte < 0x20 || byte == 0x7F) {
        emit_control(byte, keys);
    } else {
        keys.emplace_back(1, static_cast<char>(byte));
    }
}

// Terminals send Backspace as the tty's erase byte (DEL, or ^H on a few); the other of the two is
// Ctrl-Backspace, the PC's 127.  Ctrl-Space (NUL) is the PC's extended code 3.
void KeyDecoder::emit_control(std::uint8_t byte, std::vector<std::string>& keys) {
    if (byte == erase_byte_) {
        keys.emplace_back(1, platform::keys::kBackspace);
    } else if (byte == 0x08 || byte == 0x7F) {
        keys.emplace_back(1, platform::keys::kClearField);
    } else if (byte == 0x00) {
        keys.push_back(platform::keys::extended(0x03));
    } else {
        keys.emplace_back(1, static_cast<char>(byte));
    }
}

void KeyDecoder::feed_escape(std::uint8_t byte, std::vector<std::string>& keys) {
    if (byte == '[') {
        state_ = State::csi;
    } else if (byte == 'O') {
        state_ = State::ss3;
    } else if (byte == kEsc) {
        // ESC ESC: the first may be an Alt prefix of a sequence (ESC CSI 21~ = Alt-F10); if the
        // second does not start one, both were Esc keys (see expire and the branches below).
        if (alt_) keys.emplace_back(1, platform::keys::kEscape);
        alt_ = true;
    } else {
        if (alt_) keys.emplace_back(1, platform::keys::kEscape);
        reset();
        if (byte >= 0xC2 && byte <= 0xF4) {
            start_utf8(byte);
            alt_ = true;  // Alt plus a non-ASCII character: the PC has no such key
        } else {
            emit(alt_key(byte), keys);
        }
    }
}

void KeyDecoder::feed_sequence(std::uint8_t byte, std::vector<std::string>& keys) {
    if (byte < 0x20 || byte >= 0x80) {
        // A control or non-ASCII byte cannot be part of a key sequence: drop what came so far
        // and take the byte afresh.
        reset();
        feed_ground(byte, keys);
        return;
    }
    if (state_ == State::linux_fkey) {
        const unsigned extra = alt_ ? kAlt : 0;
        reset();
        emit(linux_fkey(static_cast<char>(byte), extra), keys);
        return;
    }
    if (state_ == State::csi && byte == '[' && parameters_.empty() && !intermediate_) {
        state_ = State::linux_fkey;
        return;
    }
    if (is_parameter(byte)) {
        if (parameters_.size() < kMaxParameterBytes) {
            parameters_.push_back(static_cast<char>(byte));
        } else {
            overflow_ = true;
        }
        return;
    }
    if (is_intermediate(byte)) {
        intermediate_ = true;
        return;
    }
    if (!is_final(byte)) {  // only 0x7F remains: not part of a sequence
        reset();
        return;
    }
    const bool known = !overflow_ && !intermediate_;
    const unsigned extra = alt_ ? kAlt : 0;
    const char final = static_cast<char>(byte);
    const std::string key = !known                 ? std::string()
                            : state_ == State::csi ? csi_key(parameters_, final, extra)
                                                   : ss3_key(parameters_, final, extra);
    reset();
    emit(key, keys);
}

void KeyDecoder::start_utf8(std::uint8_t lead) {
    state_ = State::utf8;
    if (lead >= 0xF0) {
        code_point_ = lead & 0x07;
        utf8_missing_ = 3;
    } else if (lead >= 0xE0) {
        code_point_ = lead & 0x0F;
        utf8_missing_ = 2;
    } else {
        code_point_ = lead & 0x1F;
        utf8_missing_ = 1;
    }
}

void KeyDecoder::feed_utf8(std::uint8_t byte, std::vector<std::string>& keys) {
    if ((byte & 0xC0) != 0x80) {
        reset();
        feed_ground(byte, keys);
        return;
    }
    code_point_ = (code_point_ << 6) | (byte & 0x3F);
    if (--utf8_missing_ > 0) return;
    const bool with_alt = alt_;
    const char32_t ch = code_point_;
    reset();
    const int code = cp437_from_unicode(ch);
    if (code >= 0 && !with_alt) keys.emplace_back(1, static_cast<char>(code));
}

void KeyDecoder::expire(std::vector<std::string>& keys) {
    const State state = state_;
    const bool alt = alt_;
    const bool empty = parameters_.empty() && !intermediate_;
    reset();
    switch (state) {
        case State::ground:
            return;
        case State::escape:
            if (alt) keys.emplace_back(1, platform::keys::kEscape);
            keys.emplace_back(1, platform::keys::kEscape);
            return;
        case State::csi:
            if (empty) emit(alt_key('['), keys);  // ESC [ and nothing more: Alt-[
            return;
        case State::ss3:
            if (empty) emit(alt_key('O'), keys);
            return;
        case State::linux_fkey:
        case State::utf8:
            return;  // a cut-off sequence or character is dropped
    }
}

}  // namespace qb::console
