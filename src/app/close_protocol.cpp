/*
 * Decides what happens when the window is asked to close, going by the project's dirty flag. A
 * clean project goes straight to exit_after_cleanup. Otherwise a numbered request goes to the page
 * and a watch thread sleeps, then stops if CloseRequests shows an acknowledgement; if not, it
 * checks the project again and asks with the shell's dialog. The main thread and the watch share
 * the registered project, read under its mutex, and the atomic counters.
 */
#include "app/close_protocol.hpp"

#include <unistd.h>

#include <future>
#include <memory>
#include <mutex>

#include "base/threads.hpp"
#include "services/close_request.hpp"
#include "base/translations.hpp"
#include "app/window_geometry.hpp"
#include "project/autosave.hpp"
#include "model/project.hpp"
#include "stations/station_factory.hpp"

namespace velmora {

namespace {

bool project_dirty(const AppHandle& app) {
    auto shared = app.state().get<SharedProject>();
    if (!shared) return false;
    std::lock_guard lock(shared->mutex);
    return shared->project.dirty;
}

// The answer of the native dialog. A dialog that goes away without one counts as Cancel, so
// the work is kept.
bool ask_unsaved_changes(const AppHandle& app, Locale locale) {
    struct Answer {
        std::promise<bool> promise;
        std::once_flag once;
        void give(bool ok) {
            std::call_once(once, [&] { promise.set_value(ok); });
        }
    };
    // Answers Cancel from its destructor. The callback holds a reference, so a dialog dropped
    // without calling back destroys the last one and the waiting future gets false; after a real
    // answer, call_once turns this into a no-op.
    struct CancelUnlessAnswered {
        explicit CancelUnlessAnswered(std::shared_ptr<Answer> a) : answer(std::move(a)) {}
        CancelUnlessAnswered(const CancelUnlessAnswered&) = delete;
        CancelUnlessAnswered& operator=(const CancelUnlessAnswered&) = delete;
        ~CancelUnlessAnswered() { answer->give(false); }
        std::shared_ptr<Answer> answer;
    };
    auto answer = std::make_shared<Answer>();
    auto answered = answer->promise.get_future();
    auto guard = std::make_shared<CancelUnlessAnswered>(answer);
    MessageDialog dialog{MessageKind::Warning, translate(locale, "window.title"),
                         translate(locale, "dialog.unsaved_changes"), true};
    app.shell().show_message(std::move(dialog), [answer, guard](bool ok) mutable {
        answer->give(ok);
        guard.reset();
    });
    // Without this the local reference would keep the guard alive during get(), and a dropped
    // dialog would block the thread for good.
    guard.reset();
    return answered.get();
}

}  // namespace

CloseSeams system_close_seams() { return {sleep_on_monotonic_clock, spawn_detached}; }

bool handle_close_requested(const AppHandle& app, const CloseSeams& seams) {
    if (!project_dirty(app)) {
        exit_after_cleanup(app);
        return false;
    }
    auto requests = app.state().get<CloseRequests>();
    if (!requests) return true;
    // Ids start at 1, since 0 is the acknowledged value before any reply.
    const std::uint64_t id = requests->next_id.fetch_add(1) + 1;
    (void)app.emit("request-close", std::to_string(id));
    seams.spawn([app, id, seams] { close_watch(app, id, seams); });
    return true;
}

void close_watch(const AppHandle& app, std::uint64_t id, const CloseSeams& seams) {
    seams.sleep(close_watch_delay);
    auto requests = app.state().get<CloseRequests>();
    // An acknowledgement covers earlier requests too: acknowledged 3 ends the watch of request 2.
    if (requests && requests->acknowledged.load() >= id) return;
    Locale locale = Locale::English;
    if (auto shared_locale = app.state().get<SharedLocale>()) locale = shared_locale->get();
    if (!project_dirty(app)) return exit_after_cleanup(app);
    if (!app.shell().window_metrics()) return exit_after_cleanup(app);
    if (ask_unsaved_changes(app, locale)) exit_after_cleanup(app);
}

void exit_after_cleanup(const AppHandle& app) {
    if (auto shared = app.state().get<SharedProject>()) {
        std::lock_guard lock(shared->mutex);
        leave_layout(shared->project);
    }
    if (auto autosave = app.state().get<AutosaveState>()) clear_current_autosave(*autosave);
    save_window_state_now(app);
    app.shell().exit(0);
}

}  // namespace velmora
