// Coverage feedback for libFuzzer when the code under test is compiled by g++.
//
// libFuzzer wants clang's inline 8-bit counters; g++ offers only -fsanitize-coverage=trace-pc,
// which calls __sanitizer_cov_trace_pc() at every edge. This hook hashes the calling address
// into libFuzzer's "extra counters" section, which libFuzzer reads as coverage. The archive's
// own definition of the hook (a stub that only refuses trace-pc) is overridden at link time.

#include <cstddef>
#include <cstdint>

namespace {
constexpr std::size_t kCounters = std::size_t{1} << 16;
}

extern "C" {

__attribute__((section("__libfuzzer_extra_counters"), used)) std::uint8_t velmora_fuzz_counters[kCounters];

__attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
    auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    pc ^= pc >> 17;
    pc *= 0x9E3779B97F4A7C15ull;
    ++velmora_fuzz_counters[(pc >> 40) & (kCounters - 1)];
}

// g++'s trace-cmp also reports floating-point comparisons, which libFuzzer does not take.
void __sanitizer_cov_trace_cmpf(float, float) {}
void __sanitizer_cov_trace_cmpd(double, double) {}
}
