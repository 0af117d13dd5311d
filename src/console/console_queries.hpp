#pragma once

// The console's "get": one read-only question about the open project or its command station.

#include <span>
#include <string_view>

#include "console/console_context.hpp"
#include "model/project.hpp"

namespace velmora {

// Takes the project lock for the whole answer. Word 0 is "get".
ConsoleReply run_console_query(SharedProject& shared, std::span<const std::string_view> words);

// The same, under the caller's lock.
ConsoleReply answer_console_query(const Project& project, std::span<const std::string_view> words);

}  // namespace velmora
