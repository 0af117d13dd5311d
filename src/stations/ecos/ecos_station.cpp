/*
 * Drives an ECoS station over one text connection shared by two sides. Callers of the EcosStation
 * methods record an order and send it on their own thread under the station lock; a detached
 * thread connects, reads replies and events, polls the status and reconnects. Orders wait until
 * the connection has its locomotive list, because addresses become object ids only through it.
 * Later connections send the remembered layout again. Where locks nest, station_mutex is taken
 * first and the order, last-message or power mutex inside it. A failed send empties the context,
 * so code must look at the writer again after each send.
 */
#include "stations/ecos/ecos_station.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "platform/decimal_text.hpp"
#include "platform/thread_name.hpp"
#include "stations/ecos/ecos_protocol.hpp"
#include "stations/ecos/tcp_transport.hpp"
#include "stations/layout_orders.hpp"

namespace velmora {

using Clock = std::chrono::steady_clock;

namespace {

constexpr std::uint32_t base_object = 1;
constexpr std::uint32_t locomotive_manager = 10;
constexpr std::uint32_t switch_manager = 11;
constexpr std::uint32_t s88_manager = 26;
// Subtracting 99 turns object ids 100 to 354 into modules 1 to 255, which fit the std::uint8_t of
// a sensor address.
constexpr std::uint32_t first_s88_module = 100;
constexpr std::uint32_t last_s88_module = 354;
constexpr std::size_t max_waiting_orders = 256;
constexpr std::uint32_t default_s88_ports = 16;
// A module's state is read as 32 bits, so a higher port would shift by the full width of the type.
constexpr std::uint32_t max_s88_ports = 32;
constexpr std::size_t receive_size = 4096;
constexpr std::chrono::milliseconds send_timeout{1000};

struct PowerOrder {
    bool on = false;
};
// `speed` is still the coded value that ecos_speed_step() reads, in which 1 asks for an emergency
// stop and is not the lowest step.
struct DriveOrder {
    std::uint8_t speed = 0;
    bool forward = true;
    std::uint16_t address = 0;
    std::uint16_t speed_steps = 128;
};
struct FunctionOrder {
    std::uint8_t index = 0;
    LocoFunctionAction action = LocoFunctionAction::On;
    std::uint16_t address = 0;
};
struct AccessoryOrder {
    std::uint16_t address = 0;
    std::uint8_t output = 0;
};
using EcosOrder = std::variant<PowerOrder, DriveOrder, FunctionOrder, AccessoryOrder>;

struct EcosLocomotive {
    std::string protocol;
    std::uint32_t object_id = 0;
};

// Leaves the parenthesis open for the caller: text("set", 1) is "set(1", to which a power order
// adds ", go)".
std::string text(std::string_view head, std::uint64_t a) { return std::string(head) + "(" + decimal_text(a); }

std::string command(std::string_view name, std::uint32_t object, std::string_view rest) {
    return text(name, object) + ", " + std::string(rest) + ")";
}

// Object 1005 with the option speedstep and the argument 12 gives "set(1005, speedstep[12])".
std::string option_command(std::string_view name, std::uint32_t object, std::string_view option,
                           std::string_view args) {
    return command(name, object, std::string(option) + "[" + std::string(args) + "]");
}

bool is_s88_module(std::uint32_t object_id) { return object_id >= first_s88_module && object_id <= last_s88_module; }

}  // namespace

// What the station object and its thread share. The context is the state of one connection; it
// is emptied whenever the connection ends, except the two warning sets.
struct EcosShared {
    // The fields from here to `pause` are set by the constructor before the thread starts and not
    // changed afterwards, so both sides read them without a lock.
    std::string id;
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds poll{1000};
    // Serves as the connect timeout, as the longest silence while connected and as the time a new
    // connection has to deliver its locomotive list.
    std::chrono::milliseconds timeout{3000};
    Clock::time_point created;
    std::optional<HardwareEventSender> events;
    StreamConnector connect;
    StationLogSink log;
    std::function<Clock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> pause;

    struct Context {
        // Null while there is no usable connection. The driver thread holds the same object as its
        // reading side.
        std::shared_ptr<StreamConnection> writer;
        // No value means that the list has not arrived and orders must wait; an empty map is a
        // list without locomotives.
        std::optional<std::map<std::uint16_t, EcosLocomotive>> locomotives;
        // Objects for which control was requested on this connection. They are entered when the
        // request is sent, before the station has granted it, and removed on a refusal or a loss.
        std::set<std::uint32_t> controlled;
        // Locomotives another throttle took from the program, until a control request succeeds.
        std::set<std::uint32_t> taken;
        // The direction last sent, true for forward; without an entry the next drive order sends
        // it.
        std::map<std::uint32_t, bool> directions;
        // The value last sent for each object and function index, which a Toggle order inverts.
        std::map<std::pair<std::uint32_t, std::uint8_t>, bool> functions;
        // The last state bits by module number, 1 to 255. A module without an entry gets every
        // port reported.
        std::map<std::uint32_t, std::uint32_t> s88_states;
        std::map<std::uint32_t, std::uint32_t> s88_modules;
        // Addresses already warned about as missing. An address leaves the set when a list
        // contains it, so a later disappearance is reported again.
        std::set<std::uint16_t> missing_warnings;
        std::set<std::uint16_t> speed_step_warnings;
    };
    // Guards the context and `connections`, and keeps the commands of one order together on the
    // wire. It is held while sending.
    std::mutex station_mutex;
    Context context;

