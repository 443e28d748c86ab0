// Turns the bytes a terminal sends into PC key strings (platform/key_codes.h).
//
// A pure state machine: feed() takes one byte at a time and appends every key it completes;
// expire() is called when no byte arrived within the Esc delay while pending() is true, and
// finishes what was started (a lone ESC is the Esc key).  It accepts the union of the forms that
// xterm, VTE, tmux, rxvt and the Linux console send, whatever TERM says:
//
//   ground --ESC--> escape --'['--> csi --'['--> linux_fkey
//                          --'O'--> ss3
//                          --ESC--> escape (Alt prefix: ESC + a key sequence = Alt + that key)
//          --0xC2..0xF4--> utf8 (a character becomes its code page 437 byte, or nothing)
//
// A sequence that is not recognised is read to its final byte and dropped, never typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qb::console {

class KeyDecoder {
  public:
    // `erase_byte` is the byte the terminal sends for Backspace (the tty's VERASE, normally 0x7F);
    // the other of 0x08 / 0x7F is Ctrl-Backspace.
    explicit KeyDecoder(std::uint8_t erase_byte = 0x7F) : erase_byte_(erase_byte) {}

    void feed(std::uint8_t byte, std::vector<std::string>& keys);
    void expire(std::vector<std::string>& keys);
    bool pending() const { return state_ != State::ground; }

  private:
    enum class State : std::uint8_t { ground, escape, csi, ss3, linux_fkey, utf8 };
    static constexpr std::size_t kMaxParameterBytes = 16;

    void feed_ground(std::uint8_t byte, std::vector<std::string>& keys);
    void feed_escape(std::uint8_t byte, std::vector<std::string>& keys);
    void feed_sequence(std::uint8_t byte, std::vector<std::string>& keys);
    void feed_utf8(std::uint8_t byte, std::vector<std::string>& keys);
    void start_utf8(std::uint8_t lead);
    void emit_control(std::uint8_t byte, std::vector<std::string>& keys);
    void emit(const std::string& key, std::vector<std::string>& keys);
    void reset();

    std::uint8_t erase_byte_;
    State state_ = State::ground;
    bool alt_ = false;       // an ESC came before this key
    bool overflow_ = false;  // parameters too long: the sequence is dropped
    bool intermediate_ = false;
    std::string parameters_;
    char32_t code_point_ = 0;
    int utf8_missing_ = 0;
};

}  // namespace qb::console
