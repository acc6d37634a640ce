#pragma once
// What the hostile tests need around the real programs: a program as a child process whose
// resident memory is watched, a raw ENet peer that sends any bytes on any channel from a loopback
// address of its choice (127.0.0.1 or 127.0.0.2), and a legitimate player who fights a battle with
// the game's own battle and whose digests the host compares with its own.
#include <enet/enet.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/Messages.h"
#include "net/Session.h"
#include "replay/SharedRandom.h"
#include "support/SeatMachine.h"

namespace hostile {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

inline std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Resident memory of a process in KiB (VmRSS), 0 once it is gone.
inline long residentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// A program as a child in `workingDir`, its output and errors going to files. Stopped at the end:
// asked with SIGTERM, killed after ten seconds.
class Child {
  public:
    Child(const std::string& program, const std::vector<std::string>& arguments, const fs::path& workingDir,
          const fs::path& logs, const std::string& name)
        : out_(logs / (name + ".out")), err_(logs / (name + ".err")) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ == 0) {
            const int out = ::open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || ::dup2(out, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0 ||
                ::chdir(workingDir.c_str()) != 0)
                ::_exit(127);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
    }
    ~Child() { stop(10s); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    bool running() {
        reap();
        return pid_ > 0 && !code_;
    }
    const std::optional<int>& exitCode() {
        reap();
        return code_;
    }
    std::string out() const { return readAll(out_); }
    std::string err() const { return readAll(err_); }
    long residentKiB() { return running() ? hostile::residentKiB(pid_) : 0; }

    // SIGTERM, then SIGKILL after `grace`: the exit code (128 + signal when killed by one).
    std::optional<int> stop(std::chrono::milliseconds grace) {
        if (!running())
            return code_;
        ::kill(pid_, SIGTERM);
        const auto until = Clock::now() + grace;
        while (running() && Clock::now() < until)
            std::this_thread::sleep_for(20ms);
        if (running()) {
            ::kill(pid_, SIGKILL);
            int status = 0;
            ::waitpid(pid_, &status, 0);
            code_ = 128 + SIGKILL;
        }
        return code_;
    }

    // Waits (at most `limit`) for a line of output that starts with `start` and holds `holds`; the
    // rest of the line after `start`, or nothing.
    std::optional<std::string> waitForLine(const std::string& start, const std::string& holds,
                                           std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        for (bool first = true; first || Clock::now() < until; first = false) {
            std::istringstream lines(out());
            for (std::string line; std::getline(lines, line);)
                if (line.starts_with(start) && line.find(holds) != std::string::npos)
                    return line.substr(start.size());
            if (!running())
                return std::nullopt;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

  private:
    void reap() {
        int status = 0;
        if (pid_ > 0 && !code_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
            code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    fs::path out_, err_;
    pid_t pid_ = -1;
    std::optional<int> code_;
};

// The largest resident size a process reaches while this watches it (sampled every 50 ms).
class MemoryWatch {
  public:
    explicit MemoryWatch(pid_t pid) : start_(residentKiB(pid)), peak_(start_) {
        thread_ = std::thread([this, pid] {
            while (!done_) {
                const long now = residentKiB(pid);
                if (now > peak_)
                    peak_ = now;
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    ~MemoryWatch() {
        done_ = true;
        thread_.join();
    }
    MemoryWatch(const MemoryWatch&) = delete;
    MemoryWatch& operator=(const MemoryWatch&) = delete;
    long startKiB() const { return start_; }
    long peakKiB() const { return peak_; }

  private:
    long start_;
    std::atomic<long> peak_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// A raw ENet end with any number of connections to one host, bound to `bindAddress`: it sends
// whatever bytes it is given, on any of the three channels, reliable or not, and reads what the
// host answers through the one decoder.
class RawClient {
  public:
    struct Connection {
        ENetPeer* peer = nullptr;
        bool connected = false;
        bool gone = false;
        Clock::time_point connectedAt;
        std::vector<net::Message> received;
        std::size_t undecodable = 0;
        std::optional<std::string> farewell;
        std::optional<net::Lobby> lobby;
        bool live() const { return connected && !gone; }
    };

    RawClient(const std::string& bindAddress, std::uint16_t port, std::size_t most = 1) {
        ENetAddress local{};
        enet_address_set_host_ip(&local, bindAddress.c_str());
        local.port = 0;
        host_ = enet_host_create(&local, most, net::kChannelCount, 0, 0);
        enet_address_set_host_ip(&server_, "127.0.0.1");
        server_.port = port;
    }
    ~RawClient() {
        if (!host_)
            return;
        for (auto& c : connections_)
            if (c->peer && !c->gone)
                enet_peer_reset(c->peer);
        enet_host_destroy(host_);
    }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool ok() const { return host_ != nullptr; }

    // A new connection; ENet's connect data carries `protocol` as the game's does.
    Connection* open(std::uint32_t protocol = net::kProtocolVersion) {
        ENetPeer* peer = enet_host_connect(host_, &server_, net::kChannelCount, protocol);
        if (!peer)
            return nullptr;
        connections_.push_back(std::make_unique<Connection>());
        connections_.back()->peer = peer;
        peer->data = connections_.back().get();
        return connections_.back().get();
    }
    const std::vector<std::unique_ptr<Connection>>& connections() const { return connections_; }

    // What arrived, waiting at most `waitMs` for the first event.
    void service(std::uint32_t waitMs = 0) {
        ENetEvent e;
        for (int got = enet_host_service(host_, &e, waitMs); got > 0; got = enet_host_service(host_, &e, 0)) {
            auto* c = static_cast<Connection*>(e.peer->data);
            if (!c) {
                if (e.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(e.packet);
                continue;
            }
            if (e.type == ENET_EVENT_TYPE_CONNECT) {
                c->connected = true;
                c->connectedAt = Clock::now();
            } else if (e.type == ENET_EVENT_TYPE_DISCONNECT) {
                c->gone = true;
                e.peer->data = nullptr;
            } else if (e.type == ENET_EVENT_TYPE_RECEIVE) {
                const std::string_view bytes(reinterpret_cast<const char*>(e.packet->data),
                                             e.packet->dataLength);
                if (std::optional<net::Message> m = net::decode(bytes)) {
                    if (const auto* bye = std::get_if<net::Farewell>(&*m))
                        c->farewell = bye->reason;
                    if (const auto* lobby = std::get_if<net::Lobby>(&*m))
                        c->lobby = *lobby;
                    if (c->received.size() < 10000)
                        c->received.push_back(std::move(*m));
                } else {
                    ++c->undecodable;
                }
                enet_packet_destroy(e.packet);
            }
        }
    }
    // Services until `done` holds or `limit` passes; whether it held.
    template <class Done>
    bool serviceUntil(Done done, std::chrono::milliseconds limit) {
        const auto until = Clock::now() + limit;
        while (!done() && Clock::now() < until)
            service(5);
        return done();
    }

    bool send(Connection* c, std::uint8_t channel, std::string_view bytes, bool reliable = true) {
        if (!c || !c->live())
            return false;
        ENetPacket* packet = enet_packet_create(
            bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
        if (enet_peer_send(c->peer, channel, packet) != 0) {
            enet_packet_destroy(packet);
            return false;
        }
        return true;
    }
    bool send(Connection* c, const net::Message& m) { return send(c, net::channelOf(m), net::encode(m)); }
    void flush() { enet_host_flush(host_); }
    // Gone at once, telling the host.
    void close(Connection* c) {
        if (c && c->peer && !c->gone) {
            enet_peer_disconnect_now(c->peer, 0);
            c->peer->data = nullptr;
            c->gone = true;
        }
    }

  private:
    ENetHost* host_ = nullptr;
    ENetAddress server_{};
    std::vector<std::unique_ptr<Connection>> connections_;
};

// A player who plays by the rules: his own battle from the host's steps, his digests after every
// second, his requests for the steps they are due at. The host compares his digests with its own:
// a battle that parted would end for him with "Out of sync".
struct Fighter {
    std::unique_ptr<net::PeerSession> session;
    std::unique_ptr<testsupport::SeatMachine> machine;
    int seat = -1;
    bool readied = false;
    std::uint32_t steps = 0;  // applied to his battle
    std::vector<std::string> lines;

    bool connected() const { return session && session->connected(); }
    const std::string& ended() const { return session->ended(); }

    void lobbyTurn(std::uint32_t nowMs, bool ready) {
        session->pump(nowMs, 1);
        if (ready && !readied && session->lobby()) {
            session->setReady(true);
            readied = true;
        }
    }
    bool begin(const std::string& field, replay::SharedRandom& random, battle::Difficulty difficulty) {
        if (!session->started() || !session->lobby())
            return false;
        seat = session->lobby()->yourSeat;
        machine = std::make_unique<testsupport::SeatMachine>();
        return machine->begin(field, *session->started(), random, difficulty);
    }
    void fightTurn(std::uint32_t nowMs, replay::SharedRandom& random) {
        session->pump(nowMs, 1);
        for (std::string& line : session->takeLines())
            lines.push_back(std::move(line));
        while (auto step = session->lockstep().next()) {
            if (auto d = machine->advance(*step, random))
                session->sendDigest({step->step, *d});
            ++steps;
        }
        session->sendInput(testsupport::scriptedInput(seat, session->lockstep().inputStep(), *machine));
    }
};

}  // namespace hostile
