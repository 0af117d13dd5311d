// The folders' include rules: every room of src/ has a level, from the ground (platform/, base/)
// up to the composition root (app/), the desktop shell and main.cpp. A file includes its own room
// and rooms on lower levels only; rooms on one level are peers and include nothing of each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the ground up. "" is the root of src/ (main.cpp).
const std::vector<std::vector<std::string>> room_levels = {
    {"platform"},
    {"base"},
    {"model"},
    {"catalogue"},
    {"network"},
    {"events", "stations"},
    {"project"},
    {"design", "supervisor"},
    {"trains"},
    {"feedback", "voice", "services"},
    {"commands", "console"},
    {"app"},
    {"shell"},
    {""},
};

// Climbs two folders from the fixtures folder and enters src/, so ROOT/tests/fixtures gives
// ROOT/src. The macro must not end in a slash, since the first parent_path would then remove only
// that slash.
fs::path source_root() { return fs::path(VELMORA_FIXTURES_DIR).parent_path().parent_path() / "src"; }

struct SourceFile {
    std::string path;  // relative to src/, "base/logger.hpp"
    std::string text;
};

struct Include {
    std::size_t line = 0;  // from 1
    std::string path;      // as written: "base/logger.hpp"
};

// Every project include of a text, with its line.
std::vector<Include> project_includes(const std::string& text) {
    std::vector<Include> includes;
    std::istringstream in(text);
    const std::string prefix = "#include \"";
    std::size_t number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counted before any filtering, so blank lines and system includes still move the number
        // and a report matches what an editor shows.
        ++number;
        // The prefix must start in the first column with exactly this spacing. Indented directives
        // and includes in angle brackets are passed over.
        if (line.rfind(prefix, 0) != 0) continue;
        const auto end = line.find('"', prefix.size());
        // For base/logger.hpp the prefix is 10 characters long and the closing quote is at index
        // 25, so 15 characters are taken. A line without a closing quote is ignored.
        if (end != std::string::npos) includes.push_back({number, line.substr(prefix.size(), end - prefix.size())});
    }
    return includes;
}

// Without a slash, find returns npos and substr yields the whole text, so an include of
// "logger.hpp" gives "logger.hpp", which is not a listed room. That is why files at the root go
// through room_of, which returns "" for them.
std::string top_folder(const std::string& include) { return include.substr(0, include.find('/')); }

// The room of a file of src/: its top folder, or "" for a file at the root.
std::string room_of(const std::string& file) { return file.find('/') == std::string::npos ? "" : top_folder(file); }

// The result is an index into room_levels, 0 being the ground. The empty name is a listed room and
// gets the highest level, 13, while a folder absent from the table gives nullopt; callers must
// keep these two apart.
std::optional<std::size_t> level_of(const std::string& room) {
    for (std::size_t level = 0; level < room_levels.size(); ++level) {
        const auto& rooms = room_levels[level];
        if (std::find(rooms.begin(), rooms.end(), room) != rooms.end()) return level;
    }
    return std::nullopt;
}

std::vector<SourceFile> source_files() {
    std::vector<SourceFile> files;
    const fs::path root = source_root();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp") continue;
        std::ifstream in(entry.path());
        std::ostringstream text;
        text << in.rdbuf();
        // generic_string writes forward slashes on every platform, which room_of and top_folder
        // rely on when they look for '/'.
        files.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
    }
    // Directory iteration has no specified order; sorting by path keeps failure messages the same
    // from run to run.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

// One line per include that breaks the order: "src/FILE:LINE includes PATH (why)".
std::vector<std::string> upward_includes(const std::vector<SourceFile>& files) {
    std::vector<std::string> found;
    for (const auto& file : files) {
        const std::string from = room_of(file.path);
        const auto from_level = level_of(from);
        for (const auto& include : project_includes(file.text)) {
            const std::string to = top_folder(include.path);
            // Tested before the levels are looked up, so a room missing from the table is not
            // reported for including its own files. EveryRoomHasALevel catches such a room even if
            // it includes nothing else.
            if (to == from) continue;
            const auto to_level = level_of(to);
            std::string why;
            // Both missing-level branches must come first, because the comparisons after them
            // dereference the optionals. An equal level means a peer, a greater one means above,
            // and a lower one is allowed and skips the report.
            if (!from_level) why = "room " + from + "/ has no level";
            else if (!to_level) why = "room " + to + "/ has no level";
            else if (*to_level == *from_level) why = to + "/ is a peer of " + from + "/";
            else if (*to_level > *from_level) why = to + "/ is above " + (from.empty() ? "the root" : from + "/");
            else continue;
            found.push_back("src/" + file.path + ":" + std::to_string(include.line) + " includes " + include.path + " (" +
                            why + ")");
        }
    }
    return found;
}