    // Taken while the station lock is held, so no code may ask for the station lock under it.
    std::mutex order_mutex;
    std::deque<EcosOrder> waiting;

    mutable std::mutex last_mutex;
    // Kept when a connection ends, so a reconnection shorter than the timeout leaves the station
    // Online.
    std::optional<Clock::time_point> last_message;

    std::atomic<bool> stop{false};
    LayoutOrders orders;
    // What the station's status says of the track power, while connected.
    mutable std::mutex power_mutex;
    // Emptied when the connection is given up. It has its own mutex, so track_powers() does not
    // wait behind a send that holds the station lock.
    std::optional<TrackPower> power;
    // Connections made so far: a list on any but the first is that of a reconnection.
    std::size_t connections = 0;  // under the station lock
    // The last failed attempt's text, logged once until an attempt succeeds (thread only).
    std::string last_failure;

    // The time limit for one read and the pause after a failed connection attempt. With a poll of
    // 1000 ms it is 100 ms, and with a poll of 50 ms it is 50 ms.
    std::chrono::milliseconds read_timeout() const { return std::min(poll, std::chrono::milliseconds(100)); }
    LogParams host_and_port() const { return log_params_2("host", host, "port", decimal_text(port)); }

    ConnectionState connection_state() const {
        std::optional<Clock::time_point> last;
        {
            std::lock_guard lock(last_mutex);
            last = last_message;
        }
        // Read after last_message was copied, so the message cannot lie in the future on a steady
        // clock. With a timeout of 3 s and no message, 2.9 s after `created` is Connecting and 3 s
        // is Offline.
        const Clock::time_point at = now();
        if (!last) return at - created < timeout ? ConnectionState::Connecting : ConnectionState::Offline;
        return at - *last < timeout ? ConnectionState::Online : ConnectionState::Offline;
    }

