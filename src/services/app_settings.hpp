#pragma once

#include <mutex>

namespace velmora {

// What the View menu shows and the page follows. Kept in memory for the run only.
struct ViewFlags {
    bool console_visible = true;
    bool level_picker_visible = false;
    bool scenery_visible = true;
    bool operator==(const ViewFlags&) const = default;
};

// The view flags shared through the application's registry. Hold the lock only to copy or
// change them.
struct SharedAppSettings {
    mutable std::mutex mutex;
    ViewFlags flags;

    ViewFlags get() const {
        std::lock_guard lock(mutex);
        return flags;
    }
};

}  // namespace velmora
