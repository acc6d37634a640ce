/*
 * Runs the battle runner's command line on the standard streams and returns its exit status.
 */
#include <iostream>

#include "BattleSim.h"

int main(int argc, char** argv) {
    return battlesim::runFromCommandLine(argc, argv, std::cout, std::cerr);
}
