// Fuzzes the runner's input script reader: every input either reads or gives one error line.
#include "app/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto script =
        sf::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.json", error);
    if (!script && error.empty()) __builtin_trap(); // a refusal always says why
    return 0;
}
