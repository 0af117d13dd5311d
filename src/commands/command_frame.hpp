#pragma once

// What every command shares: the forms of its answer and of its errors, the decoding of its
// arguments from the call's payload, and the window title that follows the project's path and
// dirty flag.

#include <concepts>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/i18n_message.hpp"
#include "base/translations.hpp"
#include "model/metadata.hpp"
#include "model/scale.hpp"
#include "platform/shell.hpp"
#include "project/document/read_rules.hpp"
#include "services/command_result.hpp"

namespace velmora {

struct Project;

// The error reply of a localisable message: its {key, params} object.
nlohmann::json i18n_message_to_invoke_error(I18nMessage message);

// The error reply of any refusal: a text as a JSON string, a message as {key, params}.
nlohmann::json command_error_value(CommandError error);

// ---------------------------------------------------------------------------------------------
// Error texts of the dispatch

// "state not managed for field `{param}` on command `{command}`. You must call `.manage()` ..."
std::string state_not_managed_error(std::string_view parameter, std::string_view command);
// The reasons inside the invalid-arguments text.
std::string missing_key_reason(std::string_view command, std::string_view key);
std::string bytes_payload_reason(std::string_view command, std::string_view key);

// ---------------------------------------------------------------------------------------------
// Arguments

// The arguments of one call as the decoders see them: the payload is normally an object of
// arguments by camelCase key; a binary value stands for a raw-bytes payload.
struct CommandArgs {
    std::string_view command;
    const nlohmann::json& payload;
};

template <class Reader>
using reader_value_t = typename std::invoke_result_t<Reader&, const nlohmann::json&>::value_type;

// A decoded argument, or its failure as the full invalid-arguments text.
template <class T>
using DecodeResult = std::expected<T, std::string>;

namespace frame_detail {
std::string invalid_args(const CommandArgs& args, std::string_view key, std::string_view reason);
// The member under `key` when the payload is an object holding it, else null.
const nlohmann::json* find_member(const nlohmann::json& payload, std::string_view key);
}  // namespace frame_detail

// A required argument: the key must be present (null is handed to the reader, which normally
// refuses it) and the reader must accept its value.
template <class Reader>
DecodeResult<reader_value_t<Reader>> decode_arg(const CommandArgs& args, std::string_view key, Reader&& reader) {
    if (args.payload.is_binary()) {
        return std::unexpected(frame_detail::invalid_args(args, key, bytes_payload_reason(args.command, key)));
    }
    const nlohmann::json* value = frame_detail::find_member(args.payload, key);
    if (!value) return std::unexpected(frame_detail::invalid_args(args, key, missing_key_reason(args.command, key)));
    auto decoded = reader(*value);
    if (!decoded) return std::unexpected(frame_detail::invalid_args(args, key, decoded.error()));
    return std::move(*decoded);
}

// An optional argument: absent when the key is missing, holds null or the payload is not an
// object; a raw-bytes payload still fails.
template <class Reader>
DecodeResult<std::optional<reader_value_t<Reader>>> decode_optional_arg(const CommandArgs& args, std::string_view key,
                                                                        Reader&& reader) {
    if (args.payload.is_binary()) {
        return std::unexpected(frame_detail::invalid_args(args, key, bytes_payload_reason(args.command, key)));
    }
    const nlohmann::json* value = frame_detail::find_member(args.payload, key);
    if (!value || value->is_null()) return std::optional<reader_value_t<Reader>>{};
    auto decoded = reader(*value);
    if (!decoded) return std::unexpected(frame_detail::invalid_args(args, key, decoded.error()));
    return std::optional(std::move(*decoded));
}

// The named decoders of the project commands.
DecodeResult<std::uint16_t> decode_u16_arg(const CommandArgs& args, std::string_view key);
DecodeResult<Scale> decode_scale_arg(const CommandArgs& args, std::string_view key);
DecodeResult<std::optional<double>> decode_optional_f64_arg(const CommandArgs& args, std::string_view key);
DecodeResult<std::optional<bool>> decode_optional_bool_arg(const CommandArgs& args, std::string_view key);

// A reader of a JSON array whose elements `element` reads, for list arguments.
template <class Reader>
auto list_of(Reader element) {
    return [element](const nlohmann::json& value) { return read_sequence(value, element); };
}

// ---------------------------------------------------------------------------------------------
// The window title and the common end of a change

// Sets the title of the main window from the path (its file name when that is an ordinary,
// valid UTF-8 name, else the whole text; the untitled text without a path) and the dirty flag,
// in the current language. Without a window it does nothing; it never fails.
void refresh_window_title(const AppHandle& app, const std::optional<std::string>& path, bool dirty);

// The title text itself, for the language given.
std::string window_title_text(Locale locale, const std::optional<std::string>& path, bool dirty);

// The end of every successful change, under the project lock: dirty, and the title says so.
void mark_project_changed(const AppHandle& app, Project& project);

}  // namespace velmora
