#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The back end's own language, for the few texts it shows itself (menu, window title, the
// unsaved-changes question, a refused turnout switch).
enum class Locale { English, French };

// French for "fr" and every "fr-*" tag, whatever the case, so page, menu and titles agree;
// English for anything else.
Locale locale_from_language_tag(std::string_view tag);

// The back end's text for a key, or the key itself when the table does not have it.
std::string translate(Locale locale, std::string_view key);

// Every key of the table, in byte order.
std::vector<std::string_view> translation_keys();

// The current language, shared through the application's registry. Hold the lock only to copy.
struct SharedLocale {
    mutable std::mutex mutex;
    Locale locale = Locale::English;

    Locale get() const {
        std::lock_guard lock(mutex);
        return locale;
    }
    void set(Locale value) {
        std::lock_guard lock(mutex);
        locale = value;
    }
};

}  // namespace velmora
