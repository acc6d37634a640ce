#pragma once
// The names the programs give the replays they keep: "YYYY-MM-DD_HH-MM-SS_<battlefield>.vmr",
// made from the battle's start and its battlefield's name, never from anything a file or a
// message says beyond plain characters.
#include <cstdint>
#include <string>

namespace replay {

inline constexpr const char* kReplayExtension = ".vmr";

std::string automaticReplayName(std::int64_t when, const std::string& battlefieldName);

}  // namespace replay
