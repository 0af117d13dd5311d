/*
 * Covers the helpers shared by the commands: decoding named arguments from a JSON payload,
 * composing the window title, marking a project as changed and writing reply values as text.
 * Decoder results are turned into strings so that one table can compare values, absent arguments
 * and exact error messages alike. The title tests use a recording shell that keeps each title it
 * is given, in order.
 */
#include "commands/command_frame.hpp"

#include <gtest/gtest.h>

#include "model/project.hpp"
#include "shell_fake/recording_shell.hpp"

using namespace velmora;
using nlohmann::json;

namespace {

// Each decoder's answer as a comparable text: the value, "absent" or the error.
template <class T>
std::string outcome(const DecodeResult<T>& r) {
    if (!r) return "error: " + r.error();
    // The optional types need their own branches to tell an absent argument from a value such as
    // false. Writing the number through json gives 5.0 for an integer 5, which shows that it was
    // read as a double; std::to_string would give 5.000000.
    if constexpr (std::is_same_v<T, std::optional<double>>) {
        return *r ? "f64 " + json(**r).dump() : "absent";
    } else if constexpr (std::is_same_v<T, std::optional<bool>>) {
        return *r ? (**r ? "true" : "false") : "absent";
    } else if constexpr (std::is_same_v<T, Scale>) {
        return std::string(scale_name(*r));
    } else {
        return std::to_string(*r);
    }
}

// The command name is fixed to cmd here, so the arguments under test must be built with the same
// name.
std::string invalid(std::string_view key, std::string_view reason) {
    return "error: invalid args `" + std::string(key) + "` for command `cmd`: " + std::string(reason);
}

}  // namespace

TEST(CommandFrame, Decoders) {
    struct Case {
        std::string decoder;
        json payload;
        std::string expected;
    };
    // Whole numbers written as floats are refused for u16, even 3.0; 1e2 goes through the parser
    // because JSON reads an exponent as a float. An optional argument is absent when it is null,
    // when its key is missing or when the payload is no object, but a bytes payload is still an
    // error. A scale may be a string or a map with one key whose value is null, and H0 with a zero
    // is not HO.
    const std::vector<Case> cases = {
        {"u16", {{"k", 65535}}, "65535"},
        {"u16", {{"k", 0}}, "0"},
        {"u16", {{"k", 65536}}, invalid("k", "invalid value: integer `65536`, expected u16")},
        {"u16", {{"k", -1}}, invalid("k", "invalid value: integer `-1`, expected u16")},
        {"u16", {{"k", 3.0}}, invalid("k", "invalid type: floating point `3.0`, expected u16")},
        {"u16", json::parse(R"({"k": 1e2})"), invalid("k", "invalid type: floating point `100.0`, expected u16")},
        {"u16", {{"k", "5"}}, invalid("k", "invalid type: string \"5\", expected u16")},
        {"u16", json::object(), invalid("k", "command cmd missing required key k")},
        {"u16", json::binary({1}), invalid("k", "command cmd expected a value for key k but the IPC call used a bytes payload")},
        {"f64?", {{"k", 5}}, "f64 5.0"},
        {"f64?", {{"k", -2.5}}, "f64 -2.5"},
        {"f64?", {{"k", nullptr}}, "absent"},
        {"f64?", json::object(), "absent"},
        {"f64?", json("not an object"), "absent"},
        {"f64?", {{"k", "5"}}, invalid("k", "invalid type: string \"5\", expected f64")},
        {"f64?", json::binary({1}), invalid("k", "command cmd expected a value for key k but the IPC call used a bytes payload")},
        {"bool?", {{"k", true}}, "true"},
        {"bool?", {{"k", false}}, "false"},
        {"bool?", {{"k", nullptr}}, "absent"},
        {"bool?", {{"k", "true"}}, invalid("k", "invalid type: string \"true\", expected a boolean")},
        {"bool?", {{"k", 1}}, invalid("k", "invalid type: integer `1`, expected a boolean")},
        {"scale", {{"k", "N"}}, "N"},
        {"scale", {{"k", {{"N", nullptr}}}}, "N"},
        {"scale", {{"k", "HO"}}, "HO"},
        {"scale", {{"k", "H0"}}, invalid("k", "unknown variant `H0`, expected one of `HO`, `N`, `Z`")},
        {"scale", {{"k", {{"N", 1}}}}, invalid("k", "invalid type: integer `1`, expected unit")},
        {"scale", {{"k", json::object()}}, invalid("k", "invalid value: map, expected map with a single key")},
        {"scale", {{"k", {{"N", nullptr}, {"Z", nullptr}}}}, invalid("k", "invalid value: map, expected map with a single key")},
        {"scale", {{"k", nullptr}}, invalid("k", "invalid type: null, expected string or map")},
    };
    for (const auto& c : cases) {
        CommandArgs args{"cmd", c.payload};
        // A decoder name that matches none of the branches leaves this empty, which fails the
        // comparison, as no expected text is empty.
        std::string got;
        if (c.decoder == "u16") got = outcome(decode_u16_arg(args, "k"));
        if (c.decoder == "f64?") got = outcome(decode_optional_f64_arg(args, "k"));
        if (c.decoder == "bool?") got = outcome(decode_optional_bool_arg(args, "k"));
        if (c.decoder == "scale") got = outcome(decode_scale_arg(args, "k"));
        EXPECT_EQ(got, c.expected) << c.decoder << " " << c.payload.dump();
    }
}

