#pragma once

// The example layouts shipped in the resource directory: one sub-directory per example, named
// by a number that orders them, holding one document per scale and make ("HO-maerklin-c.vlm").

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.hpp"

namespace velmora {

struct ExampleFile {
    std::string id;      // the example's directory name, "/", the file stem
    std::string scale;   // the stem up to its first "-"
    std::string vendor;  // the display name of the make after it
    std::filesystem::path path;
    bool operator==(const ExampleFile&) const = default;
};

struct ExampleProject {
    std::string label;  // "3. Station layout": the number and the project name
    std::vector<ExampleFile> files;
    bool operator==(const ExampleProject&) const = default;
};

// "example-projects/fr" (French) or "example-projects/en" in the resource directory; none when
// the resource directory is unknown.
std::optional<std::filesystem::path> example_projects_dir(const AppHandle& app, bool french);

// The examples of a directory, ordered by number. A directory is listed once per run: later
// calls (also for a directory that could not be listed) answer a copy of the first listing.
std::vector<ExampleProject> list_example_projects(const std::filesystem::path& dir);
std::vector<ExampleProject> list_example_projects_at(std::filesystem::path dir);

// The file of an example by its id, or null.
const ExampleFile* find_example_file(const std::vector<ExampleProject>& examples, std::string_view id);

// The number of an example directory: the text before its first "-", decimal digits with an
// optional leading "+", within 32 bits.
std::optional<std::uint32_t> example_number(std::string_view directory_name);

// "Märklin C Track" for "maerklin-c"; a make not in the table shows as it is written.
std::string example_vendor_name(std::string_view make);

}  // namespace velmora
