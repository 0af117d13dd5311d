#pragma once

#include <string>
#include <string_view>

namespace velmora {

// A menu accelerator such as "CmdOrCtrl+Shift+S" in GTK's syntax, "<Control><Shift>s".
// "CmdOrCtrl" is the Control key on Linux. Empty for an empty text.
std::string gtk_accelerator_text(std::string_view accelerator);

}  // namespace velmora
