#pragma once

#include <memory>

#include "platform/shell.hpp"

namespace velmora {

// The desktop shell on GTK 3 and WebKitGTK 4.1.
std::unique_ptr<ShellRuntime> make_gtk_runtime();

}  // namespace velmora
