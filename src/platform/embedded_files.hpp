#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

// One file of the front end's production build, stored Brotli-compressed in the blob.
struct EmbeddedFile {
    std::string_view path;  // without the leading "/", such as "assets/index-abc.js"
    std::uint64_t offset = 0;
    std::uint64_t stored_size = 0;
    std::uint64_t size = 0;
};

// The table written by the packing tool: entries sorted by path (byte order), and the blob.
struct EmbeddedFileTable {
    std::span<const EmbeddedFile> files;
    std::span<const std::uint8_t> blob;
};

// The front end's build that is linked into the program.
const EmbeddedFileTable& embedded_ui_files();

// The entry with exactly this key, or null.
const EmbeddedFile* find_embedded_file(const EmbeddedFileTable& table, std::string_view key);

// The entry that serves a request path: the path up to the first "?" or "#", one leading "/"
// dropped, "index.html" for an empty path; then the key, the key with ".html", the key with
// "/index.html" and last "index.html". Null only when the table has no page at all.
const EmbeddedFile* resolve_embedded_file(const EmbeddedFileTable& table, std::string_view request_path);

// The file's bytes.
std::expected<std::string, std::string> decompress_embedded_file(const EmbeddedFileTable& table,
                                                                  const EmbeddedFile& file);

// The content type that fits the path's extension.
std::string_view content_type_for_path(std::string_view path);

}  // namespace velmora
