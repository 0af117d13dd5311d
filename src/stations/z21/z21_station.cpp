#include "stations/z21/z21_station.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "platform/decimal_text.hpp"
#include "platform/thread_name.hpp"
#include "stations/layout_orders.hpp"
#include "stations/z21/udp_transport.hpp"
#include "stations/z21/z21_messages.hpp"

namespace velmora {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// Orders to one locomotive, or of the track power, that the station has not shown done yet.
// The station answers a locomotive's info request with what it drives for it, and announces a
// power change to every client that listens.
struct AwaitedOrders {
    std::map<int, ByteString> orders;  // the latest of each kind: drive, function n, power
    Clock::time_point last_sent;
    Clock::time_point due;
    std::uint8_t attempt = 1;
    std::optional<Z21LocoInfo> info;  // the station's latest word since
};

constexpr std::uint32_t power_key = 0x10000;  // beside the locomotive addresses
constexpr int drive_slot = -1;
constexpr std::uint8_t max_order_attempts = 3;

}  // namespace

// What the station object and its thread share. Each mutex guards one member and is held only
// to read or replace it.
struct Z21Shared {
    std::optional<HardwareEventSender> events;
    std::string id;
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds interval{1000};
    std::chrono::milliseconds offline_after{3000};
    Clock::time_point started;
    DatagramConnector connect;
    StationLogSink log;

    std::mutex socket_mutex;
    std::shared_ptr<DatagramSocket> socket;
    mutable std::mutex last_mutex;
    std::optional<Clock::time_point> last_datagram;
    mutable std::mutex power_mutex;
    std::optional<TrackPower> power;
    std::mutex rbus_mutex;
    std::array<std::optional<std::array<std::uint8_t, 10>>, 2> rbus;
    std::atomic<bool> stop{false};
    LayoutOrders orders;
    std::function<Clock::time_point()> now;
    std::mutex awaited_mutex;
    std::map<std::uint32_t, AwaitedOrders> awaited;

    // An order not shown done within this is sent again.
    std::chrono::milliseconds confirm_time() const { return interval / 2; }

    std::chrono::milliseconds pause() const { return std::min(interval, std::chrono::milliseconds(100)); }

    // The shared socket, opened on first use; a failed attempt leaves the slot empty for the next.
    std::expected<std::shared_ptr<DatagramSocket>, std::string> open_socket() {
        std::lock_guard lock(socket_mutex);
        if (socket) return socket;
        auto opened = connect(host, port, pause());
        if (opened) socket = *opened;
        return opened;
    }
    std::shared_ptr<DatagramSocket> existing_socket() {
        std::lock_guard lock(socket_mutex);
        return socket;
    }

    ConnectionState connection_state() const {
        std::optional<Clock::time_point> last;
        {
            std::lock_guard lock(last_mutex);
            last = last_datagram;
        }
        return station_connection_state(now(), started, last, offline_after);
    }

    LogParams host_and_port() const { return log_params_2("host", host, "port", decimal_text(port)); }
};

