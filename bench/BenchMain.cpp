// The one main of sawfield_bench; every other file in bench/ only registers benchmarks. Run
// with --fresh-load BUILD it is instead the child of a load benchmark (FreshLoad.h).
#include "bench/FreshLoad.h"

#include <benchmark/benchmark.h>

#include <cstring>

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], sf::kFreshLoadFlag) == 0) return sf::runFreshLoad(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
