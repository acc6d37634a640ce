// libFuzzer target: any bytes as controls.cfg. The reader must cope, give the defaults whenever it
// names a problem, and whatever it read must survive its own write and read unchanged.
#include <cstdint>
#include <cstdlib>

#include "../common/Scratch.h"
#include "input/Bindings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string input = fuzzing::scratch("controls.cfg");
    static const std::string copy = fuzzing::scratch("copy.cfg");
    static const input::Controls defaults = input::defaultControls({'A', 'D', 'S', 'W'});
    fuzzing::writeScratch(input, data, size);
    std::string problem;
    const input::Controls read = input::readControls(input, defaults, problem);
    if (!problem.empty() && !(read == defaults))
        std::abort();
    if (!input::writeControls(copy, read, defaults))
        std::abort();
    std::string again;
    if (!(input::readControls(copy, defaults, again) == read) || !again.empty())
        std::abort();
    return 0;
}
