/*
 * Sends commands through route_invocation as the page would and checks their answers, with a
 * recording shell in place of the desktop. Harness::call() builds the invocation, runs the work
 * posted to the shell and returns the single answer as a success flag and a JSON value. Desktop
 * answers are queued in the shell before a call, and what reached it is read back afterwards, so a
 * refusal can be told from a call that had an effect. The last tests cover the parts around this
 * route: replies, the application's own addresses and the reading of arguments.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/app_config.hpp"
#include "base/logger.hpp"
#include "shell_fake/recording_shell.hpp"
#include "app/shell_services.hpp"
#include "fixtures/temp_dir.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

struct Harness {
    std::shared_ptr<fake::RecordingShell> shell;
    AppHandle app;
    std::vector<std::string> handled;  // application commands that reached the handler

    Harness() { std::tie(shell, app) = fake::make_recording_app(); }

    // The answer as (ok, JSON value).
    std::pair<bool, json> call(std::string cmd, json payload = json::object()) {
        fake::CapturedReply captured;
        Invocation inv{std::move(cmd), std::move(payload), app, captured.make()};
        // Returning false tells the router that the command is unknown here, which ends in the
        // "not found" answer. Returning true means that the handler has taken the command and its
        // reply.
        route_invocation(std::move(inv), [this](Invocation& i) {
            if (i.command != "get_tracks") return false;
            handled.push_back(i.command);
            i.reply.resolve(json::array());
            return true;
        });
        // Work that the call posted to the shell runs only now, so this has to come before the
        // answers are counted.
        shell->run_posted();
        EXPECT_EQ(captured.answers->size(), 1u) << "answered exactly once";
        // The expectation above does not stop the function, so an empty list must not reach
        // front().
        if (captured.answers->empty()) return {false, nullptr};
        return {captured.answers->front().ok, json::parse(captured.answers->front().text)};
    }
};

}  // namespace

TEST(ShellServices, VersionAndIdentity) {
    Harness h;
    // The version is written out here, so this line has to change together with the program's
    // version.
    EXPECT_EQ(h.call("plugin:app|version"), std::pair(true, json("2.6.1")));
    EXPECT_EQ(h.call("plugin:app|name"), std::pair(true, json("Velmora")));
    EXPECT_EQ(h.call("plugin:app|identifier"), std::pair(true, json("com.velmora.main")));
}

TEST(ShellServices, CommandsOutsideTheGrantSetAreRefused) {
    Harness h;
    // Names are compared with their case: "plugin:app|Version" is refused although
    // "plugin:app|version" is served.
    for (const char* cmd : {"plugin:window|set_title", "plugin:window|close", "plugin:window|set_size",
                            "plugin:webview|create_webview", "plugin:fs|read_file", "plugin:app|Version"}) {
        EXPECT_EQ(h.call(cmd, {{"value", "x"}}), std::pair(false, json(std::string("Command ") + cmd + " not allowed")));
    }
    // The refused set_title never reached the window, so the check comes before any effect.
    EXPECT_TRUE(h.shell->titles.empty());
    // Granted but not served by this shell: an error too, never a silent success.
    auto [ok, error] = h.call("plugin:window|title");
    EXPECT_FALSE(ok);
    EXPECT_NE(error.get<std::string>().find("plugin:window|title"), std::string::npos);
}

TEST(ShellServices, ApplicationCommandsGoToTheHandlerAndUnknownOnesAreRejectedByName) {
    Harness h;
    EXPECT_EQ(h.call("get_tracks"), std::pair(true, json::array()));
    EXPECT_EQ(h.handled, std::vector<std::string>{"get_tracks"});
    // "plugin:" and "plugin:nothing" have no bar and are answered like unknown application
    // commands, with "not found". A plugin command with a bar that is outside the grant set gets
    // "not allowed".
    for (const char* cmd : {"goto", "Get_tracks", "get_tracks ", "plugin:", "plugin:nothing"}) {
        EXPECT_EQ(h.call(cmd), std::pair(false, json(std::string("Command ") + cmd + " not found"))) << cmd;
    }
}

TEST(ShellServices, OpenerAllowsOnlyWebMailAndTelephoneAddresses) {
    Harness h;
    for (const char* url : {"https://example.com/guide", "http://example.com", "mailto:a@b.c", "tel:+331"}) {
        EXPECT_EQ(h.call("plugin:opener|open_url", {{"url", url}}), std::pair(true, json(nullptr))) << url;
    }
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,x", "HTTPS://x", "ftp://x",
                            "/etc/passwd", "velmora://localhost/"}) {
        auto [ok, error] = h.call("plugin:opener|open_url", {{"url", url}});
        EXPECT_FALSE(ok) << url;
    }
    // The list holds just the four accepted addresses in the order of the calls, so none of the
    // refused ones was handed to the desktop.
    EXPECT_EQ(h.shell->opened_urls,
              (std::vector<std::string>{"https://example.com/guide", "http://example.com", "mailto:a@b.c", "tel:+331"}));
    auto [ok, error] = h.call("plugin:opener|open_url", json::object());
    EXPECT_FALSE(ok);
    EXPECT_EQ(error, "invalid args `url` for command `plugin:opener|open_url`: missing required key url");
}

TEST(ShellServices, TheOpenerAnswersTheDesktopsFailure) {
    Harness h;
    // The desktop's text reaches the page unchanged, as the error of the call.
    h.shell->open_url_failure = "Failed to open url https://example.com/: no handler";
    EXPECT_EQ(h.call("plugin:opener|open_url", {{"url", "https://example.com/"}}),
              std::pair(false, json("Failed to open url https://example.com/: no handler")));
}

TEST(ShellServices, UnderAutomationTheOpenerWritesTheAddressToTheLog) {
    Harness h;
    h.shell->automation_on = true;
    EXPECT_EQ(h.call("plugin:opener|open_url", {{"url", "https://velmora.invalid/a"}}), std::pair(true, json(nullptr)));
    EXPECT_TRUE(h.shell->opened_urls.empty());
    // The harness does not empty the log history, so only the newest entry is compared.
    auto history = log_history_snapshot();
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history.back().message, "open_url https://velmora.invalid/a");
}

TEST(ShellServices, ListenUnlistenAndEmit) {
    Harness h;
    // The id in the answer is what unlisten needs later, and it is passed back just as it came.
    auto [ok, id] = h.call("plugin:event|listen", {{"event", "project-update"}});
    ASSERT_TRUE(ok);
    EXPECT_TRUE(h.shell->subscriptions.has_listener("project-update"));
    EXPECT_FALSE(h.call("plugin:event|listen", {{"event", "bad name"}}).first);
    EXPECT_FALSE(h.call("plugin:event|listen", json::object()).first);

    // The payload is stored as JSON text, and the library's objects keep their keys sorted, so b
    // and a come out as a and b. An emit without a payload, as in the next call, is sent as null.
    EXPECT_EQ(h.call("plugin:event|emit", {{"event", "voice-log"}, {"payload", {{"b", 1}, {"a", 2}}}}),
              std::pair(true, json(nullptr)));
    EXPECT_EQ(h.call("plugin:event|emit", {{"event", "empty"}}), std::pair(true, json(nullptr)));
    auto emitted = h.shell->emitted_snapshot();
    ASSERT_EQ(emitted.size(), 2u);
    EXPECT_EQ(emitted[0], (fake::RecordingShell::Emitted{"voice-log", R"({"a":2,"b":1})"}));
    EXPECT_EQ(emitted[1], (fake::RecordingShell::Emitted{"empty", "null"}));

    EXPECT_EQ(h.call("plugin:event|unlisten", {{"event", "project-update"}, {"eventId", id}}),
              std::pair(true, json(nullptr)));
    EXPECT_FALSE(h.shell->subscriptions.has_listener("project-update"));
    EXPECT_FALSE(h.call("plugin:event|unlisten", {{"eventId", "1"}}).first);
}

TEST(ShellServices, ASavedNameGetsTheExtensionOfTheDialogsFilter) {
    // The first filter supplies the extension to add, but one from any filter is accepted, so
    // list.txt stays as it is while list becomes list.csv. Case is ignored, ".v2" does not count
    // as it is in no filter, a name that is only ".vlm" has no extension yet, and dots in a
    // folder's name do not matter. A "*" filter or no filter at all leaves the name alone.
    const std::vector<FileFilter> layouts{{"Velmora", {"vlm"}}};
    const struct {
        std::string chosen;
        std::vector<FileFilter> filters;
        std::string saved;
    } cases[] = {
        {"/home/u/station", layouts, "/home/u/station.vlm"},
        {"/home/u/station.vlm", layouts, "/home/u/station.vlm"},
        {"/home/u/station.VLM", layouts, "/home/u/station.VLM"},
        {"/home/u/station.v2", layouts, "/home/u/station.v2.vlm"},
        {"/home/u/.vlm", layouts, "/home/u/.vlm.vlm"},
        {"/home/u.d/station", layouts, "/home/u.d/station.vlm"},
        {"/home/u/list", {{"CSV", {"csv"}}, {"Text", {"txt"}}}, "/home/u/list.csv"},
        {"/home/u/list.txt", {{"CSV", {"csv"}}, {"Text", {"txt"}}}, "/home/u/list.txt"},
        {"/home/u/anything", {{"Velmora", {"vlm"}}, {"All", {"*"}}}, "/home/u/anything"},
        {"/home/u/plain", {}, "/home/u/plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(with_filter_extension(c.chosen, c.filters), c.saved) << c.chosen;
    }
}

TEST(ShellServices, AnAddedExtensionThatNamesAnExistingFileAsksBeforeReplacingIt) {
    velmora::fixtures::TempDir temp;
    const auto& dir = temp.path();
    velmora::fixtures::write_text_file(dir / "kept.vlm", "a layout");
    // The additional pair of braces makes "filters" a list with one object. With one pair fewer it
    // would be the object itself.
    const json options = {{"options", {{"filters", {{{"name", "Velmora"}, {"extensions", {"vlm"}}}}}}}};
    Harness h;
    h.shell->save_answers.push_back((dir / "fresh").string());
    EXPECT_EQ(h.call("plugin:dialog|save", options), std::pair(true, json((dir / "fresh.vlm").string())));
    EXPECT_TRUE(h.shell->messages.empty()) << "nothing to replace, nothing asked";

    // The chosen name "kept" does not exist, so the desktop's dialog has no reason to warn; only
    // the added extension makes it meet kept.vlm. That is why the program has to ask on its own,
    // and a refusal gives null, the same as a cancelled dialog.
    h.shell->save_answers.push_back((dir / "kept").string());
    h.shell->message_answers.push_back(false);
    EXPECT_EQ(h.call("plugin:dialog|save", options), std::pair(true, json(nullptr))) << "not replaced: cancelled";
    ASSERT_EQ(h.shell->messages.size(), 1u);
    EXPECT_TRUE(h.shell->messages[0].with_cancel);
    // The question shows the full name with the extension, since that is not what the user typed.
    EXPECT_NE(h.shell->messages[0].message.find((dir / "kept.vlm").string()), std::string::npos);

    h.shell->save_answers.push_back((dir / "kept").string());
    h.shell->message_answers.push_back(true);
    EXPECT_EQ(h.call("plugin:dialog|save", options), std::pair(true, json((dir / "kept.vlm").string())));
}

TEST(ShellServices, FileAndMessageDialogs) {
    Harness h;
    h.shell->open_answers.push_back({"/home/u/a.vlm"});
    json options = {{"options",
                     {{"title", "Open"},
                      {"multiple", false},
                      {"defaultPath", "/home/u"},
                      {"filters", {{{"name", "Velmora"}, {"extensions", {"vlm"}}}}}}}};
    // With "multiple" off the answer is a plain string; with it on, as in the call further down,
    // it is an array.
    EXPECT_EQ(h.call("plugin:dialog|open", options), std::pair(true, json("/home/u/a.vlm")));
    FileDialog expected{"Open", "/home/u", {{"Velmora", {"vlm"}}}, false, false};
    ASSERT_EQ(h.shell->file_dialogs.size(), 1u);
    EXPECT_EQ(h.shell->file_dialogs[0], expected);

    h.shell->open_answers.push_back({"/a", "/b"});
    EXPECT_EQ(h.call("plugin:dialog|open", {{"options", {{"multiple", true}}}}), std::pair(true, json({"/a", "/b"})));
    EXPECT_EQ(h.call("plugin:dialog|open"), std::pair(true, json(nullptr)));  // cancelled
    // Options of the wrong type are an error, which the page can tell from the null of a cancelled
    // dialog.
    EXPECT_FALSE(h.call("plugin:dialog|open", {{"options", {{"filters", "vlm"}}}}).first);

    h.shell->save_answers.push_back("/home/u/b.csv");
    EXPECT_EQ(h.call("plugin:dialog|save", {{"options", {{"defaultPath", "bom.csv"}}}}), std::pair(true, json("/home/u/b.csv")));
    EXPECT_EQ(h.call("plugin:dialog|save"), std::pair(true, json(nullptr)));

    h.shell->message_answers.push_back(true);
    EXPECT_EQ(h.call("plugin:dialog|message", {{"message", "Saved"}, {"title", "Velmora"}, {"kind", "warning"}}),
              std::pair(true, json(true)));
    ASSERT_EQ(h.shell->messages.size(), 1u);
    EXPECT_EQ(h.shell->messages[0].kind, MessageKind::Warning);
    EXPECT_EQ(h.shell->messages[0].title, "Velmora");
    // Without "buttons" the dialog only informs and has no Cancel.
    EXPECT_FALSE(h.shell->messages[0].with_cancel);
    // The page's confirm: OK and Cancel, answered with the choice.
    h.shell->message_answers.push_back(false);
    EXPECT_EQ(h.call("plugin:dialog|message", {{"message", "Delete?"}, {"buttons", "OkCancel"}}), std::pair(true, json(false)));
    ASSERT_EQ(h.shell->messages.size(), 2u);
    EXPECT_TRUE(h.shell->messages[1].with_cancel);
    // The message text is required; the title and the kind can be left out, as the call before
    // shows.
    EXPECT_FALSE(h.call("plugin:dialog|message", json::object()).first);
}

TEST(ShellServices, TheAutomationHookExistsOnlyUnderAutomation) {
    Harness h;
    // The refusal reads the same as for any command outside the grant set.
    EXPECT_EQ(h.call("plugin:automation|emit_from_thread", {{"event", "x"}, {"count", 1}}),
              std::pair(false, json("Command plugin:automation|emit_from_thread not allowed")));
}

TEST(ShellServices, UnderAutomationTheNextCallOfACommandCanBeMadeToFail) {
    Harness h;
    json error = {{"key", "travel.error.internal"}, {"params", json::object()}};
    EXPECT_EQ(h.call("plugin:automation|fail_next", {{"command", "get_tracks"}, {"error", error}}).first, false)
        << "refused without automation";
    // The refused request must not leave a failure waiting, so this call succeeds as usual.
    EXPECT_EQ(h.call("get_tracks"), std::pair(true, json::array()));

    h.shell->automation_on = true;
    EXPECT_EQ(h.call("plugin:automation|fail_next", {{"command", "get_tracks"}, {"error", error}}),
              std::pair(true, json(nullptr)));
    // The error object comes back as it was given, not turned into a string, so the page sees the
    // shape of a real failure.
    EXPECT_EQ(h.call("get_tracks"), std::pair(false, error));
    EXPECT_EQ(h.call("get_tracks"), std::pair(true, json::array())) << "only the next call fails";
    // Of the three calls only the first and the last reached the handler; the failing one was
    // answered before it.
    EXPECT_EQ(h.handled.size(), 2u);
    EXPECT_FALSE(h.call("plugin:automation|fail_next", {{"command", "get_tracks"}}).first) << "an error is required";
}

TEST(Reply, ADroppedReplyRejectsTheCallOnce) {
    fake::CapturedReply captured;
    { Reply r = captured.make(); }
    // The end of the inner block destroyed a reply that nobody had answered, and its destructor
    // rejected the call, so a forgotten reply does not leave the page waiting.
    ASSERT_EQ(captured.answers->size(), 1u);
    EXPECT_FALSE(captured.answers->front().ok);
    Reply answered = captured.make();
    answered.resolve(1);
    answered.reject("again");
    // Both replies write to the same list: one rejection from the drop and one answer from
    // resolve. The reject after it adds nothing, as the first answer counts.
    EXPECT_EQ(captured.answers->size(), 2u);
    EXPECT_TRUE(answered.answered());
}

TEST(AppConfig, OriginsAndIcon) {
    EXPECT_TRUE(is_app_origin_url("velmora://localhost/"));
    EXPECT_TRUE(is_app_origin_url("velmora://localhost"));
    EXPECT_TRUE(is_app_origin_url("velmora://localhost/assets/x.js?v=1"));
    // The whole host has to match. Comparing only the beginning would let this one through.
    EXPECT_FALSE(is_app_origin_url("velmora://localhost.evil/"));
    EXPECT_FALSE(is_app_origin_url("velmora://other/"));
    EXPECT_FALSE(is_app_origin_url("http://localhost/"));
    EXPECT_FALSE(is_app_origin_url("http://localhost:1420/"));  // the development server, in a release build
    EXPECT_EQ(window_icon_rgba().size(), 4096u);
}

TEST(BridgePayload, ArgumentsAreReadWithTheProjectReaderRules) {
    // Of two equal keys the last one wins, so b is 3.
    EXPECT_EQ(parse_bridge_payload("c", R"({"b":1,"a":[1.0,-2,"x"],"b":3})"), json::parse(R"({"a":[1.0,-2,"x"],"b":3})"));
    // The library treats 1.0 and 1 as equal when comparing, so the type is checked here: a number
    // written with a point must stay a float for readers that accept only integers.
    EXPECT_TRUE(parse_bridge_payload("c", R"({"id":1.0})").value()["id"].is_number_float());
}

// What the page's JSON.stringify can make and our reader refuses is answered as unreadable
// arguments, never as a key that was given being missing.
TEST(BridgePayload, UnreadableArgumentsSayWhy) {
    // The object is one level and each bracket another, so the 127th bracket opens level 128. Five
    // characters stand before the brackets, which puts it at column 132, where the message points.
    const std::string deep = std::string(1000, '[') + std::string(1000, ']');
    struct Case {
        std::string text;
        std::string why;
    };
    // The columns count from 1. In the first text the lone surrogate is noticed at the closing
    // quote, column 16, where a second escape would have to begin; in the last one the stray x is
    // the ninth character.
    for (const auto& c : std::vector<Case>{
             {R"({"name":"\ud800"})", "lone leading surrogate in hex escape at line 1 column 16"},
             {R"({"a":)" + deep + "}", "recursion limit exceeded at line 1 column 132"},
             {"{\"a\":1} x", "trailing characters at line 1 column 9"},
         }) {
        auto read = parse_bridge_payload("open_project", c.text);
        // error() may only be read when there is no value, so a text that parses after all has to
        // end the test here.
        ASSERT_FALSE(read) << c.text;
        EXPECT_EQ(read.error(), "invalid args `args` for command `open_project`: the arguments could not be read: " + c.why);
    }
}
