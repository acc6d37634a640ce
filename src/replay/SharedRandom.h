#pragma once
// The C library's rand() generator, whose whole state can be captured and put back: a battle is
// replayed from the generator's state at its start. rand() itself is unchanged: every caller
// keeps drawing from it in its own order.
#include "replay/Stream.h"

namespace replay {

// A handle on the process's one generator. The generator is process-wide by nature; at the first
// handle it moves, with its state as it stands, into a table kept for the process's whole life,
// so handles may come and go in any order and none can leave the library pointing at freed
// memory.
class SharedRandom {
  public:
    SharedRandom();

    // As srand(seed): the same draws follow.
    void seed(unsigned seed);
    // The whole state: the draws that follow a restore() of it are those that followed here.
    GeneratorState capture();
    // False, and the generator left as it was, for a state that is not generatorStateSound().
    bool restore(const GeneratorState& state);
};

}  // namespace replay
