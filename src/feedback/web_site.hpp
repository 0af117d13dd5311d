#pragma once

// The product's web site: the feedback endpoint and the release description live under its
// base address.

#include <string>
#include <string_view>

namespace velmora {

// The base address, e.g. "https://velmora.app": the environment's VELMORA_WEB_SITE_URL when it
// is set, else the build's.
std::string web_site_base_url();
// The address the build was configured with.
std::string_view built_web_site_base_url();
std::string_view support_email_address();

// The base address joined with a path that begins with "/".
std::string web_site_url(std::string_view base_url, std::string_view path);

}  // namespace velmora
