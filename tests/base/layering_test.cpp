// The folders' include rules: the ground (platform/, base/) knows nothing above it, and only the
// composition root and the layers allowed to use its services include app/.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

fs::path source_root() { return fs::path(VELMORA_FIXTURES_DIR).parent_path().parent_path() / "src"; }

// Every project include of a file, as its folder and path ("base/logger.hpp").
std::vector<std::string> project_includes(const fs::path& file) {
    std::vector<std::string> includes;
    std::ifstream in(file);
    const std::string prefix = "#include \"";
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(prefix, 0) != 0) continue;
        const auto end = line.find('"', prefix.size());
        if (end != std::string::npos) includes.push_back(line.substr(prefix.size(), end - prefix.size()));
    }
    return includes;
}

std::string top_folder(const std::string& include) { return include.substr(0, include.find('/')); }

struct Violation {
    std::string file;
    std::string include;
};

std::vector<Violation> violations(const std::function<bool(const std::string& folder, const std::string& include)>& allowed) {
    std::vector<Violation> found;
    const fs::path root = source_root();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const auto ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".hpp") continue;
        const std::string relative = fs::relative(entry.path(), root).generic_string();
        const std::string folder = relative.find('/') == std::string::npos ? "" : top_folder(relative);
        for (const auto& include : project_includes(entry.path()))
            if (!allowed(folder, include)) found.push_back({relative, include});
    }
    return found;
}

std::string listed(const std::vector<Violation>& found) {
    std::string text;
    for (const auto& v : found) text += v.file + " includes " + v.include + "\n";
    return text;
}

}  // namespace

TEST(Layering, TheGroundIncludesNothingAboveIt) {
    const auto found = violations([](const std::string& folder, const std::string& include) {
        const std::string target = top_folder(include);
        if (folder == "platform") return target == "platform";
        if (folder == "base") return target == "platform" || target == "base";
        return true;
    });
    EXPECT_TRUE(found.empty()) << listed(found);
}

TEST(Layering, OnlyTheRootAndItsServiceUsersIncludeTheApplication) {
    const auto found = violations([](const std::string& folder, const std::string& include) {
        if (top_folder(include) != "app") return true;
        return folder.empty() || folder == "app" || folder == "commands" || folder == "console" || folder == "shell";
    });
    EXPECT_TRUE(found.empty()) << listed(found);
}