    std::deque<EcosOrder> take_waiting() {
        std::lock_guard lock(order_mutex);
        // Hands out the whole queue and leaves it empty, so the caller runs the orders without
        // order_mutex. Running one may queue it again, which would deadlock under that lock.
        return std::exchange(waiting, {});
    }
};

namespace {

using Context = EcosShared::Context;

// ----- writing (station lock held) ---------------------------------------------------------------

void ecos_close_connection(Context& context) {
    // Whoever notices the failure closes the connection here. The driver thread finds the writer
    // gone in watch(), lets go of its reading side and connects again.
    if (context.writer) context.writer->shut_down();
    Context fresh;
    fresh.missing_warnings = std::move(context.missing_warnings);
    fresh.speed_step_warnings = std::move(context.speed_step_warnings);
    context = std::move(fresh);
}

// Does nothing without a writer. A failed send replaces the whole context, so pointers and
// iterators into its maps must not be used after this call.
void ecos_send_command(EcosShared& station, const std::string& line) {
    Context& context = station.context;
    if (!context.writer) return;
    if (auto sent = context.writer->send(line + "\n"); !sent) {
        station.log(Severity::Error, "log.ecos.send_failed", log_params_2("command", line, "error", sent.error()));
        ecos_close_connection(context);
        return;
    }
    station.log(Severity::Debug, "log.ecos.command_sent", log_params_1("command", line));
}

// Null has two meanings here: no list yet, which is silent, and an address missing from the list,
// which is warned about once. The result points into the context and does not survive a failed
// send.
const EcosLocomotive* ecos_find_locomotive(EcosShared& station, std::uint16_t address) {
    Context& context = station.context;
    if (!context.locomotives) return nullptr;
    auto it = context.locomotives->find(address);
    if (it != context.locomotives->end()) return &it->second;
    if (context.missing_warnings.insert(address).second) {
        station.log(Severity::Warning, "log.ecos.loco_missing", log_params_1("address", decimal_text(address)));
    }
    return nullptr;
}

void ecos_take_control(EcosShared& station, std::uint32_t object_id) {
    if (station.context.controlled.contains(object_id)) return;
    ecos_send_command(station, command("request", object_id, "control, force"));
    // Recorded only when the writer survived the send; otherwise the emptied context would already
    // hold an entry for a request that did not go out.
    if (station.context.writer) station.context.controlled.insert(object_id);
}

void wait_for_list(EcosShared& station, const EcosOrder& order) {
    std::lock_guard lock(station.order_mutex);
    auto& waiting = station.waiting;
    // A newer drive order makes an older one for the same address pointless, so it replaces it.
    // Function orders are all kept, since two toggles are not the same as one.
    if (const auto* drive = std::get_if<DriveOrder>(&order)) {
        std::erase_if(waiting, [&](const EcosOrder& o) {
            const auto* other = std::get_if<DriveOrder>(&o);
            return other != nullptr && other->address == drive->address;
        });
    }
    // When the queue is full the oldest order gives way, so the latest 256 remain.
    if (waiting.size() >= max_waiting_orders) waiting.pop_front();
    waiting.push_back(order);
}

// The highest step an order can ask for. All step counts but 14 and 28 use the 128-step coding,
// where 0 and 1 are stops and 2 to 127 are the steps 1 to 126.
std::uint16_t order_range(std::uint16_t speed_steps) {
    if (speed_steps == 14) return 14;
    if (speed_steps == 28) return 28;
    return 126;
}

void execute(EcosShared& station, const PowerOrder& order) {
    ecos_send_command(station, text("set", base_object) + (order.on ? ", go)" : ", stop)"));
}

void execute(EcosShared& station, const AccessoryOrder& order) {
    // Address 5 gives "DCC5r" for output 0 and "DCC5g" for any other output.
    const std::string target = "DCC" + decimal_text(order.address) + (order.output != 0 ? "g" : "r");
    ecos_send_command(station, option_command("set", switch_manager, "switch", target));
}

// Sends up to three commands in a fixed order: control, direction if it is unknown or changed,
// then speed. The locomotive must accept control before it obeys the others.
void execute(EcosShared& station, const DriveOrder& order) {
    const EcosLocomotive* found = ecos_find_locomotive(station, order.address);
    if (found == nullptr) return;
    // A copy, because a failed send below empties the map that `found` points into.
    const EcosLocomotive loco = *found;
    ecos_take_control(station, loco.object_id);
    Context& context = station.context;
    auto direction = context.directions.find(loco.object_id);
    if (direction == context.directions.end() || direction->second != order.forward) {
        ecos_send_command(station, option_command("set", loco.object_id, "dir", order.forward ? "0" : "1"));
        // Noted only if the connection is still there, so a direction that was not sent does not
        // suppress the next one.
        if (context.writer) context.directions[loco.object_id] = order.forward;
    }
    const auto step = ecos_speed_step(order.speed, order.speed_steps);
    // No step means an emergency stop, which has a command of its own; step 0 goes out as an
    // ordinary speedstep.
    if (!step) {
        ecos_send_command(station, text("set", loco.object_id) + ", stop)");
        return;
    }
    const std::uint16_t from = order_range(order.speed_steps);
    const auto to = ecos_protocol_steps(loco.protocol);
    // Caps a speed beyond the coding: 200 in the 128-step coding would be step 199 and is sent as
    // 126.
    std::uint16_t sent = std::min(*step, from);
    // The station may run the locomotive with other steps than the order assumes. The step is then
    // scaled to the station's range, with one warning per address; an unknown protocol gets the
    // step unscaled.
    if (to && *to != from) {
        if (context.speed_step_warnings.insert(order.address).second) {
            station.log(Severity::Warning, "log.ecos.speed_steps_mismatch",
                        log_params_3("address", decimal_text(order.address), "protocol", loco.protocol, "steps",
                                     decimal_text(order.speed_steps)));
        }
        sent = ecos_convert_step(*step, from, *to);
    }
    ecos_send_command(station, option_command("set", loco.object_id, "speedstep", decimal_text(sent)));
}

void execute(EcosShared& station, const FunctionOrder& order) {
    const EcosLocomotive* found = ecos_find_locomotive(station, order.address);
    if (found == nullptr) return;
    // Taken out before control is requested, because a failed request empties the list that
    // `found` points into.
    const std::uint32_t object_id = found->object_id;
    ecos_take_control(station, object_id);
    auto& recorded = station.context.functions;
    const auto key = std::pair{object_id, order.index};
    bool value = order.action == LocoFunctionAction::On;
    if (order.action == LocoFunctionAction::Toggle) {
        auto it = recorded.find(key);
        // A function with no recorded value counts as off, so its first toggle switches it on.
        value = it == recorded.end() || !it->second;
    }
    recorded[key] = value;
    ecos_send_command(station, option_command("set", object_id, "func",
                                              decimal_text(order.index) + ", " + (value ? "1" : "0")));
}

// Every kind of order waits for the list, power and turnouts included, which keeps them in the
// order given.
void ecos_execute_order(EcosShared& station, const EcosOrder& order) {
    if (!station.context.locomotives) {
        wait_for_list(station, order);
        return;
    }
    std::visit([&](const auto& o) { execute(station, o); }, order);
}

// An order given while the station is away is not kept for its return: the layout is brought up
// to date from what the program last ordered when the next connection has its list.
bool dropped_while_offline(EcosShared& station) {
    // While the state is Connecting an order is let through and may wait for the list; only
    // Offline refuses it.
    if (station.connection_state() != ConnectionState::Offline) return false;
    station.log(Severity::Warning, "log.ecos.orders_dropped", log_params_1("count", "1"));
    return true;
}

// Sends on the calling thread as soon as the list is known, and queues only before that.
void enqueue(EcosShared& station, const EcosOrder& order) {
    std::lock_guard lock(station.station_mutex);
    ecos_execute_order(station, order);
}

// The locomotives, functions and turnouts as the program last ordered them (station lock held,
// with a list), after the power off of a layout the program stopped unless that was sent already.
std::size_t resend_layout(EcosShared& station, bool power_sent) {
    const auto drives = station.orders.drives();
    const auto functions = station.orders.functions();
    const auto turnouts = station.orders.turnouts();
    // Only a remembered power off is repeated. A remembered power on is not, so a reconnection
    // does not by itself switch on a track that was stopped at the station.
    const bool power_off = !power_sent && station.orders.power() == false;
    if (power_off) execute(station, PowerOrder{false});
    for (const RememberedDrive& d : drives) execute(station, DriveOrder{d.speed, d.forward, d.address, d.speed_steps});
    // Functions go out as On or Off and not as Toggle, so sending one that is already right
    // changes nothing.
    for (const RememberedFunction& f : functions) {
        execute(station, FunctionOrder{f.index, f.on ? LocoFunctionAction::On : LocoFunctionAction::Off, f.address});
    }
    for (const RememberedTurnout& t : turnouts) execute(station, AccessoryOrder{t.address, t.output});
    // Counts the orders taken from memory, even those whose address is missing from the list: two
    // drives, three functions, one turnout and a power off make 7.
    return drives.size() + functions.size() + turnouts.size() + (power_off ? 1 : 0);
}

// Control of a taken locomotive is back: it gets its remembered direction, speed and functions,
// which the other throttle may have changed (station lock held).
void resend_locomotive(EcosShared& station, std::uint32_t object_id) {
    Context& context = station.context;
    if (!context.locomotives) return;
    // The list is keyed by address while a reply names the object, so the entry has to be searched
    // for by its value.
    const auto entry = std::find_if(context.locomotives->begin(), context.locomotives->end(),
                                    [&](const auto& e) { return e.second.object_id == object_id; });
    if (entry == context.locomotives->end()) return;
    const std::uint16_t address = entry->first;
    // Without this a direction equal to the last one sent would be skipped, although the other
    // throttle may have reversed the locomotive.
    context.directions.erase(object_id);
    for (const RememberedDrive& d : station.orders.drives()) {
        if (d.address == address) execute(station, DriveOrder{d.speed, d.forward, d.address, d.speed_steps});
    }
    for (const RememberedFunction& f : station.orders.functions()) {
        if (f.address != address) continue;
        execute(station, FunctionOrder{f.index, f.on ? LocoFunctionAction::On : LocoFunctionAction::Off, f.address});
    }
    station.log(Severity::Info, "log.ecos.control_regained", log_params_1("address", decimal_text(address)));
}

// ----- messages (driver thread) ------------------------------------------------------------------

std::optional<std::uint32_t> first_number_argument(const EcosOption* option) {
    if (option == nullptr || option->args.empty()) return std::nullopt;
    return parse_ecos_number(option->args.front());
}

void read_locomotive_list(EcosShared& station, const EcosMessage& message) {
    std::vector<std::pair<std::uint16_t, EcosLocomotive>> entries;
    for (const auto& line : message.lines) {
        const auto address = first_number_argument(ecos_find_option(line, "addr"));
        // Lines without a readable address are skipped, as are addresses that the 16-bit key would
        // cut down to a wrong one.
        if (!address || *address >= 65536) continue;
        const EcosOption* protocol = ecos_find_option(line, "protocol");
        entries.emplace_back(static_cast<std::uint16_t>(*address),
                             EcosLocomotive{protocol && !protocol->args.empty() ? protocol->args.front() : "",
                                            line.object_id});
    }
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::map<std::uint16_t, EcosLocomotive> list;
    // If two objects share an address the later line of the message wins, since the stable sort
    // keeps their order: objects 1001 and 1005 both at address 3 leave 1005.
    for (auto& [address, loco] : entries) list.insert_or_assign(address, std::move(loco));
    station.log(Severity::Info, "log.ecos.loco_list", log_params_1("count", decimal_text(list.size())));

    std::lock_guard lock(station.station_mutex);
    Context& context = station.context;
    // A send on another thread may have failed since this reply was received. Its list then
    // belongs to a closed connection and must not make the empty context look ready.
    if (!context.writer) return;
    for (const auto& entry : list) context.missing_warnings.erase(entry.first);
    const bool first_of_connection = !context.locomotives;
    context.locomotives = std::move(list);
    // On the first connection, and for a list refreshed within a connection, the waiting orders
    // are simply run in order. If a send fails midway, the list is gone again and the remaining
    // orders return to the queue.
    if (!first_of_connection || station.connections <= 1) {
        for (const EcosOrder& order : station.take_waiting()) ecos_execute_order(station, order);
        return;
    }
    // A reconnection: what waited is part of what the program last ordered, but for the power.
    bool power_sent = false;
    // The other waiting orders were also recorded when they were given, so resend_layout() covers
    // them and running them here would send them twice. A waiting power order has to go out here,
    // because a power on is not resent.
    for (const EcosOrder& order : station.take_waiting()) {
        if (!std::holds_alternative<PowerOrder>(order)) continue;
        ecos_execute_order(station, order);
        power_sent = true;
    }
    if (const std::size_t count = resend_layout(station, power_sent); count > 0) {
        station.log(Severity::Info, "log.ecos.state_resent", log_params_1("count", decimal_text(count)));
    }
}

void read_s88_modules(EcosShared& station, const EcosMessage& message) {
    std::lock_guard lock(station.station_mutex);
    Context& context = station.context;
    for (const auto& line : message.lines) {
        if (!is_s88_module(line.object_id)) continue;
        const auto ports = first_number_argument(ecos_find_option(line, "ports"));
        // Object 100 becomes module 1. A missing port count is taken as 16 and a larger one than
        // 32 is cut to 32.
        context.s88_modules[line.object_id - 99] = ports ? std::min(*ports, max_s88_ports) : default_s88_ports;
        ecos_send_command(station, command("request", line.object_id, "view"));
        // The reply passes through scan_s88_states(), which has no earlier state to compare with
        // and so reports all ports of the module once.
        ecos_send_command(station, command("get", line.object_id, "state"));
    }
    station.log(Severity::Info, "log.ecos.s88_modules", log_params_1("count", decimal_text(context.s88_modules.size())));
}

// Bit 0 is port 1. With a previous state of 4 and a new one of 5 only port 1 is reported, as port
// 3 was active before. Without a previous state every port is reported, the inactive ones too. The
// caller holds the station lock and has checked that `events` is set.
void report_s88_ports(EcosShared& station, std::uint32_t module, std::uint32_t state,
                      const std::optional<std::uint32_t>& previous) {
    const auto known = station.context.s88_modules.find(module);
    const std::uint32_t ports = known == station.context.s88_modules.end() ? default_s88_ports : known->second;
    for (std::uint32_t port = 1; port <= ports; ++port) {
        const bool active = ((state >> (port - 1)) & 1) != 0;
        if (previous && (((*previous >> (port - 1)) & 1) != 0) == active) continue;
        station.log(Severity::Debug, "log.ecos.sensor",
                    log_params_3("module", decimal_text(module), "port", decimal_text(port), "state",
                                 active ? "true" : "false"));
        (void)station.events->send(HardwareEvent{
            SensorAddress::s88(static_cast<std::uint8_t>(module), static_cast<std::uint8_t>(port)), active,
            EventOrigin::Hardware});
    }
}

void scan_s88_states(EcosShared& station, const EcosMessage& message) {
    for (const auto& line : message.lines) {
        const auto state = first_number_argument(ecos_find_option(line, "state"));
        if (!state || !is_s88_module(line.object_id)) continue;
        // Taken for one line at a time, so orders from other threads can go out between two
        // modules.
        std::lock_guard lock(station.station_mutex);
        if (!station.context.writer) continue;
        const std::uint32_t module = line.object_id - 99;
        std::optional<std::uint32_t> previous;
        if (auto it = station.context.s88_states.find(module); it != station.context.s88_states.end()) {
            previous = it->second;
        }
        // Stored even when nobody receives events. The old value was copied out first, as the
        // report needs both.
        station.context.s88_states[module] = *state;
        if (station.events) report_s88_ports(station, module, *state, previous);
    }
}

void log_refusal(EcosShared& station, std::string what, const EcosMessage& message) {
    station.log(Severity::Warning, "log.ecos.command_failed",
                log_params_3("command", std::move(what), "code", decimal_text(message.code), "text", message.text));
}

// A refused control request also refused what followed it for that locomotive; a refused order
// on a locomotive means that another throttle holds it. Either way what was recorded as sent is
// forgotten, and the next order asks for control again and sends its direction.
void forget_refused(EcosShared& station, const EcosCommand& refused) {
    // Works from the refused command as the station echoed it. With `set`, the base object and the
    // switch manager are left out; the remaining objects this driver sets are locomotives.
    const std::uint32_t object = refused.object_id;
    const bool control = refused.name == "request" && ecos_find_option(refused.options, "control") != nullptr;
    const bool order = refused.name == "set" && object != base_object && object != switch_manager;
    if (!control && !order) return;
    std::lock_guard lock(station.station_mutex);
    Context& context = station.context;
    context.controlled.erase(object);
    // Marks the locomotive so that the next granted control request sends its remembered state
    // again; until then it is listed as uncontrolled.
    context.taken.insert(object);
    // A refused speed or function leaves the recorded direction as it is, because that was set by
    // an earlier command of its own.
    if (control || ecos_find_option(refused.options, "dir") != nullptr) context.directions.erase(object);
    if (control) {
        std::erase_if(context.functions, [&](const auto& entry) { return entry.first.first == object; });
    } else if (const EcosOption* func = ecos_find_option(refused.options, "func"); func && !func->args.empty()) {
        // An index above 255 is ignored: cut to 8 bits, 256 would erase function 0.
        if (const auto index = parse_ecos_number(func->args.front()); index && *index <= 0xFF) {
            context.functions.erase({object, static_cast<std::uint8_t>(*index)});
        }
    }
}

// Another throttle took the locomotive: control is asked for again on the next order.
void forget_lost_control(EcosShared& station, const EcosMessage& message) {
    for (const auto& line : message.lines) {
        const EcosOption* msg = ecos_find_option(line, "msg");
        if (msg == nullptr || std::find(msg->args.begin(), msg->args.end(), "LOST_CONTROL") == msg->args.end()) continue;
        std::lock_guard lock(station.station_mutex);
        // The recorded direction is left alone here and is cleared by resend_locomotive() when
        // control comes back.
        station.context.controlled.erase(line.object_id);
        station.context.taken.insert(line.object_id);
    }
}

// A granted control request gives back a locomotive another throttle had taken.
void note_control_granted(EcosShared& station, const EcosCommand& granted) {
    if (granted.name != "request" || ecos_find_option(granted.options, "control") == nullptr) return;
    std::lock_guard lock(station.station_mutex);
    // The erase tells whether the locomotive had been taken. An ordinary first request finds
    // nothing to erase, so its grant does not send the state a second time.
    if (station.context.writer && station.context.taken.erase(granted.object_id) > 0) {
        resend_locomotive(station, granted.object_id);
    }
}

// The station's status line of its base object tells the track power: GO runs, anything else
// (STOP, SHUTDOWN) does not.
void follow_power(EcosShared& station, const EcosMessage& message) {
    for (const auto& line : message.lines) {
        if (line.object_id != base_object) continue;
        const EcosOption* status = ecos_find_option(line, "status");
        // A base object line without a status value leaves the known power unchanged.
        if (status == nullptr || status->args.empty()) continue;
        std::lock_guard lock(station.power_mutex);
        station.power = status->args.front() == "GO" ? TrackPower::On : TrackPower::Off;
    }
}

void handle_reply(EcosShared& station, const EcosReplyHead& head, const EcosMessage& message) {
    // Replies are matched by the command echoed in their head, so no table of open requests is
    // kept. A head that does not parse can still bring a power status or sensor states.
    const auto parsed = parse_ecos_command(head.command);
    if (message.code != 0) {
        // Forgotten first, so that an order that follows the warning asks for control again.
        if (parsed) forget_refused(station, *parsed);
        log_refusal(station, head.command, message);
        return;
    }
    if (parsed && parsed->name == "queryObjects" && parsed->object_id == locomotive_manager) {
        read_locomotive_list(station, message);
    } else if (parsed && parsed->name == "queryObjects" && parsed->object_id == s88_manager) {
        read_s88_modules(station, message);
    } else {
        if (parsed) note_control_granted(station, *parsed);
        follow_power(station, message);
        scan_s88_states(station, message);
    }
}

void handle_event(EcosShared& station, const EcosEventHead& head, const EcosMessage& message) {
    if (message.code != 0) {
        log_refusal(station, "event " + decimal_text(head.object_id), message);
        return;
    }
    if (head.object_id == locomotive_manager) {
        std::lock_guard lock(station.station_mutex);
        // The event is taken as a sign that the locomotive list changed. The new list arrives as a
        // reply and replaces the old one in read_locomotive_list().
        ecos_send_command(station, command("queryObjects", locomotive_manager, "addr, protocol"));
        return;
    }
    forget_lost_control(station, message);
    follow_power(station, message);
    scan_s88_states(station, message);
}

void handle_message(EcosShared& station, const EcosMessage& message) {
    if (const auto* reply = std::get_if<EcosReplyHead>(&message.head)) {
        handle_reply(station, *reply, message);
    } else {
        // The head has just two alternatives, so this std::get cannot throw.
        handle_event(station, std::get<EcosEventHead>(message.head), message);
    }
}

// ----- the thread ----------------------------------------------------------------------------------

const std::vector<std::string>& start_up_commands() {
    // The view request comes before the query, so a change to the list made after it was read
    // still arrives as an event. The status is asked for at once and then again with each poll.
    static const std::vector<std::string> commands{
        command("request", locomotive_manager, "view"), command("queryObjects", locomotive_manager, "addr, protocol"),
        command("queryObjects", s88_manager, "ports"), command("get", base_object, "status")};
    return commands;
}

// Belongs to the driver thread alone and needs no lock.
struct ThreadState {
    std::shared_ptr<StreamConnection> reading;
    EcosMessageReader reader;
    Clock::time_point connected_at{};
    Clock::time_point next_keep_alive{};
    // The state last written to the log. It starts as Connecting, so that first state is not
    // logged.
    ConnectionState logged = ConnectionState::Connecting;
    std::vector<char> buffer = std::vector<char>(receive_size);
};

// One attempt: on success the connection is the context's writer and the start-up queries are
// out; the reading side is returned.
// The connection's time is taken once it is in place and before its first orders go out: a
// reader who sees those orders sees a time they came after.
std::shared_ptr<StreamConnection> connect_once(EcosShared& station, Clock::time_point& connected_at) {
    // Connects without the station lock, so that neither orders nor the destructor wait for a
    // station that does not answer.
    auto connection =
        station.connect(station.host, station.port, StreamTimeouts{station.timeout, station.read_timeout(), send_timeout});
    if (!connection) {
        // Said once: the attempts repeat every 100 ms while the station cannot be reached.
        if (connection.error() != station.last_failure) {
            LogParams params = station.host_and_port();
            log_params_insert(params, "error", connection.error());
            station.log(Severity::Warning, "log.ecos.connect_failed", std::move(params));
            station.last_failure = connection.error();
        }
        return nullptr;
    }
    station.last_failure.clear();
    std::lock_guard lock(station.station_mutex);
    // Dropped while connecting: the drop has already given everything back.
    if (station.stop) {
        (*connection)->shut_down();
        return nullptr;
    }
    // Also clears what orders may have recorded after the last connection failed, so the new one
    // starts without old control, directions or sensor states.
    ecos_close_connection(station.context);
    station.context.writer = *connection;
    ++station.connections;
    connected_at = station.now();
    for (const auto& line : start_up_commands()) ecos_send_command(station, line);
    station.log(Severity::Debug, "log.ecos.connected", station.host_and_port());
    // One of the start-up sends may have failed and closed the connection; returning it would
    // leave a reading side without a writer.
    if (!station.context.writer) {
        (*connection)->shut_down();
        return nullptr;
    }
    return *connection;
}

void receive_and_handle(EcosShared& station, ThreadState& thread) {
    // Waits without the station lock, so other threads can send in the meantime.
    const StreamReceived got = thread.reading->receive(thread.buffer);
    switch (got.kind) {
        case StreamReceive::Closed:
        // Only the reading side is dropped here; the watch() that follows closes the writer and
        // empties the context.
        case StreamReceive::Failed: thread.reading.reset(); return;
        case StreamReceive::TimedOut: return;
        case StreamReceive::Data: break;
    }
    for (auto& result : ecos_read_bytes(thread.reader, std::string_view(thread.buffer.data(), got.size))) {
        if (!result) {
            // A line that cannot be read does not count as a sign of life: last_message moves only
            // with a complete message.
            station.log(Severity::Debug, "log.ecos.ignored", log_params_1("what", std::move(result.error())));
            continue;
        }
        {
            std::lock_guard lock(station.last_mutex);
            // Set before the message is handled, so orders sent while handling it already find the
            // station Online.
            station.last_message = station.now();
        }
        handle_message(station, *result);
    }
}

void watch(EcosShared& station, ThreadState& thread) {
    const Clock::time_point at = station.now();
    // The silence is counted from the later of the connection time and the last message, because
    // last_message may stem from an earlier connection and would end the new one at once.
    Clock::time_point heard = thread.connected_at;
    {
        std::lock_guard lock(station.last_mutex);
        if (station.last_message && *station.last_message > heard) heard = *station.last_message;
    }
    if (at - heard >= station.timeout) thread.reading.reset();
    // A station that talks but has not sent its list within the timeout is dropped too, since
    // orders would go on waiting.
    if (at - thread.connected_at >= station.timeout) {
        std::lock_guard lock(station.station_mutex);
        if (!station.context.locomotives) thread.reading.reset();
    }
    std::lock_guard lock(station.station_mutex);
    // Brings both sides together: a lost reading side closes the writer, and a writer closed by a
    // failed send drops the reading side. The main loop then connects again.
    if (!thread.reading || !station.context.writer) {
        thread.reading.reset();
        ecos_close_connection(station.context);
        std::lock_guard power_lock(station.power_mutex);
        station.power.reset();
    }
}

// Logs changes of state and not of connections, so a quick reconnection within the timeout leaves
// no entry here.
void follow_state(EcosShared& station, ThreadState& thread) {
    const ConnectionState state = station.connection_state();
    if (state == thread.logged) return;
    thread.logged = state;
    if (state == ConnectionState::Online) {
        station.log(Severity::Info, "log.ecos.online", station.host_and_port());
    } else if (state == ConnectionState::Offline) {
        station.log(Severity::Warning, "log.ecos.offline", station.host_and_port());
        // Orders from the Connecting phase are dropped like those given while Offline, so they do
        // not run late when the station returns.
        const std::size_t dropped = station.take_waiting().size();
        if (dropped > 0) station.log(Severity::Warning, "log.ecos.orders_dropped", log_params_1("count", decimal_text(dropped)));
    }
}

void ecos_thread_main(const std::shared_ptr<EcosShared>& station) {
    if (station->stop) return;
    ThreadState thread;
    for (;;) {
        if (!thread.reading) {
            // Half a line or an open block of the old connection must not be joined to the first
            // bytes of the new one.
            thread.reader = EcosMessageReader{};
            thread.connected_at = station->now();
            // On success connect_once() replaces the time with a later one; on failure the time
            // before the attempt stays.
            thread.reading = connect_once(*station, thread.connected_at);
            thread.next_keep_alive = thread.connected_at + station->poll;
            if (!thread.reading && !station->stop) station->pause(station->read_timeout());
        } else if (station->now() >= thread.next_keep_alive) {
            // Reckoned from now and not from the missed time, so a long delay is followed by one
            // request and not by a burst. The reply also keeps a quiet station Online.
            thread.next_keep_alive = station->now() + station->poll;
            std::lock_guard lock(station->station_mutex);
            ecos_send_command(*station, command("get", base_object, "status"));
        }
        if (thread.reading) {
            receive_and_handle(*station, thread);
            watch(*station, thread);
        }
        // Runs without a connection as well, so failed attempts in a row still lead to the Offline
        // entry.
        follow_state(*station, thread);
        if (station->stop) return;
    }
}

}  // namespace

// Returns 0 for a stop, nothing for an emergency stop and otherwise a step counted from 1.
std::optional<std::uint16_t> ecos_speed_step(std::uint8_t speed, std::uint16_t speed_steps) {
    if (speed_steps == 14 || speed_steps == 28) {
        const std::uint16_t n = speed & 0x0F;
        if (n == 0) return 0;
        if (n == 1) return std::nullopt;
        if (speed_steps == 14) return static_cast<std::uint16_t>(n - 1);
        // With 28 steps bit 4 is the lowest bit of the step: n = 2 gives (4 | 0) - 3 = 1, with bit
        // 4 set it gives 2, and n = 15 with bit 4 set gives 31 - 3 = 28.
        return static_cast<std::uint16_t>(((n * 2) | ((speed >> 4) & 1)) - 3);
    }
    if (speed == 0) return 0;
    if (speed == 1) return std::nullopt;
    return static_cast<std::uint16_t>(speed - 1);
}

// The highest step of each protocol name, in the same counting as ecos_speed_step(), where 0 is
// the stop. An unknown name gives nothing, and the caller then sends the step as it is.
std::optional<std::uint16_t> ecos_protocol_steps(std::string_view protocol) {
    if (protocol == "DCC14" || protocol == "MM14" || protocol == "MMFKT") return 14;
    if (protocol == "DCC28" || protocol == "MM28") return 28;
    if (protocol == "MM27") return 27;
    if (protocol == "SX32") return 31;
    if (protocol == "DCC128") return 126;
    return std::nullopt;
}

std::uint16_t ecos_convert_step(std::uint16_t step, std::uint16_t from, std::uint16_t to) {
    if (step == 0) return 0;
    // Adding half of `from` rounds to the nearest step: 100 of 126 on a scale of 28 is (2800 + 63)
    // / 126 = 22. The largest 16-bit values still fit 32 bits.
    const std::uint32_t scaled = std::uint32_t{step} * to + from / 2;
    // A moving locomotive must not be stopped by rounding: step 1 of 126 on a scale of 14 gives 14
    // + 63 = 77, less than 126, and becomes step 1.
    if (scaled < from) return 1;
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(scaled / from, to));
}

