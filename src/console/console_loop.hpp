#pragma once

// The terminal console: a line editor with recall when the process has a terminal, plain
// lines otherwise. What a line does is the interpreter's business; the loop writes only the
// prompt.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console_context.hpp"
#include "model/project.hpp"

namespace velmora {

inline constexpr std::string_view console_prompt = "> ";
inline constexpr std::size_t console_history_size = 100;

// True to read on, false when the line ended the console.
using ConsoleLineHandler = std::function<bool(ConsoleContext&, std::string_view line)>;

// The editor's recall history: at most 100 lines, the oldest dropped; neither an empty line
// nor a repeat of the most recent one is added.
class ConsoleHistory {
public:
    // True when the line was added.
    bool add(std::string_view line);
    const std::vector<std::string>& lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

// TERM values for which the editor reads plain lines with a prompt (letter case ignored).
bool console_terminal_unsupported(std::string_view term);

// The loop on the process's standard streams and terminal, until the console ends.
void run_console_with(ConsoleContext& context, const ConsoleLineHandler& handle);
void run_console(ProjectHandle project);

// The console thread's entry.
void console_thread_main(ProjectHandle project);
void start_console_thread(ProjectHandle project);

}  // namespace velmora
