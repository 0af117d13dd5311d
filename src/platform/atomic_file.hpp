#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora {

// The temporary beside `target` that a whole-file write goes through: its name with ".tmp".
std::filesystem::path temporary_path_for(const std::filesystem::path& target);

// Writes the whole content to the temporary, flushes it to the disk, and renames it over the
// target, so that the target holds either its old or its new content, never a part. A failed
// write leaves the temporary in place and the target untouched; the error is the system's text.
std::expected<void, std::string> write_file_atomically(const std::filesystem::path& target, std::string_view content);

// The two steps apart, for a caller that moves several files into place together.
std::expected<void, std::string> write_whole_file(const std::filesystem::path& path, std::string_view content);
std::expected<void, std::string> rename_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace velmora
