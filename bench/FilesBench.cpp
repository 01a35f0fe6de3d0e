// Reading big files: a component's fields object with many keys (each key checked against
// the others for repeats) and an input script with many events. Both grew quadratically once
// (200,000 keys took minutes); the figures per item should stay flat as the size grows.
#include "app/InputScript.h"
#include "platform/core/Json.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_ReadObjectWithManyKeys(benchmark::State& state) {
    const int keys = static_cast<int>(state.range(0));
    std::string text = "{";
    for (int i = 0; i < keys; ++i)
        text += (i ? ", \"k" : "\"k") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}";
    for (auto _ : state) {
        std::vector<std::string> errors;
        benchmark::DoNotOptimize(sf::parseJson(text, "keys.json", errors));
    }
    state.SetItemsProcessed(state.iterations() * keys);
}
BENCHMARK(BM_ReadObjectWithManyKeys)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_ReadInputScriptEvents(benchmark::State& state) {
    const int events = static_cast<int>(state.range(0));
    std::string text = R"({"events": [)";
    for (int i = 0; i < events; ++i)
        text +=
            (i ? "," : "") + std::string(R"({"at": )") + std::to_string(i * 0.01) + R"(, "tap": [540, 900]})";
    text += "]}";
    for (auto _ : state) {
        std::string error;
        benchmark::DoNotOptimize(sf::InputScript::parse(text, "input.json", error));
    }
    state.SetItemsProcessed(state.iterations() * events);
}
BENCHMARK(BM_ReadInputScriptEvents)->Arg(40000)->Arg(400000)->Unit(benchmark::kMillisecond);

} // namespace
