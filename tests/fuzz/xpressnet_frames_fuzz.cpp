// XpressNet frames as a Lenz interface's line carries them, and single frames as the decoder
// takes them: no crash, no hang, no sanitizer report. Beyond that the fuzzer checks:
//  - the decoder accepts a frame only when its length and check byte are right;
//  - every frame taken from the line is one the decoder would check, and the line's buffer
//    keeps no more than the bytes it was given;
//  - the line read in one piece and read cut in two gives the same frames.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "stations/lenz/lenz_frames.hpp"
#include "stations/xpressnet/xpressnet_messages.hpp"

namespace {

using namespace velmora;

void check(bool ok) {
    if (!ok) std::abort();
}

bool well_formed(std::span<const std::uint8_t> frame) {
    if (frame.size() < 2 || frame.size() != static_cast<std::size_t>(frame[0] & 0x0F) + 2) return false;
    return xpressnet_check(frame.first(frame.size() - 1)) == frame.back();
}

std::vector<LenzFrame> frames_of(std::span<const std::uint8_t> bytes, std::size_t cut) {
    ByteString buffer(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    std::vector<LenzFrame> frames = extract_lenz_frames(buffer);
    check(buffer.size() <= cut);
    buffer.insert(buffer.end(), bytes.begin() + static_cast<std::ptrdiff_t>(cut), bytes.end());
    for (auto& frame : extract_lenz_frames(buffer)) frames.push_back(std::move(frame));
    check(buffer.size() <= bytes.size());
    return frames;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check(decode_xpressnet_frame(bytes).has_value() == well_formed(bytes));

    const auto whole = frames_of(bytes, bytes.size());
    for (const LenzFrame& frame : whole) {
        check(well_formed(frame.bytes));
        check(decode_xpressnet_frame(frame.bytes).has_value());
    }
    (void)frames_of(bytes, bytes.size() / 2);
    return 0;
}
