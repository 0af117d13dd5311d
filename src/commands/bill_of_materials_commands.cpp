/*
 * Computes the bill of materials of the shared project as JSON, and writes ready-made CSV text to
 * a file. The two commands are independent: saving takes its contents from the caller and doesn't
 * look at the project.
 */
#include <mutex>
#include <string>
#include <string_view>

#include "catalogue/bill_of_materials.hpp"
#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "platform/atomic_file.hpp"

namespace velmora {
namespace {

// The byte-order mark that tells spreadsheet programs the text is UTF-8.
constexpr std::string_view utf8_bom = "\xEF\xBB\xBF";

// The text after the last dot of the path's file name, unless that dot starts the name.
std::string_view extension_of(std::string_view path) {
    // Cutting at the last slash first keeps a dot in a folder name out of it: "a.b/list" has no
    // extension. ".csv" has none either, as its dot is at 0. In ".." the last dot is at 1, hence
    // the separate test.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0 || name == "..") return {};
    return name.substr(dot + 1);
}

bool is_csv_extension(std::string_view extension) {
    // The length test keeps the indexing below in range. Case is folded for ASCII letters alone,
    // so "CSV" and "Csv" pass whatever the locale.
    if (extension.size() != 3) return false;
    const char expected[] = {'c', 's', 'v'};
    for (std::size_t i = 0; i < 3; ++i) {
        const char c = extension[i];
        const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != expected[i]) return false;
    }
    return true;
}

CommandResult get_bill_of_materials(SharedProject& shared) {
    BillOfMaterials bill;
    {
        // The lock covers just the computation, which reads the project; the JSON is written
        // afterwards.
        std::lock_guard lock(shared.mutex);
        bill = compute_bill_of_materials(shared.project);
    }
    std::string text;
    JsonWriter w(text);
    write_json(w, bill);
    return CommandValue::from_text(std::move(text));
}

CommandResult save_bill_of_materials(std::string path, std::string contents) {
    // Checked before any writing, so a path with another extension is left untouched.
    if (!is_csv_extension(extension_of(path))) return std::unexpected("Not a CSV file: " + path);
    // The mark is put in front unconditionally, so the contents should arrive without one.
    std::string file(utf8_bom);
    file += contents;
    if (auto written = write_file_atomically(path, file); !written) return std::unexpected(written.error());
    return nullptr;
}

}  // namespace

void register_bill_of_materials_commands(CommandTable& table) {
    add_command(table, "get_bill_of_materials", Runs::Direct, get_bill_of_materials, state<SharedProject>("state"));
    add_command(table, "save_bill_of_materials", Runs::Direct, save_bill_of_materials, arg("path", read_string),
                arg("contents", read_string));
}

}  // namespace velmora
