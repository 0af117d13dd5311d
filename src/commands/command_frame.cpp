#include "commands/command_frame.hpp"

#include <filesystem>

#include "model/project.hpp"
#include "platform/json_writer.hpp"
#include "platform/utf8.hpp"
#include "project/document/metadata_reader.hpp"
#include "services/shell_errors.hpp"

namespace velmora {

nlohmann::json i18n_message_to_invoke_error(I18nMessage message) {
    return I18nMessage::to_json(std::move(message));
}

nlohmann::json command_error_value(CommandError error) {
    if (auto* text = std::get_if<std::string>(&error)) return std::move(*text);
    return i18n_message_to_invoke_error(std::get<I18nMessage>(std::move(error)));
}

std::string state_not_managed_error(std::string_view parameter, std::string_view command) {
    return "state not managed for field `" + std::string(parameter) + "` on command `" + std::string(command) +
           "`. You must call `.manage()` before using this command";
}

std::string missing_key_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " missing required key " + std::string(key);
}

std::string bytes_payload_reason(std::string_view command, std::string_view key) {
    return "command " + std::string(command) + " expected a value for key " + std::string(key) +
           " but the IPC call used a bytes payload";
}

namespace frame_detail {

std::string invalid_args(const CommandArgs& args, std::string_view key, std::string_view reason) {
    return invalid_args_error(args.command, key, reason);
}

const nlohmann::json* find_member(const nlohmann::json& payload, std::string_view key) {
    if (!payload.is_object()) return nullptr;
    const auto& object = payload.get_ref<const nlohmann::json::object_t&>();
    auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

}  // namespace frame_detail

DecodeResult<std::uint16_t> decode_u16_arg(const CommandArgs& args, std::string_view key) {
    return decode_arg(args, key, read_u16);
}

DecodeResult<Scale> decode_scale_arg(const CommandArgs& args, std::string_view key) {
    return decode_arg(args, key, scale_from_value);
}

DecodeResult<std::optional<double>> decode_optional_f64_arg(const CommandArgs& args, std::string_view key) {
    return decode_optional_arg(args, key, read_f64);
}

DecodeResult<std::optional<bool>> decode_optional_bool_arg(const CommandArgs& args, std::string_view key) {
    return decode_optional_arg(args, key, read_bool);
}

namespace {

// The file name when the last component is an ordinary name ("." and ".." and a trailing
// separator are not) that is valid UTF-8; otherwise the whole path text.
std::string shown_name(const std::string& path) {
    std::string name = std::filesystem::path(path).filename().string();
    if (name.empty() || name == "." || name == ".." || !is_valid_utf8(name)) return path;
    return name;
}

}  // namespace

std::string window_title_text(Locale locale, const std::optional<std::string>& path, bool dirty) {
    std::string name = path ? shown_name(*path) : translate(locale, "window.untitled");
    return translate(locale, "window.title") + " - " + name + (dirty ? "*" : "");
}

void refresh_window_title(const AppHandle& app, const std::optional<std::string>& path, bool dirty) {
    if (!app) return;
    Locale locale = Locale::English;
    if (auto shared = app.state().get<SharedLocale>()) locale = shared->get();
    app.shell().set_title(window_title_text(locale, path, dirty));
}

void mark_project_changed(const AppHandle& app, Project& project) {
    project.dirty = true;
    refresh_window_title(app, project.file_path, project.dirty);
}

}  // namespace velmora
