#pragma once

// The console's command language: one line in, one answer out. Commands look everything up
// again in the current project, so a project opened in between is used at once.

#include <optional>
#include <string>
#include <string_view>

#include "console/console_context.hpp"

namespace velmora {

// Interprets one line. Only a wrong line gives an error; nothing throws.
ConsoleReply execute_console_command(ConsoleContext& context, std::string_view line);

// Interprets one line and shows the answer on standard output; false once the console ends.
bool handle_console_line(ConsoleContext& context, std::string_view line);

// What the console shows for a reply: a text without its trailing white space, or an error,
// each with one newline; nothing for an exit or an empty text.
std::optional<std::string> console_reply_display(const ConsoleReply& reply);

// The help text, one newline after each of its lines.
std::string console_help_text();

}  // namespace velmora
