// The ECoS reader on what a station with 500 locomotives and 1,000 S88 inputs (63 modules of 16
// ports) sends at once: the locomotive list and a state event per module, repeated up to
// 100,000 lines, fed in the driver's 4096-byte receives.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "stations/ecos/ecos_protocol.hpp"

namespace velmora {
namespace {

constexpr std::size_t line_count = 100'000;

std::string station_burst(std::size_t& lines) {
    std::string text;
    lines = 0;
    auto line = [&](const std::string& l) {
        text += l;
        text += "\r\n";
        ++lines;
    };
    while (lines < line_count) {
        line("<REPLY queryObjects(10, addr, protocol)>");
        for (int loco = 0; loco < 500 && lines < line_count - 1; ++loco) {
            line(std::to_string(1000 + loco) + " addr[" + std::to_string(loco + 1) + "] protocol[DCC128]");
        }
        line("<END 0 (OK)>");
        for (int module = 0; module < 63 && lines + 3 <= line_count; ++module) {
            line("<EVENT " + std::to_string(100 + module) + ">");
            line(std::to_string(100 + module) + " state[0x" + std::to_string(1000 + module) + "]");
            line("<END 0 (OK)>");
        }
    }
    return text;
}

void BM_EcosReadLines(benchmark::State& state) {
    std::size_t lines = 0;
    const std::string burst = station_burst(lines);
    std::size_t messages = 0;
    for (auto _ : state) {
        EcosMessageReader reader;
        for (std::size_t at = 0; at < burst.size(); at += 4096) {
            messages += ecos_read_bytes(reader, std::string_view(burst).substr(at, 4096)).size();
        }
        benchmark::DoNotOptimize(messages);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(lines * state.iterations()));
    state.SetBytesProcessed(static_cast<std::int64_t>(burst.size() * state.iterations()));
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_EcosReadLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora
