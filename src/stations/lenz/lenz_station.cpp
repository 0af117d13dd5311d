#include "stations/lenz/lenz_station.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/decimal_text.hpp"
#include "platform/thread_name.hpp"
#include "stations/driver_support.hpp"
#include "stations/layout_orders.hpp"
#include "stations/lenz/lenz_frames.hpp"

namespace velmora {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto answer_time = 200ms;
constexpr auto resend_gate = 50ms;
constexpr auto idle_pause = 10ms;
constexpr std::uint8_t max_attempts = 3;
// The interface's answer to a message it does not understand.
constexpr std::uint8_t unknown_command = 3;
constexpr std::size_t read_buffer_bytes = 256;
constexpr std::uint8_t feedback_modules = 128;
// A pass takes about 10 ms; a write that cannot get out gives up after a second.
constexpr auto port_release_wait = 1500ms;
// Leaving the layout, the stop orders get this long to go out before the port closes.
constexpr auto leaving_time = 1000ms;

// What a message waits for.
enum class RequestKind : std::uint8_t { Command, Status, Feedback, FunctionStateLow, FunctionStateHigh, InterfaceAddress };

struct Message {
    RequestKind kind = RequestKind::Command;
    std::uint16_t address = 0;  // the locomotive of a function-state request
    ByteString bytes;
    std::uint8_t attempt = 1;
};

struct FunctionOrder {
    std::uint8_t index = 0;
    LocoFunctionAction action = LocoFunctionAction::On;
    std::uint16_t address = 0;
};

using LenzCommand = std::variant<Message, FunctionOrder>;

bool same_command(const LenzCommand& a, const LenzCommand& b) {
    if (a.index() != b.index()) return false;
    if (const auto* m = std::get_if<Message>(&a)) {
        const Message& n = std::get<Message>(b);
        const bool by_address = m->kind == RequestKind::FunctionStateLow || m->kind == RequestKind::FunctionStateHigh;
        return m->kind == n.kind && m->bytes == n.bytes && m->attempt == n.attempt &&
               (!by_address || m->address == n.address);
    }
    const FunctionOrder& f = std::get<FunctionOrder>(a);
    const FunctionOrder& g = std::get<FunctionOrder>(b);
    return f.index == g.index && f.action == g.action && f.address == g.address;
}

struct Pending {
    Message message;
    Clock::time_point sent;
};

// Groups of functions as the classic XpressNet orders switch them, numbered 0 to 4.
std::uint8_t group_number(std::uint8_t code) {
    switch (code) {
        case 0x20: return 0;
        case 0x21: return 1;
        case 0x22: return 2;
        case 0x23: return 3;
        default: return 4;
    }
}

// What only the station thread touches.
struct LenzLink {
    std::unique_ptr<LenzPort> port;
    ByteString received;
    std::optional<Pending> pending;
    std::optional<Clock::time_point> gate;
    std::map<std::pair<std::uint16_t, std::uint8_t>, std::uint8_t> function_groups;
    std::map<std::pair<std::uint8_t, bool>, std::uint8_t> feedback;
    std::size_t bytes_received = 0;
    std::size_t frames_received = 0;
    bool port_opened = false;
    std::string last_open_error;
    // Orders may have been lost since the station last took one: an order or a status request
    // went unanswered, or the port closed under a message. The next answer brings the layout
    // up to date.
    bool disturbed = false;
    std::optional<Clock::time_point> last_resend;
    // The answers since the last good one were all errors: the interface lives, the command
    // station behind it does not.
    bool only_errors = false;
    Clock::time_point deadline;
    ConnectionState remembered = ConnectionState::Connecting;
    std::vector<std::uint8_t> read_buffer = std::vector<std::uint8_t>(read_buffer_bytes, 0);
};

}  // namespace

struct LenzShared {
    std::optional<HardwareEventSender> events;
    std::string id;
    std::string port_name;
    std::optional<std::uint8_t> wanted_address;
    std::chrono::milliseconds interval{1000};
    std::chrono::milliseconds offline_after{3000};
    Clock::time_point started;
    LenzPortOpener open;
    StationLogSink log;
    std::function<Clock::time_point()> now;

    std::mutex queue_mutex;
    std::deque<LenzCommand> commands;
    std::deque<LenzCommand> requests;
    mutable std::mutex last_mutex;
    std::optional<Clock::time_point> last_frame;
    mutable std::mutex power_mutex;
    std::optional<TrackPower> power;
    mutable std::mutex address_mutex;
    std::optional<std::uint8_t> interface_address;
    std::atomic<bool> stop{false};
    LayoutOrders orders;
    // Set before `stop` when the stop orders of the moving locomotives wait in the commands.
    std::atomic<bool> leaving{false};
    // Set by the thread once it has let go of the port.
    std::mutex released_mutex;
    std::condition_variable released_changed;
    bool released = true;

    LenzLink link;

    ConnectionState connection_state() const {
        std::optional<Clock::time_point> last;
        {
            std::lock_guard lock(last_mutex);
            last = last_frame;
        }
        return station_connection_state(now(), started, last, offline_after);
    }
    LogParams port_param() const { return log_params_1("port", port_name); }
};

namespace {

void close_port(LenzLink& link) { link.port.reset(); }

// The port went away under the driver: what it carried or was about to answer may be lost.
void lose_port(LenzLink& link) {
    close_port(link);
    link.pending.reset();
    link.disturbed = true;
}

void send_message(LenzShared& shared, const Message& message, Clock::time_point now) {
    LenzLink& link = shared.link;
    ByteString line{lenz_prefix_lead, lenz_answer_prefix};
    line.insert(line.end(), message.bytes.begin(), message.bytes.end());
    if (auto written = link.port->write(line); !written) {
        shared.log(Severity::Error, "log.lenz.send_failed",
                   log_params_2("port", shared.port_name, "error", written.error()));
        lose_port(link);
        return;
    }
    shared.log(Severity::Debug, "log.lenz.sent", log_params_1("message", packet_text(message.bytes)));
    link.pending = Pending{message, now};
}

void set_power(LenzShared& shared, TrackPower power) {
    {
        std::lock_guard lock(shared.power_mutex);
        if (shared.power == power) return;
        shared.power = power;
    }
    switch (power) {
        case TrackPower::On: shared.log(Severity::Info, "log.lenz.power_on", shared.port_param()); break;
        case TrackPower::Off: shared.log(Severity::Warning, "log.lenz.power_off", shared.port_param()); break;
        case TrackPower::EmergencyStop:
            shared.log(Severity::Warning, "log.lenz.emergency_stop", shared.port_param());
            break;
        case TrackPower::ShortCircuit: break;  // a Lenz station never tells a short circuit from off
    }
}

void store_groups_if_unknown(LenzLink& link, std::uint16_t address, std::initializer_list<std::uint8_t> groups) {
    for (std::uint8_t group : groups) link.function_groups.try_emplace({address, group}, 0);
}

// What an answer, or its absence, tells about the message it answers.
void handle_reply(LenzShared& shared, const Message& message, const std::optional<XpressNetMessage>& answer) {
    LenzLink& link = shared.link;
    const std::uint16_t address = message.address;
    switch (message.kind) {
        case RequestKind::FunctionStateLow:
            if (const auto* info = answer ? std::get_if<xpressnet::LocoInfo>(&*answer) : nullptr) {
                link.function_groups[{address, 0}] = info->functions_a & 0x1F;
                link.function_groups[{address, 1}] = info->functions_b & 0x0F;
                link.function_groups[{address, 2}] = info->functions_b >> 4;
            } else {
                store_groups_if_unknown(link, address, {0, 1, 2});
            }
            break;
        case RequestKind::FunctionStateHigh:
            if (const auto* high = answer ? std::get_if<xpressnet::FunctionStatusHigh>(&*answer) : nullptr) {
                link.function_groups[{address, 3}] = high->f13_f20;
                link.function_groups[{address, 4}] = high->f21_f28;
            } else {
                store_groups_if_unknown(link, address, {3, 4});
            }
            break;
        case RequestKind::InterfaceAddress:
            if (!answer || !std::holds_alternative<xpressnet::InterfaceAddress>(*answer)) {
                shared.log(Severity::Warning, "log.lenz.interface_address_unknown", shared.port_param());
            }
            break;
        default: break;
    }
}

void report_feedback(LenzShared& shared, const xpressnet::Feedback& feedback) {
    if (!shared.events) return;
    for (const xpressnet::FeedbackPair& pair : feedback.pairs) {
        if (pair.address == 0xFF || (pair.data & 0x60) != 0x40) continue;
        const auto module = static_cast<std::uint8_t>(pair.address + 1);
        const bool upper = (pair.data & 0x10) != 0;
        const auto states = static_cast<std::uint8_t>(pair.data & 0x0F);
        std::optional<std::uint8_t> previous;
        if (auto found = shared.link.feedback.find({module, upper}); found != shared.link.feedback.end()) {
            previous = found->second;
        }
        shared.link.feedback[{module, upper}] = states;
        for (std::uint8_t bit = 0; bit < 4; ++bit) {
            const bool active = (states >> bit) & 1;
            if (previous && (((*previous) >> bit) & 1) == active) continue;
            const auto input = static_cast<std::uint8_t>(bit + 1 + (upper ? 4 : 0));
            shared.log(Severity::Debug, "log.lenz.rs_sensor",
                       log_params_3("module", decimal_text(module), "input", decimal_text(input), "state",
                                    active ? "true" : "false"));
            (void)shared.events->send(HardwareEvent{SensorAddress::rs(module, input), active, EventOrigin::Hardware});
        }
    }
}

void note_interface_address(LenzShared& shared, std::uint8_t address) {
    {
        std::lock_guard lock(shared.address_mutex);
        shared.interface_address = address;
    }
    LogParams params = log_params_2("port", shared.port_name, "address", decimal_text(address));
    if (!shared.wanted_address) {
        shared.log(Severity::Info, "log.lenz.interface_address_read", std::move(params));
    } else if (*shared.wanted_address == address) {
        shared.log(Severity::Info, "log.lenz.interface_address_set", std::move(params));
    } else {
        log_params_insert(params, "wanted", decimal_text(*shared.wanted_address));
        shared.log(Severity::Warning, "log.lenz.interface_address_refused", std::move(params));
    }
}

// The interface's transient refusals, worth another try.
bool worth_resending(const XpressNetMessage& answer) {
    if (std::holds_alternative<xpressnet::Busy>(answer)) return true;
    const auto* error = std::get_if<xpressnet::InterfaceError>(&answer);
    return error != nullptr && (error->code == 5 || error->code == 6 || error->code == 8 || error->code == 10);
}

void answer_pending(LenzShared& shared, const XpressNetMessage& answer, Clock::time_point now) {
    LenzLink& link = shared.link;
    const Message message = std::move(link.pending->message);
    link.pending.reset();
    if (worth_resending(answer) && message.attempt < max_attempts) {
        link.gate = now + resend_gate;
        Message again = message;
        ++again.attempt;
        std::lock_guard lock(shared.queue_mutex);
        shared.commands.push_front(std::move(again));
        return;
    }
    // Refused on the way (the interface could not reach the station, or gave up on it): the order
    // did not arrive. Only an order the station does not know is refused for good.
    if (const auto* error = std::get_if<xpressnet::InterfaceError>(&answer);
        error != nullptr && message.kind == RequestKind::Command && error->code != unknown_command) {
        link.disturbed = true;
    }
    if (const auto* error = std::get_if<xpressnet::InterfaceError>(&answer)) {
        shared.log(Severity::Warning, "log.lenz.interface_error",
                   log_params_2("code", decimal_text(error->code), "message", packet_text(message.bytes)));
    } else if (std::holds_alternative<xpressnet::Busy>(answer)) {
        shared.log(Severity::Warning, "log.lenz.busy",
                   log_params_3("port", shared.port_name, "message", packet_text(message.bytes), "attempts",
                                decimal_text(message.attempt)));
    }
    handle_reply(shared, message, answer);
}

void bring_layout_up_to_date(LenzShared& shared, Clock::time_point now, bool resumed);

void handle_frame(LenzShared& shared, const LenzFrame& frame, Clock::time_point now) {
    LenzLink& link = shared.link;
    ++link.frames_received;
    const auto decoded = decode_xpressnet_frame(frame.bytes);
    // An interface that refuses everything has lost its command station: its errors are no sign
    // of the station's life, so that their going on makes it offline.
    link.only_errors = decoded && std::holds_alternative<xpressnet::InterfaceError>(*decoded);
    if (!link.only_errors) {
        std::lock_guard lock(shared.last_mutex);
        shared.last_frame = now;
    }
    if (!decoded) return;
    bool resumed = false;
    std::visit(
        [&](const auto& message) {
            using T = std::decay_t<decltype(message)>;
            if constexpr (std::is_same_v<T, xpressnet::TrackPowerBroadcast>) {
                set_power(shared, message.power);
                resumed = frame.broadcast && message.power == TrackPower::On;
            } else if constexpr (std::is_same_v<T, xpressnet::ServiceMode>) {
                set_power(shared, TrackPower::Off);
            } else if constexpr (std::is_same_v<T, xpressnet::StationStatus>) {
                if (message.status & 0x09) {
                    set_power(shared, TrackPower::Off);
                } else if (message.status & 0x02) {
                    set_power(shared, TrackPower::EmergencyStop);
                } else {
                    set_power(shared, TrackPower::On);
                }
            } else if constexpr (std::is_same_v<T, xpressnet::Feedback>) {
                report_feedback(shared, message);
            } else if constexpr (std::is_same_v<T, xpressnet::LocoTaken>) {
                const auto address = static_cast<std::uint16_t>(((message.address_high & 0x3F) << 8) | message.address_low);
                std::erase_if(link.function_groups, [&](const auto& entry) { return entry.first.first == address; });
            } else if constexpr (std::is_same_v<T, xpressnet::InterfaceAddress>) {
                note_interface_address(shared, message.address);
            }
        },
        *decoded);
    if (!frame.broadcast && link.pending) answer_pending(shared, *decoded, now);
    if (!link.only_errors) bring_layout_up_to_date(shared, now, resumed);
}

// The front of the commands, or of the requests when no command waits; false when both are empty.
bool take_next(LenzShared& shared, LenzCommand& record) {
    std::lock_guard lock(shared.queue_mutex);
    for (auto* queue : {&shared.commands, &shared.requests}) {
        if (queue->empty()) continue;
        record = std::move(queue->front());
        queue->pop_front();
        return true;
    }
    return false;
}

// Sends the next queued message, turning a function order into its group's order first. At most
// one message goes out.
void send_next(LenzShared& shared, Clock::time_point now) {
    LenzCommand record;
    while (take_next(shared, record)) {
        if (auto* message = std::get_if<Message>(&record)) {
            send_message(shared, *message, now);
            return;
        }
        const FunctionOrder order = std::get<FunctionOrder>(record);
        const auto group = function_group_of(order.index);
        if (!group) {
            shared.log(Severity::Warning, "log.lenz.function_unsupported",
                       log_params_2("address", decimal_text(order.address), "index", decimal_text(order.index)));
            continue;
        }
        const std::uint8_t number = group_number(group->code);
        const auto known = shared.link.function_groups.find({order.address, number});
        if (known == shared.link.function_groups.end()) {
            // Switching one function sends its whole group: ask for the group's states first.
            const bool high = number >= 3;
            Message request{high ? RequestKind::FunctionStateHigh : RequestKind::FunctionStateLow, order.address,
                            xpressnet_function_state_request(order.address, high, lenz_long_address_from)};
            std::lock_guard lock(shared.queue_mutex);
            shared.commands.push_front(order);
            shared.commands.push_front(std::move(request));
            continue;
        }
        const auto bit = static_cast<std::uint8_t>(1u << group->bit);
        std::uint8_t& states = known->second;
        switch (order.action) {
            case LocoFunctionAction::On: states |= bit; break;
            case LocoFunctionAction::Off: states &= static_cast<std::uint8_t>(~bit); break;
            case LocoFunctionAction::Toggle: states ^= bit; break;
        }
        send_message(shared,
                     Message{RequestKind::Command, 0,
                             xpressnet_function_group(order.address, group->code, states, lenz_long_address_from)},
                     now);
        return;
    }
}

void reopen_and_ask_status(LenzShared& shared) {
    LenzLink& link = shared.link;
    if (!link.port) {
        if (auto opened = shared.open()) {
            link.port = std::move(*opened);
            link.port_opened = true;
            link.last_open_error.clear();
        } else if (opened.error() != link.last_open_error) {
            shared.log(Severity::Warning, "log.lenz.open_failed",
                       log_params_2("port", shared.port_name, "error", opened.error()));
            link.last_open_error = opened.error();
        }
    }
    const LenzCommand status = Message{RequestKind::Status, 0, xpressnet_status_request()};
    std::lock_guard lock(shared.queue_mutex);
    const bool queued = std::any_of(shared.requests.begin(), shared.requests.end(),
                                    [&](const LenzCommand& c) { return same_command(c, status); });
    // Ahead of the feedback requests: a module that never answers holds each of them for the
    // whole answer time, and the status answer is what keeps the station online.
    if (!queued) shared.requests.push_front(status);
}

// Reads what arrived and handles its frames; true when the loop should pause.
bool read_port(LenzShared& shared, Clock::time_point now) {
    LenzLink& link = shared.link;
    auto got = link.port->read(link.read_buffer);
    if (!got) {
        if (got.error().kind == SerialReadFailure::TimedOut) return false;
        lose_port(link);
        return true;
    }
    if (*got == 0) return true;
    const std::span<const std::uint8_t> bytes(link.read_buffer.data(), *got);
    shared.log(Severity::Debug, "log.lenz.received", log_params_1("bytes", packet_text(bytes)));
    link.bytes_received += bytes.size();
    link.received.insert(link.received.end(), bytes.begin(), bytes.end());
    for (const LenzFrame& frame : extract_lenz_frames(link.received)) handle_frame(shared, frame, now);
    return false;
}

// The layout as the program left it, queued again when the station comes back. A layout the
// program stopped is stopped again first, unless the station itself announced that it runs.
void queue_layout(LenzShared& shared, bool with_power) {
    const auto drives = shared.orders.drives();
    const auto functions = shared.orders.functions();
    const auto turnouts = shared.orders.turnouts();
    const bool power_off = with_power && shared.orders.power() == false;
    {
        std::lock_guard lock(shared.queue_mutex);
        if (power_off) shared.commands.push_back(Message{RequestKind::Command, 0, xpressnet_track_power(false)});
        for (const RememberedDrive& d : drives) {
            shared.commands.push_back(Message{RequestKind::Command, 0,
                                              xpressnet_loco_drive(d.address, d.speed, d.forward, d.speed_steps,
                                                                   lenz_long_address_from)});
        }
        for (const RememberedFunction& f : functions) {
            shared.commands.push_back(
                FunctionOrder{f.index, f.on ? LocoFunctionAction::On : LocoFunctionAction::Off, f.address});
        }
        for (const RememberedTurnout& t : turnouts) {
            for (bool activate : {true, false}) {
                if (auto frame = xpressnet_accessory(t.address, t.output, activate)) {
                    shared.commands.push_back(Message{RequestKind::Command, 0, std::move(*frame)});
                }
            }
        }
    }
    const std::size_t count = drives.size() + functions.size() + turnouts.size() + (power_off ? 1 : 0);
    if (count > 0) {
        shared.log(Severity::Info, "log.lenz.state_resent",
                   log_params_2("port", shared.port_name, "count", decimal_text(count)));
    }
}

// A station that answers again after orders may have been lost, or that announces it runs again
// (as one does after a restart), is sent the layout again. At most once per silence limit, so a
// station that keeps losing what it is sent is not flooded with the whole layout.
void bring_layout_up_to_date(LenzShared& shared, Clock::time_point now, bool resumed) {
    LenzLink& link = shared.link;
    if (link.remembered != ConnectionState::Online || (!link.disturbed && !resumed)) return;
    if (link.last_resend && now - *link.last_resend < shared.offline_after) return;
    const bool with_power = link.disturbed;
    link.disturbed = false;
    link.last_resend = now;
    queue_layout(shared, with_power);
}

void go_online(LenzShared& shared, ConnectionState from) {
    shared.log(Severity::Info, "log.lenz.online", shared.port_param());
    // Back after an outage: what was ordered while it was away was dropped.
    if (from == ConnectionState::Offline) {
        shared.link.disturbed = false;
        shared.link.last_resend = shared.now();
        queue_layout(shared, true);
    }
    std::lock_guard lock(shared.queue_mutex);
    shared.requests.push_front(Message{RequestKind::InterfaceAddress, 0,
                                       xpressnet_interface_address(
                                           shared.wanted_address.value_or(interface_address_query))});
    if (!shared.events) return;
    for (std::uint8_t module = 0; module < feedback_modules; ++module) {
        shared.requests.push_back(Message{RequestKind::Feedback, 0, xpressnet_feedback_request(module, false)});
        shared.requests.push_back(Message{RequestKind::Feedback, 0, xpressnet_feedback_request(module, true)});
    }
}

void go_offline(LenzShared& shared) {
    LenzLink& link = shared.link;
    const char* key = "log.lenz.offline";
    if (link.port_opened && link.bytes_received == 0) {
        key = "log.lenz.no_answer";
    } else if (link.port_opened && link.frames_received == 0) {
        key = "log.lenz.unreadable";
    } else if (link.port && link.only_errors) {
        key = "log.lenz.error_answers";
    }
    shared.log(Severity::Warning, key, shared.port_param());

    const std::string port_name = shared.port_name;
    link.port.reset();
    link.received.clear();
    link.pending.reset();
    link.gate.reset();
    link.function_groups.clear();
    link.feedback.clear();
    link.bytes_received = 0;
    link.frames_received = 0;
    link.port_opened = false;
    link.disturbed = false;
    link.only_errors = false;

    std::size_t dropped = 0;
    {
        std::lock_guard lock(shared.queue_mutex);
        dropped = shared.commands.size();
        shared.commands.clear();
        shared.requests.clear();
    }
    if (dropped > 0) {
        shared.log(Severity::Warning, "log.lenz.orders_discarded",
                   log_params_2("port", port_name, "count", decimal_text(dropped)));
    }
    {
        std::lock_guard lock(shared.power_mutex);
        shared.power.reset();
    }
    std::lock_guard lock(shared.address_mutex);
    shared.interface_address.reset();
}

void check_state(LenzShared& shared) {
    const ConnectionState state = shared.connection_state();
    if (state == shared.link.remembered) return;
    const ConnectionState from = std::exchange(shared.link.remembered, state);
    if (state == ConnectionState::Online) go_online(shared, from);
    if (state == ConnectionState::Offline) go_offline(shared);
}

// An interface answers every order and the status request; silence means that the message may
// not have reached the station. An order is sent again, and after its last attempt reported;
// either way the station gets the layout again once it answers. Feedback modules and the
// interface address may go unanswered on a healthy bus.
void handle_unanswered(LenzShared& shared, Message message) {
    LenzLink& link = shared.link;
    if (message.kind == RequestKind::Command && message.attempt < max_attempts) {
        ++message.attempt;
        std::lock_guard lock(shared.queue_mutex);
        shared.commands.push_front(std::move(message));
        return;
    }
    if (message.kind == RequestKind::Command) {
        shared.log(Severity::Warning, "log.lenz.no_reply",
                   log_params_3("port", shared.port_name, "message", packet_text(message.bytes), "attempts",
                                decimal_text(message.attempt)));
    }
    if (message.kind == RequestKind::Command || message.kind == RequestKind::Status) link.disturbed = true;
    handle_reply(shared, message, std::nullopt);
}

// One pass of the loop: reopen and ask for the status every interval, send at most one
// message, read, follow the connection state. True when the loop should pause.
bool lenz_pass(LenzShared& shared) {
    LenzLink& link = shared.link;
    Clock::time_point now = shared.now();
    if (now >= link.deadline) {
        link.deadline = now + shared.interval;
        reopen_and_ask_status(shared);
    }
    bool pause = true;
    if (link.port) {
        if (link.pending && now - link.pending->sent >= answer_time) {
            Message unanswered = std::move(link.pending->message);
            link.pending.reset();
            handle_unanswered(shared, std::move(unanswered));
        }
        if (!link.pending && (!link.gate || now >= *link.gate)) {
            link.gate.reset();
            send_next(shared, now);
        }
        pause = link.port && read_port(shared, shared.now());
    }
    check_state(shared);
    return pause;
}

bool stop_orders_left(LenzShared& shared) {
    if (shared.link.pending) return true;
    std::lock_guard lock(shared.queue_mutex);
    return !shared.commands.empty();
}

void lenz_thread_main(const std::shared_ptr<LenzShared>& shared) {
    while (!shared->stop.load(std::memory_order_acquire)) {
        if (lenz_pass(*shared)) std::this_thread::sleep_for(idle_pause);
    }
    if (shared->leaving.load(std::memory_order_acquire)) {
        const Clock::time_point until = Clock::now() + leaving_time;
        while (shared->link.port && stop_orders_left(*shared) && Clock::now() < until) {
            if (lenz_pass(*shared)) std::this_thread::sleep_for(idle_pause);
        }
    }
    close_port(shared->link);
    {
        std::lock_guard lock(shared->released_mutex);
        shared->released = true;
    }
    shared->released_changed.notify_all();
}

}  // namespace

LenzStation::LenzStation(const StationSetup& setup, LenzOptions options) : shared_(std::make_shared<LenzShared>()) {
    const auto& endpoint = std::get<LenzEndpoint>(setup.kind);
    shared_->events = setup.events;
    shared_->id = setup.id;
    shared_->port_name = endpoint.serial_port;
    shared_->wanted_address = endpoint.xpressnet_address;
    shared_->interval = setup.status_period;
    shared_->offline_after = setup.offline_after;
    shared_->started = setup.created;
    shared_->open = options.open ? std::move(options.open) : serial_lenz_port(endpoint.serial_port);
    shared_->log = options.log ? std::move(options.log) : application_log_sink("Lenz");
    shared_->now = options.now ? std::move(options.now) : [] { return Clock::now(); };
    shared_->link.deadline = setup.created;
    if (!options.start_thread) return;
    shared_->released = false;
    try {
        std::thread thread([shared = shared_] {
            name_current_thread("lenz-" + shared->id);
            lenz_thread_main(shared);
        });
        thread.detach();
    } catch (const std::system_error&) {
        std::fputs("cannot start the Lenz thread\n", stderr);
        std::abort();
    }
}

// The port is exclusive: the station that replaces this one can open it only once the thread has
// closed it, which takes one pass of its loop.
// Leaving the layout, the moving locomotives are stopped first: the stops replace whatever
// still waits, and the thread sends them before it lets go of the port.
LenzStation::~LenzStation() {
    if (!shared_->released && shared_->connection_state() == ConnectionState::Online) {
        const auto stops = shared_->orders.stops_for_moving();
        if (!stops.empty()) {
            std::lock_guard lock(shared_->queue_mutex);
            shared_->commands.clear();
            shared_->requests.clear();
            for (const RememberedDrive& d : stops) {
                shared_->commands.push_back(Message{
                    RequestKind::Command, 0,
                    xpressnet_loco_drive(d.address, d.speed, d.forward, d.speed_steps, lenz_long_address_from)});
            }
            shared_->leaving.store(true, std::memory_order_release);
        }
    }
    shared_->stop.store(true, std::memory_order_release);
    std::unique_lock lock(shared_->released_mutex);
    shared_->released_changed.wait_for(lock, port_release_wait + (shared_->leaving ? leaving_time : 0ms),
                                       [&] { return shared_->released; });
}

bool LenzStation::run_once() { return lenz_pass(*shared_); }

namespace {

// Nothing could carry an order now: said aloud, so that it is not taken for sent. The resend on
// the station's return brings the layout up to date.
bool dropped_while_offline(LenzShared& shared) {
    if (shared.connection_state() != ConnectionState::Offline) return false;
    shared.log(Severity::Warning, "log.lenz.orders_discarded", log_params_2("port", shared.port_name, "count", "1"));
    return true;
}

void enqueue(LenzShared& shared, LenzCommand record) {
    std::lock_guard lock(shared.queue_mutex);
    shared.commands.push_back(std::move(record));
}

bool refused_address(LenzShared& shared, std::uint16_t address) {
    if (locomotive_address_range(LenzEndpoint{}).contains(address)) return false;
    shared.log(Severity::Warning, "log.lenz.address_unsupported", log_params_1("address", decimal_text(address)));
    return true;
}

}  // namespace

void LenzStation::set_track_power(bool on) {
    shared_->orders.record_power(on);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.lenz.track_power", log_params_1("state", on ? "ON" : "OFF"));
    enqueue(*shared_, Message{RequestKind::Command, 0, xpressnet_track_power(on)});
}

void LenzStation::set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) {
    if (refused_address(*shared_, address)) return;
    forward = shared_->orders.record_drive(address, speed, forward, speed_steps);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.lenz.loco_drive",
                 log_params_3("address", decimal_text(address), "speed", decimal_text(speed), "direction",
                              forward ? "FWD" : "REV"));
    enqueue(*shared_, Message{RequestKind::Command, 0,
                              xpressnet_loco_drive(address, speed, forward, speed_steps, lenz_long_address_from)});
}

void LenzStation::set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    if (refused_address(*shared_, address)) return;
    if (!function_group_of(index)) {
        shared_->log(Severity::Warning, "log.lenz.function_unsupported",
                     log_params_2("address", decimal_text(address), "index", decimal_text(index)));
        return;
    }
    shared_->orders.record_function(address, index, action);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.lenz.loco_function",
                 log_params_3("address", decimal_text(address), "index", decimal_text(index), "value",
                              std::string(loco_function_action_text(action))));
    enqueue(*shared_, FunctionOrder{index, action, address});
}

void LenzStation::set_turnout(std::uint16_t address, std::uint8_t output, bool activate) {
    shared_->orders.record_turnout(address, output, activate);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.lenz.set_turnout",
                 log_params_3("address", decimal_text(address), "output", decimal_text(output + 1), "activate",
                              activate ? "ACTIVATE" : "DEACTIVATE"));
    if (auto frame = xpressnet_accessory(address, output, activate)) {
        enqueue(*shared_, Message{RequestKind::Command, 0, std::move(*frame)});
    }
}

std::map<std::string, ConnectionState> LenzStation::station_statuses() const {
    return {{shared_->id, shared_->connection_state()}};
}

std::map<std::string, TrackPower> LenzStation::track_powers() const {
    if (shared_->connection_state() != ConnectionState::Online) return {};
    std::lock_guard lock(shared_->power_mutex);
    if (!shared_->power) return {};
    return {{shared_->id, *shared_->power}};
}

std::map<std::string, StationDetails> LenzStation::station_details() const {
    StationDetails details;
    if (shared_->connection_state() == ConnectionState::Online) {
        std::lock_guard lock(shared_->address_mutex);
        details.interface_address = shared_->interface_address;
    }
    return {{shared_->id, details}};
}

}  // namespace velmora