namespace {

void send_quietly(const std::shared_ptr<DatagramSocket>& socket, const ByteString& datagram) {
    (void)socket->send(datagram);
}

// An order from the caller's thread: logged when it cannot go out.
void send_packet(Z21Shared& shared, const ByteString& datagram) {
    auto socket = shared.open_socket();
    if (!socket) {
        shared.log(Severity::Error, "log.z21.bind_failed", log_params_1("error", socket.error()));
        return;
    }
    if (auto sent = (*socket)->send(datagram); !sent) {
        shared.log(Severity::Error, "log.z21.packet_failed", log_params_1("error", sent.error()));
        return;
    }
    shared.log(Severity::Debug, "log.z21.packet_sent", {});
}

// Nothing carries an order while the station is away; the resend on its return brings the
// layout up to date, so an order is not kept for later.
bool dropped_while_offline(Z21Shared& shared) {
    if (shared.connection_state() != ConnectionState::Offline) return false;
    LogParams params = shared.host_and_port();
    log_params_insert(params, "count", "1");
    shared.log(Severity::Warning, "log.z21.orders_discarded", std::move(params));
    return true;
}

// The order waits for the station to show it done; a locomotive's order is followed by the
// question that makes the station tell.
void await_order(Z21Shared& shared, std::uint32_t key, int slot, const ByteString& datagram) {
    const Clock::time_point now = shared.now();
    {
        std::lock_guard lock(shared.awaited_mutex);
        AwaitedOrders& awaited = shared.awaited[key];
        awaited.orders[slot] = datagram;
        awaited.last_sent = now;
        awaited.due = now + shared.confirm_time();
        awaited.attempt = 1;
        awaited.info.reset();
    }
    if (key == power_key) return;
    if (auto socket = shared.existing_socket()) send_quietly(socket, z21_get_loco_info(static_cast<std::uint16_t>(key)));
}

void send_drive(Z21Shared& shared, std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) {
    const ByteString datagram = z21_set_loco_drive(address, speed, forward, speed_steps);
    shared.log(Severity::Info, "log.z21.loco_drive",
               log_params_4("address", decimal_text(address), "speed", decimal_text(speed), "direction",
                            forward ? "FWD" : "REV", "packet", packet_text(datagram)));
    send_packet(shared, datagram);
    await_order(shared, address, drive_slot, datagram);
}

void send_power(Z21Shared& shared, bool on) {
    const ByteString datagram = z21_set_track_power(on);
    shared.log(Severity::Info, "log.z21.track_power",
               log_params_2("state", on ? "ON" : "OFF", "packet", packet_text(datagram)));
    send_packet(shared, datagram);
    await_order(shared, power_key, on ? 1 : 0, datagram);
}

void send_function(Z21Shared& shared, std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    const ByteString datagram = z21_set_loco_function(address, index, action);
    shared.log(Severity::Info, "log.z21.loco_function",
               log_params_4("address", decimal_text(address), "index", decimal_text(index), "value",
                            std::string(loco_function_action_text(action)), "packet", packet_text(datagram)));
    send_packet(shared, datagram);
    await_order(shared, address, index, datagram);
}

void send_turnout(Z21Shared& shared, std::uint16_t address, std::uint8_t output, bool activate) {
    const ByteString datagram = z21_set_turnout(address, output, activate);
    shared.log(Severity::Info, "log.z21.set_turnout",
               log_params_4("address", decimal_text(address), "output", decimal_text(output + 1), "activate",
                            activate ? "ACTIVATE" : "DEACTIVATE", "packet", packet_text(datagram)));
    send_packet(shared, datagram);
}

// Turnouts thrown again on the station's return are released on a later pass, as a pulse.
struct DeferredRelease {
    Clock::time_point due;
    RememberedTurnout turnout;
};

// A layout the program stopped (power off or an emergency stop) is stopped again first.
void resend_layout(Z21Shared& shared, std::vector<DeferredRelease>& releases) {
    const auto drives = shared.orders.drives();
    const auto functions = shared.orders.functions();
    const auto turnouts = shared.orders.turnouts();
    const bool power_off = shared.orders.power() == false;
    if (power_off) send_power(shared, false);
    for (const RememberedDrive& d : drives) send_drive(shared, d.address, d.speed, d.forward, d.speed_steps);
    for (const RememberedFunction& f : functions) {
        send_function(shared, f.address, f.index, f.on ? LocoFunctionAction::On : LocoFunctionAction::Off);
    }
    for (const RememberedTurnout& t : turnouts) {
        send_turnout(shared, t.address, t.output, true);
        releases.push_back({shared.now() + shared.pause(), t});
    }
    const std::size_t count = drives.size() + functions.size() + turnouts.size() + (power_off ? 1 : 0);
    if (count > 0) {
        LogParams params = shared.host_and_port();
        log_params_insert(params, "count", decimal_text(count));
        shared.log(Severity::Info, "log.z21.state_resent", std::move(params));
    }
}

void release_due(Z21Shared& shared, std::vector<DeferredRelease>& releases) {
    const Clock::time_point now = shared.now();
    std::erase_if(releases, [&](const DeferredRelease& r) {
        if (r.due > now) return false;
        send_turnout(shared, r.turnout.address, r.turnout.output, false);
        return true;
    });
}

std::uint32_t subscription(const Z21Shared& shared) { return shared.events ? z21_flags_with_rbus : z21_flags_basic; }

void keep_alive(Z21Shared& shared) {
    auto socket = shared.open_socket();
    if (!socket) return;
    send_quietly(*socket, z21_get_serial_number());
    send_quietly(*socket, z21_get_status());
    // Asked before they are set again: a station that restarted has forgotten them.
    send_quietly(*socket, z21_get_broadcast_flags());
    send_quietly(*socket, z21_set_broadcast_flags(subscription(shared)));
}

void report_rbus(Z21Shared& shared, const RbusGroup& data) {
    if (!shared.events || data.group >= shared.rbus.size()) return;
    std::optional<std::array<std::uint8_t, 10>> previous;
    {
        std::lock_guard lock(shared.rbus_mutex);
        previous = std::exchange(shared.rbus[data.group], data.modules);
    }
    for (std::size_t i = 0; i < data.modules.size(); ++i) {
        const auto module = static_cast<std::uint8_t>(data.group * 10 + i + 1);
        for (std::uint8_t bit = 0; bit < 8; ++bit) {
            const bool active = (data.modules[i] >> bit) & 1;
            if (previous && (((*previous)[i] >> bit) & 1) == active) continue;
            const auto input = static_cast<std::uint8_t>(bit + 1);
            shared.log(Severity::Debug, "log.z21.rbus_sensor",
                       log_params_3("module", decimal_text(module), "input", decimal_text(input), "state",
                                    active ? "true" : "false"));
            (void)shared.events->send(HardwareEvent{SensorAddress::rbus(module, input), active, EventOrigin::Hardware});
        }
    }
}

void confirm_power(Z21Shared& shared, TrackPower power) {
    if (power != TrackPower::On && power != TrackPower::Off) return;
    std::lock_guard lock(shared.awaited_mutex);
    auto awaited = shared.awaited.find(power_key);
    if (awaited != shared.awaited.end() && awaited->second.orders.contains(power == TrackPower::On ? 1 : 0)) {
        shared.awaited.erase(awaited);
    }
}

void follow_power(Z21Shared& shared, std::span<const std::uint8_t> payload) {
    const auto power = z21_power_from_lan_x(payload);
    if (!power) return;
    confirm_power(shared, *power);
    {
        std::lock_guard lock(shared.power_mutex);
        if (shared.power == power) return;
        shared.power = power;
    }
    switch (*power) {
        case TrackPower::On: shared.log(Severity::Info, "log.z21.power_on", shared.host_and_port()); break;
        case TrackPower::Off: shared.log(Severity::Info, "log.z21.power_off", shared.host_and_port()); break;
        case TrackPower::ShortCircuit:
            shared.log(Severity::Error, "log.z21.short_circuit", shared.host_and_port());
            break;
        case TrackPower::EmergencyStop:
            shared.log(Severity::Warning, "log.z21.emergency_stop", shared.host_and_port());
            break;
    }
}

// What the thread watches for signs that the station lost what it was sent.
struct LostStateWatch {
    std::optional<std::uint32_t> serial;
    bool flags_held = false;  // the station showed our broadcast flags once
    bool lost = false;        // a sign came; the layout goes out again
    std::optional<Clock::time_point> last_resend;
};

// The station's word on a locomotive shows an awaited order done; it is compared with the whole
// remembered state once the orders have settled.
void note_loco_info(Z21Shared& shared, const Z21LocoInfo& info) {
    std::lock_guard lock(shared.awaited_mutex);
    if (auto awaited = shared.awaited.find(info.address); awaited != shared.awaited.end()) awaited->second.info = info;
}

void handle_packet(Z21Shared& shared, std::span<const std::uint8_t> packet, LostStateWatch& watch) {
    for (auto datagram : split_z21_datagrams(packet)) {
        if (auto rbus = parse_rbus_datachanged(datagram)) {
            report_rbus(shared, *rbus);
        } else if (auto payload = z21_lan_x_payload(datagram)) {
            follow_power(shared, *payload);
            if (auto info = z21_loco_info(*payload)) note_loco_info(shared, *info);
        } else if (auto serial = z21_serial_number(datagram)) {
            // Another station answers at that address now.
            if (watch.serial && *watch.serial != *serial) watch.lost = true;
            watch.serial = serial;
        } else if (auto flags = z21_broadcast_flags(datagram)) {
            const bool held = *flags == subscription(shared);
            if (watch.flags_held && !held) watch.lost = true;  // restarted: it forgot its clients
            watch.flags_held = held;
        }
    }
}

bool stops(std::uint8_t speed, std::uint16_t speed_steps) { return is_stopping_speed(speed, speed_steps); }

// Whether the station drives a locomotive as it was last ordered: direction, speed (compared
// only in the same speed steps) and every function whose state is known and reported.
bool agrees_with_orders(const Z21Shared& shared, const Z21LocoInfo& info) {
    for (const RememberedDrive& d : shared.orders.drives()) {
        if (d.address != info.address) continue;
        if (d.forward != info.forward) return false;
        const std::uint16_t steps = d.speed_steps == 14 || d.speed_steps == 28 ? d.speed_steps : 128;
        if (steps == info.speed_steps) {
            const bool stopped = stops(d.speed, steps);
            if (stopped != stops(info.speed, steps)) return false;
            if (!stopped && (d.speed & 0x7F) != info.speed) return false;
        }
    }
    for (const RememberedFunction& f : shared.orders.functions()) {
        if (f.address != info.address || f.index >= info.known_functions) continue;
        if ((((info.functions >> f.index) & 1u) != 0) != f.on) return false;
    }
    return true;
}

// Orders not shown done are sent again, at most three times in all, then reported; the
// station's word on a locomotive whose orders have settled is compared with what was ordered.
// True when the station does not drive the layout as ordered.
bool review_awaited(Z21Shared& shared) {
    const Clock::time_point now = shared.now();
    std::vector<ByteString> again;
    std::vector<ByteString> unconfirmed;
    std::vector<Z21LocoInfo> settled;
    {
        std::lock_guard lock(shared.awaited_mutex);
        for (auto it = shared.awaited.begin(); it != shared.awaited.end();) {
            AwaitedOrders& awaited = it->second;
            if (awaited.info) {
                if (now - awaited.last_sent < shared.pause()) {
                    ++it;
                    continue;
                }
                settled.push_back(*awaited.info);
            } else if (now < awaited.due) {
                ++it;
                continue;
            } else if (awaited.attempt < max_order_attempts) {
                ++awaited.attempt;
                awaited.due = now + shared.confirm_time();
                for (const auto& entry : awaited.orders) again.push_back(entry.second);
                if (it->first != power_key) again.push_back(z21_get_loco_info(static_cast<std::uint16_t>(it->first)));
                ++it;
                continue;
            } else {
                for (const auto& entry : awaited.orders) unconfirmed.push_back(entry.second);
            }
            it = shared.awaited.erase(it);
        }
    }
    if (auto socket = shared.existing_socket()) {
        for (const ByteString& datagram : again) send_quietly(socket, datagram);
    }
    for (const ByteString& datagram : unconfirmed) {
        LogParams params = shared.host_and_port();
        log_params_insert(params, "packet", packet_text(datagram));
        log_params_insert(params, "attempts", decimal_text(max_order_attempts));
        shared.log(Severity::Warning, "log.z21.order_unconfirmed", std::move(params));
    }
    return std::any_of(settled.begin(), settled.end(),
                       [&](const Z21LocoInfo& info) { return !agrees_with_orders(shared, info); });
}

// After a sign of lost state the layout goes out again, at most once per silence limit so that
// a station that keeps disagreeing is not flooded.
void resend_if_lost(Z21Shared& shared, LostStateWatch& watch, ConnectionState state,
                    std::vector<DeferredRelease>& releases) {
    if (!watch.lost || state != ConnectionState::Online) return;
    const Clock::time_point now = shared.now();
    if (watch.last_resend && now - *watch.last_resend < shared.offline_after) return;
    watch.lost = false;
    watch.last_resend = now;
    resend_layout(shared, releases);
}

void enter_state(Z21Shared& shared, ConnectionState from, ConnectionState state,
                 std::vector<DeferredRelease>& releases) {
    if (state == ConnectionState::Offline) {
        shared.log(Severity::Warning, "log.z21.offline", shared.host_and_port());
        {
            std::lock_guard lock(shared.rbus_mutex);
            shared.rbus = {};
        }
        std::lock_guard lock(shared.power_mutex);
        shared.power.reset();
    } else if (state == ConnectionState::Online) {
        shared.log(Severity::Info, "log.z21.online", shared.host_and_port());
        if (shared.events) {
            if (auto socket = shared.open_socket()) {
                send_quietly(*socket, z21_rmbus_getdata(0));
                send_quietly(*socket, z21_rmbus_getdata(1));
            }
        }
        // Back after an outage: what was ordered while it was away was dropped.
        if (from == ConnectionState::Offline) resend_layout(shared, releases);
    }
}

// Nothing heard for longer than a keep-alive round takes: what was sent meanwhile may be lost,
// though the station was not away long enough to count as offline.
bool heard_after_silence(const Z21Shared& shared, std::optional<Clock::time_point> previous, Clock::time_point now) {
    return previous && now - *previous > shared.interval + shared.interval / 2;
}

void z21_thread_main(const std::shared_ptr<Z21Shared>& shared) {
    std::vector<std::uint8_t> buffer(1500, 0);
    Clock::time_point deadline = shared->started;
    ConnectionState remembered = ConnectionState::Connecting;
    std::vector<DeferredRelease> releases;
    LostStateWatch watch;
    while (!shared->stop.load(std::memory_order_acquire)) {
        if (shared->now() >= deadline) {
            deadline = shared->now() + shared->interval;
            keep_alive(*shared);
        }
        if (auto socket = shared->existing_socket(); !socket) {
            std::this_thread::sleep_for(shared->pause());
        } else if (auto received = socket->receive(buffer)) {
            const Clock::time_point now = shared->now();
            std::optional<Clock::time_point> previous;
            {
                std::lock_guard lock(shared->last_mutex);
                previous = std::exchange(shared->last_datagram, now);
            }
            if (remembered == ConnectionState::Online && heard_after_silence(*shared, previous, now)) watch.lost = true;
            handle_packet(*shared, std::span<const std::uint8_t>(buffer.data(), *received), watch);
        } else if (received.error().kind != ReceiveFailure::TimedOut) {
            std::this_thread::sleep_for(shared->pause());
        }
        release_due(*shared, releases);
        if (review_awaited(*shared)) watch.lost = true;
        const ConnectionState state = shared->connection_state();
        if (state != remembered) {
            enter_state(*shared, remembered, state, releases);
            if (state == ConnectionState::Online) watch.last_resend = shared->now();
            if (state == ConnectionState::Offline) watch = LostStateWatch{watch.serial, false, false, std::nullopt};
            remembered = state;
        }
        resend_if_lost(*shared, watch, state, releases);
    }
}

}  // namespace

Z21Station::Z21Station(const StationSetup& setup, Z21Options options) : shared_(std::make_shared<Z21Shared>()) {
    const auto& endpoint = std::get<Z21Endpoint>(setup.kind);
    shared_->events = setup.events;
    shared_->id = setup.id;
    shared_->host = endpoint.host;
    shared_->port = endpoint.port;
    shared_->interval = setup.status_period;
    shared_->offline_after = setup.offline_after;
    shared_->started = setup.created;
    shared_->connect = options.connect ? std::move(options.connect) : udp_connector();
    shared_->log = options.log ? std::move(options.log) : application_log_sink("Z21");
    shared_->now = options.now ? std::move(options.now) : [] { return Clock::now(); };
    try {
        std::thread thread([shared = shared_] {
            name_current_thread("z21-" + shared->id);
            z21_thread_main(shared);
        });
        thread.detach();
    } catch (const std::system_error&) {
        std::fputs("cannot start the Z21 thread\n", stderr);
        std::abort();
    }
}

// Leaving the layout stops what the program set moving there, then logs off.
Z21Station::~Z21Station() {
    shared_->stop.store(true, std::memory_order_release);
    auto socket = shared_->existing_socket();
    if (!socket) return;
    if (shared_->connection_state() != ConnectionState::Offline) {
        for (const RememberedDrive& d : shared_->orders.stops_for_moving()) {
            send_drive(*shared_, d.address, d.speed, d.forward, d.speed_steps);
        }
    }
    send_quietly(socket, z21_logoff());
}

