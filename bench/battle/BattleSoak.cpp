// A long battle for leak and memory checks: runs a battlefield for a given simulated time and
// prints, every simulated minute, the process's peak and current resident memory and what the
// battle holds. With --full both sides are kept at 20 soldiers (waves every 40 time units), so the
// battle never dies down; a side that is beaten anyway is reported and the run goes on.
// Usage: battle_soak MAP.bfd MINUTES [--full]
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Simulation.h"

namespace {

long currentRssKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: battle_soak MAP.bfd MINUTES [--full]\n");
        return 2;
    }
    const int minutes = std::atoi(argv[2]);
    const bool full = argc > 3 && std::string(argv[3]) == "--full";
    if (minutes <= 0) {
        std::fprintf(stderr, "battle_soak: MINUTES must be a positive whole number\n");
        return 2;
    }
    battlesim::Simulation sim;
    if (sim.load(argv[1], battle::Side::Allied, battle::Difficulty::Hard, 1) != world::kLoadOk) {
        std::fprintf(stderr, "battle_soak: cannot load '%s'\n", argv[1]);
        return 1;
    }
    if (full)
        sim.raiseArmies(20, 40.0f);
    constexpr float kFrame = 0.85f;
    const long framesPerMinute = static_cast<long>(60.0 / (kFrame * battlesim::kSecondsPerTimeUnit));
    std::printf("minute peak_rss_kb rss_kb allied axis bullets bombs particles smoke explosions losses\n");
    bool reportedEnd = false;
    for (int minute = 1; minute <= minutes; ++minute) {
        for (long f = 0; f < framesPerMinute; ++f)
            sim.step(kFrame);
        if (!reportedEnd && (sim.alliedBeaten() || sim.axisBeaten())) {
            std::printf("# %s beaten in minute %d; the run goes on\n", sim.alliedBeaten() ? "allied" : "axis",
                        minute);
            reportedEnd = true;
        }
        const battle::BattleEffects& e = sim.effects();
        std::printf("%d %ld %ld %d %d %zu %zu %zu %zu %zu %d\n", minute, peakRssKb(), currentRssKb(),
                    sim.allied().soldierCount(), sim.axis().soldierCount(),
                    sim.allied().bullets.size() + sim.axis().bullets.size(),
                    sim.allied().bombs.size() + sim.axis().bombs.size(), e.particles.size(), e.smoke().size(),
                    e.explosions.size(), sim.allied().losses + sim.axis().losses);
        std::fflush(stdout);
    }
    return 0;
}
