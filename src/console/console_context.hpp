#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "model/project.hpp"

namespace velmora {

class ConsoleBridge;

// What the console keeps between lines.
struct ConsoleContext {
    std::vector<std::string> history;  // the recorded lines, oldest first
    ProjectHandle project;
    std::shared_ptr<ConsoleBridge> bridge;  // empty: the application's bridge is used
};

// The answer to one line.
struct ConsoleReply {
    enum class Kind : std::uint8_t { Text, Error, Exit };
    Kind kind = Kind::Text;
    std::string text;
    bool operator==(const ConsoleReply&) const = default;

    static ConsoleReply answer(std::string text) { return {Kind::Text, std::move(text)}; }
    static ConsoleReply error(std::string text) { return {Kind::Error, std::move(text)}; }
    static ConsoleReply exit() { return {Kind::Exit, {}}; }
};

}  // namespace velmora