std::string listed(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    return text;
}

// Carries no line number, unlike the text from upward_includes, because the rules built on it
// judge only the file's room and the included path.
struct Violation {
    std::string file;
    std::string include;
};

// The predicate gets the including file's room, "" for the root, and the include path in full as
// written, so a rule that needs only the target room calls top_folder itself. The source tree is
// read again on each call.
std::vector<Violation> violations(const std::function<bool(const std::string& folder, const std::string& include)>& allowed) {
    std::vector<Violation> found;
    for (const auto& file : source_files())
        for (const auto& include : project_includes(file.text))
            if (!allowed(room_of(file.path), include.path)) found.push_back({file.path, include.path});
    return found;
}

std::string listed(const std::vector<Violation>& found) {
    std::string text;
    for (const auto& v : found) text += v.file + " includes " + v.include + "\n";
    return text;
}

}  // namespace

// Written without room_levels, so a change to that table cannot loosen the rule for the two lowest
// rooms.
TEST(Layering, TheGroundIncludesNothingAboveIt) {
    const auto found = violations([](const std::string& folder, const std::string& include) {
        const std::string target = top_folder(include);
        if (folder == "platform") return target == "platform";
        if (folder == "base") return target == "platform" || target == "base";
        return true;
    });
    EXPECT_TRUE(found.empty()) << listed(found);
}

// The list here is wider than the level order: commands and console sit on level 10, below app on
// 11. Being allowed by this rule does not exempt them from EveryIncludePointsDownTheRoomOrder.
TEST(Layering, OnlyTheRootAndItsServiceUsersIncludeTheApplication) {
    const auto found = violations([](const std::string& folder, const std::string& include) {
        if (top_folder(include) != "app") return true;
        return folder.empty() || folder == "app" || folder == "commands" || folder == "console" || folder == "shell";
    });
    EXPECT_TRUE(found.empty()) << listed(found);
}

TEST(Layering, EveryRoomHasALevel) {
    // A set reduces the files to distinct rooms, so a new folder is reported once. Adding a folder
    // with sources under src/ therefore means adding it to room_levels too.
    std::set<std::string> rooms;
    for (const auto& file : source_files()) rooms.insert(room_of(file.path));
    for (const auto& room : rooms) EXPECT_TRUE(level_of(room).has_value()) << "src/" << room << " has no level";
}

TEST(Layering, EveryIncludePointsDownTheRoomOrder) {
    const auto found = upward_includes(source_files());
    EXPECT_TRUE(found.empty()) << listed(found);
}

// Stricter than the level order: shell is above both rooms, yet it may include neither. Comparing
// folder with target also keeps commands and console from including each other.
TEST(Layering, OnlyTheCompositionRootIncludesTheCommandsAndTheConsole) {
    const auto found = violations([](const std::string& folder, const std::string& include) {
        const std::string target = top_folder(include);
        if (target != "commands" && target != "console") return true;
        return folder.empty() || folder == "app" || folder == target;
    });
    EXPECT_TRUE(found.empty()) << listed(found);
}

TEST(Layering, AnIncludeAgainstTheOrderIsReportedWithItsFileAndLine) {
    const std::vector<SourceFile> files = {
        {"model/project.hpp", "#pragma once\n\n#include <memory>\n\n#include \"model/metadata.hpp\"\n"
                              "#include \"platform/shell.hpp\"\n#include \"stations/station_factory.hpp\"\n"},
        {"commands/console_reply.cpp", "#include \"commands/console_reply.hpp\"\n\n#include \"console/console_words.hpp\"\n"},
        {"widgets/panel.cpp", "#include \"model/project.hpp\"\n"},
        {"app/run.cpp", "#include \"app/run.hpp\"\n#include \"commands/dispatcher.hpp\"\n#include \"widgets/panel.hpp\"\n"},
        {"main.cpp", "#include \"app/app_main.hpp\"\n#include \"shell/gtk_shell.hpp\"\n"},
    };
    // Reports follow the order of the files given and then of their lines; upward_includes does
    // not sort. An unlisted room is reported from either side, as the includer in
    // widgets/panel.cpp and as the target in app/run.cpp.
    const std::vector<std::string> expected = {
        "src/model/project.hpp:7 includes stations/station_factory.hpp (stations/ is above model/)",
        "src/commands/console_reply.cpp:3 includes console/console_words.hpp (console/ is a peer of commands/)",
        "src/widgets/panel.cpp:1 includes model/project.hpp (room widgets/ has no level)",
        "src/app/run.cpp:3 includes widgets/panel.hpp (room widgets/ has no level)",
    };
    EXPECT_EQ(upward_includes(files), expected);
}
