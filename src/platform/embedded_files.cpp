#include "platform/embedded_files.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <brotli/decode.h>

namespace velmora {

const EmbeddedFile* find_embedded_file(const EmbeddedFileTable& table, std::string_view key) {
    auto it = std::lower_bound(table.files.begin(), table.files.end(), key,
                               [](const EmbeddedFile& f, std::string_view k) { return f.path < k; });
    if (it == table.files.end() || it->path != key) return nullptr;
    return &*it;
}

const EmbeddedFile* resolve_embedded_file(const EmbeddedFileTable& table, std::string_view request_path) {
    std::string_view path = request_path.substr(0, request_path.find_first_of("?#"));
    if (path.starts_with('/')) path.remove_prefix(1);
    std::string key = path.empty() ? std::string("index.html") : std::string(path);
    if (auto* f = find_embedded_file(table, key)) return f;
    if (auto* f = find_embedded_file(table, key + ".html")) return f;
    if (auto* f = find_embedded_file(table, key + "/index.html")) return f;
    return find_embedded_file(table, "index.html");
}

std::expected<std::string, std::string> decompress_embedded_file(const EmbeddedFileTable& table,
                                                                  const EmbeddedFile& file) {
    if (file.offset > table.blob.size() || file.stored_size > table.blob.size() - file.offset) {
        return std::unexpected("embedded file " + std::string(file.path) + " lies outside the blob");
    }
    std::string out(file.size, '\0');
    std::size_t decoded = out.size();
    auto result = BrotliDecoderDecompress(file.stored_size, table.blob.data() + file.offset, &decoded,
                                          reinterpret_cast<std::uint8_t*>(out.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded != file.size) {
        return std::unexpected("embedded file " + std::string(file.path) + " cannot be decompressed");
    }
    return out;
}

std::string_view content_type_for_path(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 18> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".glb", "model/gltf-binary"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
    }};
    auto slash = path.rfind('/');
    auto name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return "application/octet-stream";
    auto ext = name.substr(dot);
    for (auto& [e, type] : types) {
        if (std::equal(e.begin(), e.end(), ext.begin(), ext.end(),
                       [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b); })) {
            return type;
        }
    }
    return "application/octet-stream";
}

}  // namespace velmora