EcosStation::EcosStation(const StationSetup& setup, EcosOptions options) : shared_(std::make_shared<EcosShared>()) {
    // The setup must hold an EcosEndpoint; with another kind std::get throws before the thread
    // exists.
    const auto& endpoint = std::get<EcosEndpoint>(setup.kind);
    EcosShared& s = *shared_;
    s.id = setup.id;
    s.host = endpoint.host;
    s.port = endpoint.port;
    s.poll = setup.status_period;
    s.timeout = setup.offline_after;
    s.created = setup.created;
    s.events = setup.events;
    s.connect = options.connect ? std::move(options.connect) : tcp_stream_connector();
    s.log = options.log ? std::move(options.log) : application_log_sink("ECoS");
    s.now = std::move(options.now);
    if (!s.now) s.now = [] { return Clock::now(); };
    s.pause = std::move(options.pause);
    if (!s.pause) s.pause = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
    // The thread holds its own share of the state, which therefore outlives the station object.
    // All fields must be set before this line.
    std::thread thread([station = shared_]() mutable {
        name_current_thread("ecos-" + station->id);
        ecos_thread_main(station);
    });
    // Detached, so destroying the station does not wait for a connection attempt or a read; the
    // thread ends when it next sees `stop`.
    thread.detach();
}

EcosStation::~EcosStation() {
    EcosShared& s = *shared_;
    // Set before the lock is requested. connect_once() tests it under the same lock, so it either
    // sees the stop and shuts down its new connection, or has already stored a writer that is
    // closed below.
    s.stop = true;
    std::lock_guard lock(s.station_mutex);
    // Leaving the layout stops what the program set moving there before control is given back.
    if (s.context.locomotives && s.context.writer) {
        for (const RememberedDrive& d : s.orders.stops_for_moving()) {
            execute(s, DriveOrder{d.speed, d.forward, d.address, d.speed_steps});
        }
    }
    // A copy, because a failed release empties the context and with it the set being walked.
    const std::set<std::uint32_t> controlled = s.context.controlled;
    for (std::uint32_t object_id : controlled) ecos_send_command(s, text("release", object_id) + ", control)");
    ecos_close_connection(s.context);
}

