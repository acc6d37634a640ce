#include "replay/SharedRandom.h"

#include <cstdlib>
#include <cstring>

namespace replay {

namespace {

// The library keeps the live state's position to itself between calls and writes it into a
// state's first word only when it switches states; both tables have the library's layout.
struct Tables {
    alignas(4) GeneratorState live{};
    alignas(4) GeneratorState spare{};

    Tables() {
        // Switching away writes the position of the state in use into it; the copy then carries
        // the generator on exactly where it stood.
        char* const before = ::initstate(1, bytes(spare), spare.size());
        std::memcpy(live.data(), before, live.size());
        ::setstate(bytes(live));
    }
    static char* bytes(GeneratorState& state) { return reinterpret_cast<char*>(state.data()); }
};

Tables& tables() {
    // The generator itself is one per process; so is the table it runs on.
    static Tables instance;
    return instance;
}

}  // namespace

SharedRandom::SharedRandom() {
    tables();
}

void SharedRandom::seed(unsigned seed) {
    std::srand(seed);
}

GeneratorState SharedRandom::capture() {
    Tables& t = tables();
    // Switching to the live state itself writes its position into it and changes nothing else.
    ::setstate(Tables::bytes(t.live));
    return t.live;
}

bool SharedRandom::restore(const GeneratorState& state) {
    if (!generatorStateSound(state))
        return false;
    Tables& t = tables();
    // Away first: switching writes the old position into the state left, which must not be the
    // one just put in place.
    ::setstate(Tables::bytes(t.spare));
    std::memcpy(t.live.data(), state.data(), t.live.size());
    ::setstate(Tables::bytes(t.live));
    return true;
}

}  // namespace replay
