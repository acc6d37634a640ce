#pragma once
// The network under the game's messages: ENet over UDP, with the lobby's and the battle's
// channels reliable and ordered and the pings' channel unreliable. A thin wrapper: it moves
// bytes, bounds them, and names peers by numbers that are never reused.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/Messages.h"

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace net {

using PeerId = std::uint32_t;

// Connections ENet keeps from one address at once (players behind one router included).
inline constexpr int kMaxPeersPerAddress = kMaxPlayers;
// Connections a host keeps waiting for their Hello at once, in all; HostSession holds to it.
inline constexpr int kMaxUngreeted = 4;
// Connections a host takes beyond its players: one address's worth arriving at once and the
// silent ones of the others, so neither a full lobby nor one address can leave a newcomer
// without a slot to be answered in.
inline constexpr int kGreetingSlots = kMaxPeersPerAddress + kMaxUngreeted;

// No packet of ours is larger: a battlefield chunk and its header.
inline constexpr std::size_t kMaxPacketBytes = kChunkBytes + 1024;

struct NetEvent {
    enum class Type { None, Connected, Disconnected, Received } type = Type::None;
    PeerId peer = 0;
    Channel channel = kLobbyChannel;
    std::string bytes;
};

class Transport {
  public:
    ~Transport();
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // A host taking up to `maxPeers` players (and kGreetingSlots connections more) on `port` of
    // `bindAddress` (empty: every address).
    static std::unique_ptr<Transport> listen(std::uint16_t port, int maxPeers, const std::string& bindAddress,
                                             std::string& error);
    // A player connecting to a host; the Connected event follows when the host answers.
    // `fromAddress` (empty: any) is the local address to send from, for tests that play several
    // machines on the loopback range.
    static std::unique_ptr<Transport> connect(const std::string& address, std::uint16_t port,
                                              std::string& error, const std::string& fromAddress = "");

    // The next event, waiting at most `timeoutMs`; Type::None when nothing came.
    NetEvent poll(std::uint32_t timeoutMs);
    // Queues bytes for a peer; false when there is no such peer or the packet is too large.
    bool send(PeerId peer, Channel channel, std::string_view bytes);
    // Sends what was queued now rather than at the next poll.
    void flush();
    // Asks a peer to leave; the Disconnected event follows.
    void disconnect(PeerId peer);
    // Drops a peer at once, telling it nothing more than that.
    void drop(PeerId peer);
    // ENet's smoothed round trip to a peer in milliseconds (0 when unknown).
    std::uint32_t roundTrip(PeerId peer) const;
    // The peer's IP address as text ("127.0.0.1"); empty when there is no such peer.
    std::string address(PeerId peer) const;
    // The UDP port this end is bound to.
    std::uint16_t port() const;
    // Bytes sent and received so far, counted by ENet.
    std::uint64_t bytesSent() const;
    std::uint64_t bytesReceived() const;

  private:
    explicit Transport(ENetHost* host);
    ENetPeer* find(PeerId peer) const;
    ENetHost* host_;
    PeerId nextId_ = 1;
};

}  // namespace net
