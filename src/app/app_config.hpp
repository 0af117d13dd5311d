#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/shell.hpp"

namespace velmora {

inline constexpr std::string_view product_name = "Velmora";
inline constexpr std::string_view app_identifier = "com.velmora.main";
inline constexpr std::string_view package_name = "velmora";
inline constexpr std::string_view app_description = "Design a model railway layout in 3D and run it";
inline constexpr std::string_view app_scheme = "velmora";
inline constexpr std::string_view app_origin = "velmora://localhost";
inline constexpr std::string_view main_window_label = "main";
inline constexpr int window_icon_size = 32;
// The front end's development server; only a build made for it loads the page from there.
inline constexpr std::string_view dev_server_origin = "http://localhost:1420";

// True in a build configured to load the page from the development server.
bool uses_dev_server();

// The window's icon: 32 x 32 pixels, four bytes (RGBA) each.
std::span<const std::uint8_t> window_icon_rgba();

// True for a shell command of the grant set of the window "main", such as "plugin:app|version".
bool shell_command_granted(std::string_view command);

// The opener opens only mailto:, tel:, http:// and https:// addresses.
bool opener_allows(std::string_view url);

// True when the address belongs to the application's own pages (in a development-server
// build, the development address too).
bool is_app_origin_url(std::string_view url);

// The built-in configuration: identity, the window "main", the embedded files.
AppContext build_app_context(const EmbeddedFileTable& files, bool automation);

}  // namespace velmora
