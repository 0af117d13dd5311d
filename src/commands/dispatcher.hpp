#pragma once

// The table of named commands and the dispatch of one call from the page. Each command group
// adds its rows from its own file (see command_groups.hpp); a row declares its parameters in
// order, and the dispatcher decodes them, runs the body at once or on the asynchronous pool, and
// answers the call exactly once.
//
//     add_command(table, "get_track", Runs::Direct,
//                 [](SharedProject& shared, std::uint32_t id) -> CommandResult { ... },
//                 state<SharedProject>("state"), arg("id", read_u32));

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "commands/command_frame.hpp"
#include "platform/shell.hpp"

namespace velmora {

enum class Runs : std::uint8_t { Direct, Async };

// One declared parameter, as the table shows it.
struct ParameterSpec {
    enum class Kind : std::uint8_t { Argument, State, App, Window };
    Kind kind = Kind::Argument;
    std::string name;  // the argument's key or the state's parameter name; empty for App and Window
    bool optional = false;
    bool operator==(const ParameterSpec&) const = default;
};

struct CommandRow {
    std::string name;
    Runs runs = Runs::Direct;
    std::vector<ParameterSpec> parameters;
    // Decodes the parameters from the call, runs the body and answers the reply.
    std::function<void(Invocation&)> serve;
};

class CommandTable {
public:
    // False, and the row is dropped, when a row of that name is there already.
    bool add(CommandRow row);
    const CommandRow* find(std::string_view name) const;
    std::vector<const CommandRow*> rows() const;  // in name order
    std::size_t size() const { return rows_.size(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, CommandRow, Hash, std::equal_to<>> rows_;
};

// The window the call came from.
struct CallingWindow {
    AppHandle app;
    std::string label;
};

// ---------------------------------------------------------------------------------------------
// Parameter declarations

namespace params {

template <class Reader>
struct Argument {
    std::string_view key;
    Reader reader;
};
template <class Reader>
struct OptionalArgument {
    std::string_view key;
    Reader reader;
};
template <class S>
struct State {
    std::string_view name;
};
struct App {};
struct Window {};

}  // namespace params

// An argument under its camelCase key, read by `reader` (any reader of read_rules.hpp and the
// document readers: a function from a JSON value to ReadResult<T>). The body receives T.
template <class Reader>
params::Argument<std::decay_t<Reader>> arg(std::string_view key, Reader&& reader) {
    return {key, std::forward<Reader>(reader)};
}
// The body receives std::optional<T>: empty for a missing key, a null or a non-object payload.
template <class Reader>
params::OptionalArgument<std::decay_t<Reader>> optional_arg(std::string_view key, Reader&& reader) {
    return {key, std::forward<Reader>(reader)};
}
// Managed state registered under type S; the body receives S&. `name` only names the
// parameter in the error when S was never registered.
template <class S>
params::State<S> state(std::string_view name) {
    return {name};
}
// The body receives const AppHandle&.
inline params::App app_handle() { return {}; }
// The body receives const CallingWindow&.
inline params::Window calling_window() { return {}; }

namespace dispatch_detail {

template <class P>
struct Param;

template <class Reader>
struct Param<params::Argument<Reader>> {
    using Held = reader_value_t<Reader>;
    static ParameterSpec spec(const params::Argument<Reader>& p) {
        return {ParameterSpec::Kind::Argument, std::string(p.key), false};
    }
    static DecodeResult<Held> decode(const Invocation& inv, const params::Argument<Reader>& p) {
        return decode_arg(CommandArgs{inv.command, inv.payload}, p.key, p.reader);
    }
    static Held& pass(Held& held) { return held; }
};

template <class Reader>
struct Param<params::OptionalArgument<Reader>> {
    using Held = std::optional<reader_value_t<Reader>>;
    static ParameterSpec spec(const params::OptionalArgument<Reader>& p) {
        return {ParameterSpec::Kind::Argument, std::string(p.key), true};
    }
    static DecodeResult<Held> decode(const Invocation& inv, const params::OptionalArgument<Reader>& p) {
        return decode_optional_arg(CommandArgs{inv.command, inv.payload}, p.key, p.reader);
    }
    static Held& pass(Held& held) { return held; }
};

template <class S>
struct Param<params::State<S>> {
    using Held = std::shared_ptr<S>;
    static ParameterSpec spec(const params::State<S>& p) {
        return {ParameterSpec::Kind::State, std::string(p.name), false};
    }
    static DecodeResult<Held> decode(const Invocation& inv, const params::State<S>& p) {
        std::shared_ptr<S> found = inv.app ? inv.app.state().template get<S>() : nullptr;
        if (!found) return std::unexpected(state_not_managed_error(p.name, inv.command));
        return found;
    }
    static S& pass(Held& held) { return *held; }
};

template <>
struct Param<params::App> {
    using Held = AppHandle;
    static ParameterSpec spec(const params::App&) { return {ParameterSpec::Kind::App, "", false}; }
    static DecodeResult<Held> decode(const Invocation& inv, const params::App&) { return inv.app; }
    static const AppHandle& pass(const Held& held) { return held; }
};

template <>
struct Param<params::Window> {
    using Held = CallingWindow;
    static ParameterSpec spec(const params::Window&) { return {ParameterSpec::Kind::Window, "", false}; }
    static DecodeResult<Held> decode(const Invocation& inv, const params::Window&) {
        return CallingWindow{inv.app, "main"};
    }
    static const CallingWindow& pass(const Held& held) { return held; }
};

// Sends the body's answer: success as the value's JSON text, a refusal as its error value.
void answer(Reply& reply, CommandResult result);

// GCC 12 at -O3 takes the destruction of a decoded argument's error text, inlined into the
// fold below, for a free of the stack object that holds it: a false -Wfree-nonheap-object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
template <class Body, class... P, std::size_t... I>
void serve(Invocation& inv, const Body& body, const std::tuple<P...>& declared, std::index_sequence<I...>) {
    std::tuple<std::optional<typename Param<P>::Held>...> held;
    std::string error;
    // In declared order; the first failure ends the call before the body runs.
    bool decoded = ([&] {
        auto value = Param<P>::decode(inv, std::get<I>(declared));
        if (!value) {
            error = std::move(value.error());
            return false;
        }
        std::get<I>(held).emplace(std::move(*value));
        return true;
    }() && ...);
    if (!decoded) {
        inv.reply.reject(nlohmann::json(std::move(error)));
        return;
    }
    answer(inv.reply, CommandResult(body(Param<P>::pass(*std::get<I>(held))...)));
}
#pragma GCC diagnostic pop

}  // namespace dispatch_detail

// Builds the row of a command whose body takes the decoded parameters, in the declared order,
// and returns a CommandResult.
template <class Body, class... P>
CommandRow make_command_row(std::string_view name, Runs runs, Body body, P... declared) {
    CommandRow row;
    row.name = std::string(name);
    row.runs = runs;
    row.parameters = {dispatch_detail::Param<P>::spec(declared)...};
    row.serve = [body = std::move(body), declared = std::make_tuple(std::move(declared)...)](Invocation& inv) {
        dispatch_detail::serve(inv, body, declared, std::index_sequence_for<P...>{});
    };
    return row;
}

// Adds the row; false when the name was taken already.
template <class Body, class... P>
bool add_command(CommandTable& table, std::string_view name, Runs runs, Body body, P... declared) {
    return table.add(make_command_row(name, runs, std::move(body), std::move(declared)...));
}

// Serves calls from one table. Direct commands run on the calling thread; an asynchronous one
// is handed whole to `run_async` and answered from there.
class Dispatcher {
public:
    using AsyncRunner = std::function<void(std::function<void()>)>;
    Dispatcher(std::shared_ptr<const CommandTable> table, AsyncRunner run_async);

    // True when the name is a command of the table: the call is then answered exactly once (an
    // asynchronous one after this returns). False leaves the invocation unanswered.
    bool dispatch(Invocation& invocation) const;

private:
    std::shared_ptr<const CommandTable> table_;
    AsyncRunner run_async_;
};

// The application's table: every command group's rows, built on first use.
std::shared_ptr<const CommandTable> application_command_table();

}  // namespace velmora