void EcosStation::set_track_power(bool on) {
    // Recorded before the offline check, so a power off given while the station is away is still
    // repeated by resend_layout() later.
    shared_->orders.record_power(on);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.ecos.track_power", log_params_1("state", on ? "GO" : "STOP"));
    enqueue(*shared_, PowerOrder{on});
}

void EcosStation::set_loco_drive(std::uint16_t address, std::uint8_t speed, bool forward, std::uint16_t speed_steps) {
    // The direction returned by record_drive() takes the place of the argument, in the log and in
    // the order sent.
    forward = shared_->orders.record_drive(address, speed, forward, speed_steps);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.ecos.loco_drive",
                 log_params_3("address", decimal_text(address), "speed", decimal_text(speed), "direction",
                              forward ? "FWD" : "REV"));
    enqueue(*shared_, DriveOrder{speed, forward, address, speed_steps});
}

void EcosStation::set_loco_function(std::uint16_t address, std::uint8_t index, LocoFunctionAction action) {
    shared_->orders.record_function(address, index, action);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.ecos.loco_function",
                 log_params_3("address", decimal_text(address), "index", decimal_text(index), "value",
                              std::string(loco_function_action_text(action))));
    enqueue(*shared_, FunctionOrder{index, action, address});
}

void EcosStation::set_turnout(std::uint16_t address, std::uint8_t output, bool activate) {
    // Switching an output off is neither recorded nor sent; only the activation becomes an order.
    if (!activate) return;
    shared_->orders.record_turnout(address, output, activate);
    if (dropped_while_offline(*shared_)) return;
    shared_->log(Severity::Info, "log.ecos.set_turnout",
                 log_params_2("address", decimal_text(address), "output", output == 0 ? "1" : "2"));
    enqueue(*shared_, AccessoryOrder{address, output});
}

