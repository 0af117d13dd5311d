#pragma once

#include <string>
#include <string_view>

namespace velmora {

// Appends the text in double quotes as a debug form shows it: quotes, backslashes and control
// characters escaped, everything else as it stands.
void append_debug_quoted(std::string& out, std::string_view text);

}  // namespace velmora
