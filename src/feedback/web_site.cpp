/*
 * Chooses the site's base address, with the environment ahead of the build's setting, and joins
 * paths to it.
 */
#include "feedback/web_site.hpp"

#include <cstdlib>

namespace velmora {

std::string web_site_base_url() {
    // A staging or mirror site, without rebuilding the program.
    if (const char* base = std::getenv("VELMORA_WEB_SITE_URL"); base != nullptr && *base != '\0') return base;
    return std::string(built_web_site_base_url());
}

std::string_view built_web_site_base_url() {
    return VELMORA_WEB_SITE_URL;
}

std::string_view support_email_address() {
    return VELMORA_SUPPORT_EMAIL;
}

// Slashes ending the base are dropped, so "base/" and "base" with "/latest.json" both give
// "base/latest.json".
std::string web_site_url(std::string_view base_url, std::string_view path) {
    while (base_url.ends_with('/')) base_url.remove_suffix(1);
    return std::string(base_url) + std::string(path);
}

}  // namespace velmora
