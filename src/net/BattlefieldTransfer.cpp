/*
 * Splits a battlefield into chunks for sending, and rebuilds it on the receiving side.
 * BattlefieldReceiver takes chunks only in offset order, checks the hash once the expected size is
 * reached, and keeps the first failure it meets. storeReceivedBattlefield() then writes a complete
 * result under a name made from the hash.
 */
#include "net/BattlefieldTransfer.h"

#include <cstdio>
#include <string>

#include "platform/SafeFile.h"

namespace net {

std::vector<BattlefieldChunk> chunksOf(std::string_view bytes) {
    std::vector<BattlefieldChunk> out;
    // Chunks are kChunkBytes long except possibly the last: a file two and a half chunks long
    // gives three, the last half full, and an empty file gives none.
    for (std::size_t at = 0; at < bytes.size(); at += kChunkBytes)
        out.push_back({static_cast<std::uint32_t>(at), std::string(bytes.substr(at, kChunkBytes))});
    return out;
}

BattlefieldReceiver::BattlefieldReceiver(std::uint32_t size, std::uint64_t hash) : size_(size), hash_(hash) {
    if (size > replay::kMaxBattlefieldBytes)
        failure_ = "The host's battlefield is larger than this game takes (" +
                   std::to_string(replay::kMaxBattlefieldBytes >> 20) + " MiB).";
    else
        check();  // an empty battlefield is whole at once
}

bool BattlefieldReceiver::add(const BattlefieldChunk& chunk) {
    // bytes_ never exceeds size_, so the subtraction cannot wrap. A chunk arriving after
    // completion also fails here.
    if (failed() || complete_ || chunk.offset != bytes_.size() || chunk.bytes.empty() ||
        chunk.bytes.size() > size_ - bytes_.size()) {
        // The first reason met is the one kept.
        if (!failed())
            failure_ = "The host's battlefield did not arrive whole.";
        // A failure after completion withdraws it, so complete() and failed() are never both true.
        complete_ = false;
        return false;
    }
    // The whole file at once: growing by doubling would hold twice its size on the way.
    if (bytes_.empty())
        bytes_.reserve(size_);
    bytes_ += chunk.bytes;
    check();
    return !failed();
}

void BattlefieldReceiver::check() {
    if (bytes_.size() != size_)
        return;
    if (battlefieldHash(bytes_) == hash_) {
        complete_ = true;
    } else {
        // Swapping with an empty string releases the memory, which clear() alone might keep.
        failure_ = "The host's battlefield does not match its check.";
        // Nothing of a file that is not the battlefield is kept.
        std::string().swap(bytes_);
    }
}

std::string receivedBattlefieldName(std::uint64_t hash) {
    char name[32];
    // The hash is printed as 16 zero-padded hex digits, which with the prefix and the extension
    // fits the 32-byte buffer.
    std::snprintf(name, sizeof name, "Net-%016llx.bfd", static_cast<unsigned long long>(hash));
    return name;
}

std::string storeReceivedBattlefield(const std::string& folder, const BattlefieldReceiver& received,
                                     std::string& error) {
    if (!received.complete()) {
        error = "The battlefield did not arrive whole.";
        return {};
    }
    // The name comes from the bytes' own hash; for a complete receiver this equals the expected
    // hash.
    const std::string path = folder + "/" + receivedBattlefieldName(battlefieldHash(received.bytes()));
    if (!platform::replaceFile(path, received.bytes())) {
        error = "Cannot write " + path;
        return {};
    }
    return path;
}

}  // namespace net
