/*
 * Converts the saved window states between a map keyed by window label and JSON text, and moves
 * that text to and from a file. Reading is forgiving: a file that does not open, text that does
 * not parse or a damaged record costs only the states concerned and is not reported as an error.
 * Writing replaces the whole file and does report failure. The member names in read_record and
 * window_states_text must stay the same on both sides.
 */
#include "app/window_state.hpp"

#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/atomic_file.hpp"
#include "platform/json_reader.hpp"
#include "platform/json_writer.hpp"

namespace velmora {

namespace {

std::optional<int> int_member(const nlohmann::json& record, const char* name) {
    auto it = record.find(name);
    // A number written with a fraction, such as 800.5, is refused and not rounded.
    if (it == record.end() || !it->is_number_integer()) return std::nullopt;
    const auto value = it->get<std::int64_t>();
    // Tested on the 64-bit value, before the cast could change it: 3000000000 gives no result.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(value);
}

std::optional<bool> bool_member(const nlohmann::json& record, const char* name) {
    auto it = record.find(name);
    if (it == record.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// All six numbers and four flags must be present with the right type, or the whole record is
// dropped; the defaults in WindowState do not fill gaps. A field added to these tables therefore
// makes records saved without it unreadable. Members not listed here are ignored.
std::optional<WindowState> read_record(const nlohmann::json& record) {
    if (!record.is_object()) return std::nullopt;
    WindowState state;
    struct IntField {
        const char* name;
        int WindowState::*member;
    };
    struct BoolField {
        const char* name;
        bool WindowState::*member;
    };
    for (auto [name, member] : {IntField{"width", &WindowState::width}, IntField{"height", &WindowState::height},
                                IntField{"x", &WindowState::x}, IntField{"y", &WindowState::y},
                                IntField{"prev_x", &WindowState::prev_x}, IntField{"prev_y", &WindowState::prev_y}}) {
        auto value = int_member(record, name);
        if (!value) return std::nullopt;
        state.*member = *value;
    }
    for (auto [name, member] :
         {BoolField{"maximized", &WindowState::maximized}, BoolField{"visible", &WindowState::visible},
          BoolField{"decorated", &WindowState::decorated}, BoolField{"fullscreen", &WindowState::fullscreen}}) {
        auto value = bool_member(record, name);
        if (!value) return std::nullopt;
        state.*member = *value;
    }
    return state;
}

}  // namespace

std::string window_states_text(const WindowStates& states) {
    std::string out;
    JsonWriter w(out, JsonStyle::Pretty);
    w.begin_object();
    // The map is ordered by label, so equal states give equal text.
    for (const auto& [label, s] : states) {
        w.key(label);
        w.begin_object();
        for (auto [name, value] : {std::pair{"width", s.width}, std::pair{"height", s.height}, std::pair{"x", s.x},
                                   std::pair{"y", s.y}, std::pair{"prev_x", s.prev_x}, std::pair{"prev_y", s.prev_y}}) {
            w.key(name);
            w.i64(value);
        }
        for (auto [name, value] : {std::pair{"maximized", s.maximized}, std::pair{"visible", s.visible},
                                   std::pair{"decorated", s.decorated}, std::pair{"fullscreen", s.fullscreen}}) {
            w.key(name);
            w.boolean(value);
        }
        w.end_object();
    }
    w.end_object();
    return out;
}

WindowStates parse_window_states(std::string_view text) {
    WindowStates states;
    auto value = parse_json(text);
    if (!value || !value->is_object()) return states;
    for (const auto& [label, record] : value->items()) {
        // One bad record does not affect the others: its label is left out and the loop goes on.
        if (auto state = read_record(record)) states[label] = *state;
    }
    return states;
}

WindowStates read_window_states(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parse_window_states(text.str());
}

// The file will hold just the windows in `states`, so a caller changing one window has to pass the
// others along as well.
std::expected<void, std::string> write_window_states(const std::filesystem::path& file, const WindowStates& states) {
    return write_file_atomically(file, window_states_text(states));
}

std::string window_state_failure_line(std::string_view error) {
    return "[Window State] Failed to save window state: " + std::string(error) + "\n";
}

}  // namespace velmora
