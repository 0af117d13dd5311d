/*
 * Declares the accessor for the application's version text.
 */
#pragma once

#include <string_view>

namespace velmora {
std::string_view app_version();
}