TEST(CommandFrame, ListArgumentsReadEveryElement) {
    json payload = {{"ids", {1, 2, 3}}};
    auto ids = decode_arg(CommandArgs{"cmd", payload}, "ids", list_of(read_u32));
    ASSERT_TRUE(ids);
    EXPECT_EQ(*ids, (std::vector<std::uint32_t>{1, 2, 3}));
    // One bad element fails the whole list; the valid 1 before it is not returned.
    json bad = {{"ids", {1, -2}}};
    EXPECT_FALSE(decode_arg(CommandArgs{"cmd", bad}, "ids", list_of(read_u32)));
}

TEST(CommandFrame, WindowTitle) {
    struct Case {
        Locale locale;
        std::optional<std::string> path;
        bool dirty;
        std::string title;
    };
    // The title shows the last part of the path. Where that part is missing, as after a trailing
    // slash, is .. or is not valid UTF-8, as with the byte FF, the whole path is shown instead.
    // The star for unsaved changes comes last, also after the translated name of an untitled
    // project.
    const std::vector<Case> cases = {
        {Locale::English, "/home/user/layouts/station.vlm", true, "Velmora - station.vlm*"},
        {Locale::English, "/home/user/layouts/station.vlm", false, "Velmora - station.vlm"},
        {Locale::English, std::nullopt, false, "Velmora - Untitled"},
        {Locale::French, std::nullopt, false, "Velmora - Sans titre"},
        {Locale::French, std::nullopt, true, "Velmora - Sans titre*"},
        {Locale::English, "/home/user/..", false, "Velmora - /home/user/.."},
        {Locale::English, "/home/user/", false, "Velmora - /home/user/"},
        {Locale::English, "/home/user/\xff.vlm", false, "Velmora - /home/user/\xff.vlm"},
        {Locale::English, "plain.vlm", true, "Velmora - plain.vlm*"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(window_title_text(c.locale, c.path, c.dirty), c.title) << c.path.value_or("(none)");
    }
}

TEST(CommandFrame, RefreshWindowTitleReadsTheSharedLanguage) {
    auto [shell, app] = fake::make_recording_app();
    refresh_window_title(app, std::nullopt, false);  // no language registered: English
    auto locale = std::make_shared<SharedLocale>();
    locale->set(Locale::French);
    // The language is looked up at each refresh, so registering it between the two calls is enough
    // to turn the second title French.
    app.state().manage(locale);
    refresh_window_title(app, std::nullopt, true);
    EXPECT_EQ(shell->titles, (std::vector<std::string>{"Velmora - Untitled", "Velmora - Sans titre*"}));
    // Without a window there is nothing to retitle, and nothing fails.
    refresh_window_title(AppHandle{}, std::string("/x.vlm"), true);
}

TEST(CommandFrame, MarkProjectChangedSetsDirtyAndRetitles) {
    auto [shell, app] = fake::make_recording_app();
    Project project = Project::make_new();
    // The title is taken from this path, and its star from the flag that the call has just set.
    project.file_path = "/layouts/yard.vlm";
    mark_project_changed(app, project);
    EXPECT_TRUE(project.dirty);
    EXPECT_EQ(shell->titles, std::vector<std::string>{"Velmora - yard.vlm*"});
}

TEST(CommandFrame, ValuesAreWrittenWithTheProgramsWriter) {
    EXPECT_EQ(CommandValue().to_text(), "null");
    // Keys come out sorted, 1.0 keeps its fraction and é is written as it is, not as an escape.
    EXPECT_EQ(CommandValue(json{{"b", 1.0}, {"a", "é"}}).to_text(), R"({"a":"é","b":1.0})");
    EXPECT_EQ(CommandValue::from_text("[1,2]").to_text(), "[1,2]");
    // An error without parameters still carries params as an empty object, not null.
    EXPECT_EQ(command_error_value(I18nMessage{"k", {}}), json({{"key", "k"}, {"params", json::object()}}));
}
