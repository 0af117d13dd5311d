/*
 * Flattens a command result for the console: a plain string refusal passes unchanged, an
 * I18nMessage becomes its debug text.
 */
#include "console/command_outcome.hpp"

#include <variant>

namespace velmora {

std::expected<void, std::string> console_outcome(const CommandResult& result) {
    if (result) return {};
    if (const auto* text = std::get_if<std::string>(&result.error())) return std::unexpected(*text);
    return std::unexpected(I18nMessage::debug_text(std::get<I18nMessage>(result.error())));
}

}  // namespace velmora
