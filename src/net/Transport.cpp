#include "net/Transport.h"

#include <enet/enet.h>

#include <cstdint>
#include <mutex>

namespace net {

namespace {

bool startEnet() {
    // ENet's start-up only sets the clock on POSIX systems; once per process is enough.
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = enet_initialize() == 0; });
    return ok;
}

// A peer that stops answering is given up after 10 s at most (ENet's own limit is 30 s): a
// player whose host is gone learns it while he still waits for the next step.
void limitSilence(ENetPeer* peer) {
    enet_peer_timeout(peer, 0, 5000, 10000);
}

PeerId idOf(const ENetPeer* peer) {
    return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
}

void bound(ENetHost* host) {
    host->maximumPacketSize = kMaxPacketBytes;
    // What a peer may keep waiting in our buffers (out-of-order or unacknowledged fragments).
    host->maximumWaitingData = 4 * kMaxPacketBytes;
    // One connection per player from each address is plenty, and keeps one machine from filling
    // every slot in the lobby.
    host->duplicatePeers = kMaxPeersPerAddress;
}

}  // namespace

Transport::Transport(ENetHost* host) : host_(host) {
    bound(host_);
}

Transport::~Transport() {
    if (!host_)
        return;
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* p = &host_->peers[i];
        if (p->state == ENET_PEER_STATE_CONNECTED)
            enet_peer_disconnect_now(p, 0);
    }
    enet_host_destroy(host_);
}

std::unique_ptr<Transport> Transport::listen(std::uint16_t port, int maxPeers, const std::string& bindAddress,
                                             std::string& error) {
    if (!startEnet()) {
        error = "The network could not be started.";
        return nullptr;
    }
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    if (!bindAddress.empty() && enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
        error = "Not an address: " + bindAddress;
        return nullptr;
    }
    ENetHost* host =
        enet_host_create(&address, static_cast<std::size_t>(maxPeers + kGreetingSlots), kChannelCount, 0, 0);
    if (!host) {
        error = "Cannot listen on UDP port " + std::to_string(port) + " (is it in use?)";
        return nullptr;
    }
    return std::unique_ptr<Transport>(new Transport(host));
}

std::unique_ptr<Transport> Transport::connect(const std::string& addressText, std::uint16_t port,
                                              std::string& error, const std::string& fromAddress) {
    if (!startEnet()) {
        error = "The network could not be started.";
        return nullptr;
    }
    ENetAddress address{};
    // A numeric address or a host name (resolved once, here).
    if (enet_address_set_host(&address, addressText.c_str()) != 0) {
        error = "Unknown address: " + addressText;
        return nullptr;
    }
    address.port = port;
    ENetAddress local{};
    local.host = ENET_HOST_ANY;
    if (!fromAddress.empty() && enet_address_set_host_ip(&local, fromAddress.c_str()) != 0) {
        error = "Not an address: " + fromAddress;
        return nullptr;
    }
    ENetHost* host = enet_host_create(fromAddress.empty() ? nullptr : &local, 1, kChannelCount, 0, 0);
    if (!host) {
        error = "The network could not be started.";
        return nullptr;
    }
    std::unique_ptr<Transport> t(new Transport(host));
    ENetPeer* peer = enet_host_connect(host, &address, kChannelCount, kProtocolVersion);
    if (!peer) {
        error = "Cannot connect to " + addressText;
        return nullptr;
    }
    peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(t->nextId_++));
    limitSilence(peer);
    return t;
}

NetEvent Transport::poll(std::uint32_t timeoutMs) {
    NetEvent out;
    ENetEvent e;
    const int got = enet_host_service(host_, &e, timeoutMs);
    if (got <= 0)
        return out;
    switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT:
            // A peer that connected to us gets its number now; one we connected to has it already.
            if (e.peer->data == nullptr)
                e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(nextId_++));
            limitSilence(e.peer);
            out.type = NetEvent::Type::Connected;
            out.peer = idOf(e.peer);
            break;
        case ENET_EVENT_TYPE_DISCONNECT:
            out.type = NetEvent::Type::Disconnected;
            out.peer = idOf(e.peer);
            e.peer->data = nullptr;
            break;
        case ENET_EVENT_TYPE_RECEIVE:
            out.type = NetEvent::Type::Received;
            out.peer = idOf(e.peer);
            out.channel = e.channelID < kChannelCount ? static_cast<Channel>(e.channelID) : kLobbyChannel;
            if (e.channelID < kChannelCount && e.packet->dataLength <= kMaxPacketBytes)
                out.bytes.assign(reinterpret_cast<const char*>(e.packet->data), e.packet->dataLength);
            else
                out.type = NetEvent::Type::None;  // not ours to read
            enet_packet_destroy(e.packet);
            break;
        default:
            break;
    }
    return out;
}

ENetPeer* Transport::find(PeerId peer) const {
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
        ENetPeer* p = &host_->peers[i];
        if (p->data != nullptr && idOf(p) == peer && p->state != ENET_PEER_STATE_DISCONNECTED)
            return p;
    }
    return nullptr;
}

bool Transport::send(PeerId peer, Channel channel, std::string_view bytes) {
    ENetPeer* p = find(peer);
    if (!p || p->state != ENET_PEER_STATE_CONNECTED || bytes.size() > kMaxPacketBytes ||
        channel >= kChannelCount)
        return false;
    const enet_uint32 flags =
        channel == kPingChannel ? ENET_PACKET_FLAG_UNSEQUENCED : ENET_PACKET_FLAG_RELIABLE;
    ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), flags);
    if (!packet)
        return false;
    if (enet_peer_send(p, channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void Transport::flush() {
    enet_host_flush(host_);
}

void Transport::disconnect(PeerId peer) {
    if (ENetPeer* p = find(peer))
        enet_peer_disconnect_later(p, 0);
}

void Transport::drop(PeerId peer) {
    if (ENetPeer* p = find(peer)) {
        // Its slot is free at once; the one disconnect command spares it waiting for a timeout.
        enet_peer_disconnect_now(p, 0);
        p->data = nullptr;
    }
}

std::uint32_t Transport::roundTrip(PeerId peer) const {
    const ENetPeer* p = find(peer);
    return p ? p->roundTripTime : 0;
}

std::string Transport::address(PeerId peer) const {
    const ENetPeer* p = find(peer);
    char text[64] = {};
    if (!p || enet_address_get_host_ip(&p->address, text, sizeof text) != 0)
        return {};
    return text;
}

std::uint16_t Transport::port() const {
    return host_->address.port;
}

std::uint64_t Transport::bytesSent() const {
    return host_->totalSentData;
}
std::uint64_t Transport::bytesReceived() const {
    return host_->totalReceivedData;
}

}  // namespace net
