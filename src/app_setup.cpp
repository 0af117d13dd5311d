#include "app_setup.hpp"

#include "logger.hpp"

namespace velmora {

void setup_app(const AppHandle& app, std::optional<double> width, std::optional<double> height) {
    // 1. From here on every log entry also reaches the interface.
    set_log_app_handle(app);
    // 2.
    log_info("log.system.started", {}, "System");
    // The window size options are applied by the window-size thread, which is not built yet.
    (void)width;
    (void)height;
}

}  // namespace velmora
