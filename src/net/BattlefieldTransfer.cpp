#include "net/BattlefieldTransfer.h"

#include <cstdio>

#include "platform/SafeFile.h"

namespace net {

std::vector<BattlefieldChunk> chunksOf(std::string_view bytes) {
    std::vector<BattlefieldChunk> out;
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes)
        out.push_back({static_cast<std::uint32_t>(at), std::string(bytes.substr(at, kChunkBytes))});
    return out;
}

BattlefieldReceiver::BattlefieldReceiver(std::uint32_t size, std::uint64_t hash) : size_(size), hash_(hash) {
    failed_ = size > replay::kMaxBattlefieldBytes;
}

bool BattlefieldReceiver::add(const BattlefieldChunk& chunk) {
    if (failed_ || chunk.offset != bytes_.size() || chunk.bytes.empty() ||
        chunk.bytes.size() > size_ - bytes_.size()) {
        failed_ = true;
        return false;
    }
    bytes_ += chunk.bytes;
    return true;
}

bool BattlefieldReceiver::complete() const {
    return !failed_ && bytes_.size() == size_ && battlefieldHash(bytes_) == hash_;
}

std::string receivedBattlefieldName(std::uint64_t hash) {
    char name[32];
    std::snprintf(name, sizeof name, "Net-%016llx.bfd", static_cast<unsigned long long>(hash));
    return name;
}

std::string storeReceivedBattlefield(const std::string& folder, const BattlefieldReceiver& received,
                                     std::string& error) {
    if (!received.complete()) {
        error = "The battlefield did not arrive whole.";
        return {};
    }
    const std::string path = folder + "/" + receivedBattlefieldName(battlefieldHash(received.bytes()));
    if (!platform::replaceFile(path, received.bytes())) {
        error = "Cannot write " + path;
        return {};
    }
    return path;
}

}  // namespace net
