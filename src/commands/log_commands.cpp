// The log as the page's console shows it, and the greeting.

#include <string>
#include <vector>

#include "base/logger.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "project/document/read_rules.hpp"

namespace velmora {
namespace {

CommandResult get_log_history() {
    // The loop works on this local copy of the history, so entries logged meanwhile do not reach
    // the reply.
    const std::vector<LogEntry> entries = log_history_snapshot();
    std::string text = "[";
    for (const LogEntry& entry : entries) {
        // With only the opening bracket written the size is 1, so the first entry gets no comma:
        // two entries give [a,b], an empty history gives [].
        if (text.size() > 1) text += ',';
        LogEntry::serialize(entry, text);
    }
    text += ']';
    return CommandValue::from_text(std::move(text));
}

CommandResult greet(const std::string& name) { return "Hello, " + name + "! You've been greeted from C++!"; }

}  // namespace

void register_log_commands(CommandTable& table) {
    add_command(table, "get_log_history", Runs::Direct, get_log_history);
    add_command(table, "greet", Runs::Direct, greet, arg("name", read_string));
}

}  // namespace velmora
