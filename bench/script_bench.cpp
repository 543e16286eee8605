// The headless machine's scripted input (BRV_SCRIPT): a script of key
// presses and releases read and delivered to the keyboard controller, one
// event every 10 ms of the virtual clock. The time per event stays the same
// from 12,500 to 200,000 lines (the complexity printed is about N).
#include <benchmark/benchmark.h>

#include <string>

#include "platform/machine.h"
#include "platform/script.h"

namespace {

constexpr platform::Nanos kStep = 10'000'000;  // 10 ms between events

std::string KeyScript(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i)
        text += std::to_string(10 * (i + 1)) + (i % 2 == 0 ? " key 1e press\n" : " key 1e release\n");
    return text;
}

void BM_ScriptDelivery(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    const std::string text = KeyScript(lines);
    platform::Machine& machine = platform::TheMachine();
    for (auto _ : state) {
        machine.Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
        std::string error;
        if (!platform::LoadScriptText(text, &error)) {
            state.SkipWithError(error.c_str());
            break;
        }
        machine.Advance((lines + 1) * kStep);
    }
    machine.Reset(platform::MachineSettings{}, platform::ClockKind::Virtual);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetComplexityN(lines);
}
BENCHMARK(BM_ScriptDelivery)->Arg(12'500)->Arg(50'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace
