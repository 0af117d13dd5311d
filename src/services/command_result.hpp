#pragma once

// What a command answers, as the dispatcher and the console read it.

#include <concepts>
#include <expected>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

#include <nlohmann/json.hpp>

#include "base/i18n_message.hpp"

namespace velmora {

// A command's refusal: a plain text (an English message or a translation key) or a message
// that the interface translates with its parameters.
using CommandError = std::variant<std::string, I18nMessage>;

// A command's success value: a value tree, or JSON text that one of the writers produced
// already (large replies skip the tree).
class CommandValue {
public:
    CommandValue() = default;
    template <class T>
        requires(!std::same_as<std::remove_cvref_t<T>, CommandValue> && std::constructible_from<nlohmann::json, T &&>)
    CommandValue(T&& value) : value_(std::forward<T>(value)) {}

    static CommandValue from_text(std::string json_text);

    // The reply text: the tree written with the program's JSON writer, or the text as given.
    std::string to_text() const;

    // The tree; null for a value given as text.
    const nlohmann::json& tree() const { return value_; }

private:
    nlohmann::json value_;
    std::optional<std::string> text_;
};

using CommandResult = std::expected<CommandValue, CommandError>;

}  // namespace velmora