void Z21Station::set_track_power(bool on) {
    shared_->orders.record_power(on);
    if (dropped_while_offline(*shared_)) return;
    send_power(*shared_, on);
}

void Z21Station::set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) {
    if (!locomotive_address_range(Z21Endpoint{}).contains(address)) {
        shared_->log(Severity::Warning, "log.z21.address_unsupported", log_params_1("address", decimal_text(address)));
        return;
    }
    forward = shared_->orders.record_drive(address, speed, forward, speed_steps);
    if (dropped_while_offline(*shared_)) return;
    send_drive(*shared_, address, speed, forward, speed_steps);
}

void Z21Station::set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    if (!locomotive_address_range(Z21Endpoint{}).contains(address)) {
        shared_->log(Severity::Warning, "log.z21.address_unsupported", log_params_1("address", decimal_text(address)));
        return;
    }
    if (index > max_z21_function) {
        shared_->log(Severity::Warning, "log.z21.function_unsupported",
                     log_params_2("address", decimal_text(address), "index", decimal_text(index)));
        return;
    }
    shared_->orders.record_function(address, index, action);
    if (dropped_while_offline(*shared_)) return;
    send_function(*shared_, address, index, action);
}

void Z21Station::set_turnout(std::uint16_t address, std::uint8_t output, bool activate) {
    shared_->orders.record_turnout(address, output, activate);
    if (dropped_while_offline(*shared_)) return;
    send_turnout(*shared_, address, output, activate);
}

std::map<std::string, ConnectionState> Z21Station::station_statuses() const {
    return {{shared_->id, shared_->connection_state()}};
}

std::map<std::string, TrackPower> Z21Station::track_powers() const {
    if (shared_->connection_state() != ConnectionState::Online) return {};
    std::lock_guard lock(shared_->power_mutex);
    if (!shared_->power) return {};
    return {{shared_->id, *shared_->power}};
}

}  // namespace velmora