std::map<std::string, ConnectionState> EcosStation::station_statuses() const {
    return {{shared_->id, shared_->connection_state()}};
}

std::map<std::string, TrackPower> EcosStation::track_powers() const {
    // A power state still stored from before the silence is withheld unless the station is Online.
    // The result is also empty until a first status has arrived.
    if (shared_->connection_state() != ConnectionState::Online) return {};
    std::lock_guard lock(shared_->power_mutex);
    if (!shared_->power) return {};
    return {{shared_->id, *shared_->power}};
}

std::set<std::uint16_t> EcosStation::uncontrolled_locomotive_addresses() const {
    std::lock_guard lock(shared_->station_mutex);
    const auto& context = shared_->context;
    std::set<std::uint16_t> addresses;
    // Without a list the object ids in `taken` cannot be turned into addresses, so the answer is
    // empty.
    if (!context.locomotives) return addresses;
    for (const auto& [address, loco] : *context.locomotives) {
        if (context.taken.contains(loco.object_id)) addresses.insert(address);
    }
    return addresses;
}

std::optional<std::set<std::uint16_t>> EcosStation::known_locomotive_addresses() const {
    std::lock_guard lock(shared_->station_mutex);
    // Nothing means that the list is not known yet, while an empty set means that the station has
    // no locomotives.
    if (!shared_->context.locomotives) return std::nullopt;
    std::set<std::uint16_t> addresses;
    for (const auto& entry : *shared_->context.locomotives) addresses.insert(entry.first);
    return addresses;
}

}  // namespace velmora
