/*
 * Sizes the main window at start and saves its state after it has been moved or resized. The
 * sizing runs on a thread of its own that polls the scale factors, then posts the actual change to
 * the main thread, where the metrics are read afresh. Saving goes through one process-wide timer
 * that each change restarts, so a drag ends in one save instead of many.
 */
#include "app/window_geometry.hpp"

#include <unistd.h>

#include <cmath>
#include <memory>
#include <mutex>

#include "base/threads.hpp"
#include "app/window_state.hpp"
#include "platform/restartable_timer.hpp"

namespace velmora {

namespace {

constexpr PhysicalSize fallback_inner_size{1600, 1000};

// The option counts content only, in logical pixels, while the result includes the decorations.
// With scale 2, inner 1600 and outer 1640, an option of 1000 gives 1000 + 20 = 1020, and no option
// gives 800 + 20 = 820.
double dimension(std::optional<double> option, double inner, double outer, double scale) {
    return option.value_or(inner / scale) + (outer - inner) / scale;
}

}  // namespace

LogicalSize window_size_to_apply(const WindowSizeOptions& options, const WindowMetrics& metrics) {
    const double scale = metrics.scale_factor.value_or(1.0);
    const PhysicalSize inner = metrics.inner_size.value_or(fallback_inner_size);
    // Without an outer size the decorations count as zero.
    const PhysicalSize outer = metrics.outer_size.value_or(inner);
    return {dimension(options.width, inner.width, outer.width, scale),
            dimension(options.height, inner.height, outer.height, scale)};
}

void apply_window_size(const AppHandle& app, const WindowSizeOptions& options) {
    auto metrics = app.shell().window_metrics();
    if (!metrics) return;
    app.shell().set_size(window_size_to_apply(options, *metrics));
}

int window_size_thread_main(const WindowSizeOptions& options, const AppHandle& app,
                            const std::function<void(std::chrono::milliseconds)>& sleep) {
    int waits = 0;
    for (;;) {
        auto metrics = app.shell().window_metrics();
        if (metrics) {
            const double window = metrics->scale_factor.value_or(1.0);
            const double monitor = metrics->monitor_scale_factor.value_or(1.0);
            if (std::abs(window - monitor) < 0.001 || waits >= window_settle_max_waits) break;
        }
        ++waits;
        sleep(window_settle_poll);
    }
    (void)app.shell().post_to_main([app, options] { apply_window_size(app, options); });
    return waits;
}

void start_window_size_thread(const WindowSizeOptions& options, const AppHandle& app) {
    // With neither option the window keeps its size and no thread is started.
    if (!options.width && !options.height) return;
    spawn_detached([options, app] { window_size_thread_main(options, app, sleep_on_monotonic_clock); });
}

void save_window_state_now(const AppHandle& app) {
    if (auto saved = app.shell().save_window_state(); !saved) {
        const std::string line = window_state_failure_line(saved.error());
        (void)::write(2, line.data(), line.size());
    }
}

void note_window_change(const AppHandle& app) {
    // One timer for the process; it holds the application only through the latest change.
    static std::mutex mutex;
    static AppHandle latest;
    static RestartableTimer* timer = new RestartableTimer(window_state_save_delay, [] {
        AppHandle app_now;
        {
            std::lock_guard lock(mutex);
            // Copied under the lock and used after it, so a slow save does not block
            // note_window_change.
            app_now = latest;
        }
        if (app_now) save_window_state_now(app_now);
    });
    {
        std::lock_guard lock(mutex);
        latest = app;
    }
    // Restarted only after `latest` is set, so the save this leads to finds the new handle.
    timer->restart();
}

}  // namespace velmora
