#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/shell.hpp"
#include "services/shell_errors.hpp"

namespace velmora {

// The page's arguments text of one call as a JSON value. Text that our reader refuses (nested
// too deep, a lone surrogate) fails the call with the "invalid args" text under the key "args",
// saying why, instead of reaching the command as a null that reads as missing keys.
std::expected<nlohmann::json, std::string> parse_bridge_payload(std::string_view command, std::string_view json_text);

// Serves one call from the page: shell services under "plugin:" (those of the grant set only),
// the application's commands otherwise. A command that the handler does not take is rejected
// with the shell's error naming it.
void route_invocation(Invocation invocation, const std::function<bool(Invocation&)>& command_handler);

// The file chosen in a save dialog, with the first filter's extension added when its name has
// none of the filters' extensions (compared without case), as desktop applications do: a
// layout typed as "station" is saved as "station.vlm", which the open dialog shows later. A
// dialog without filters, or with an "*" extension, keeps the name as chosen.
std::string with_filter_extension(std::string path, const std::vector<FileFilter>& filters);

// Opens an address in the desktop's handler when the opener rule allows it. Under automation
// the address is written to the log instead, so no browser starts during the tests.
std::expected<void, std::string> open_external(const AppHandle& app, const std::string& url);

}  // namespace velmora
