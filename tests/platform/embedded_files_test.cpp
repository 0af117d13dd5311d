/*
 * Tests the table of compressed interface files built into the program: how a request path is
 * mapped to an entry, how an entry is unpacked and which content type its name gets. Path rules
 * and damaged entries run on a small table made here with Brotli, so they do not depend on the
 * real build. Another test compares the real table with the build directory byte by byte.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/embedded_files.hpp"

using namespace velmora;

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A small table built the way the packing tool builds one.
struct SmallTable {
    std::vector<std::string> paths;
    std::vector<std::uint8_t> blob;
    std::vector<EmbeddedFile> files;
    EmbeddedFileTable table;

    explicit SmallTable(std::vector<std::pair<std::string, std::string>> entries) {
        std::sort(entries.begin(), entries.end());
        paths.reserve(entries.size());
        for (auto& [path, content] : entries) {
            // size serves both ways in the compress call: the buffer's capacity going in, the
            // compressed length coming out. After the call it is therefore the stored size, and
            // only that much of out is copied to the blob.
            std::size_t size = BrotliEncoderMaxCompressedSize(content.size()) + 16;
            std::vector<std::uint8_t> out(size);
            BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, content.size(),
                                  reinterpret_cast<const std::uint8_t*>(content.data()), &size, out.data());
            paths.push_back(path);
            // blob.size() is read before the bytes are appended, so it is this entry's start: 0
            // for the first, then the sum of the stored sizes so far. The path stays empty until
            // all names are in place.
            files.push_back({{}, blob.size(), size, content.size()});
            blob.insert(blob.end(), out.begin(), out.begin() + std::ptrdiff_t(size));
        }
        for (std::size_t i = 0; i < files.size(); ++i) files[i].path = paths[i];
        table = {files, blob};
    }
};

std::string served(const EmbeddedFileTable& table, std::string_view request) {
    auto* f = resolve_embedded_file(table, request);
    return f ? std::string(f->path) : std::string("<none>");
}

}  // namespace

TEST(EmbeddedFiles, RequestPathsAndTheFallbackRule) {
    SmallTable small({{"index.html", "<p>page</p>"},
                      {"assets/app.css", "p{}"},
                      {"about.html", "about"},
                      {"docs/index.html", "docs"}});
    struct Case {
        const char* request;
        const char* file;
    };
    // "/docs" names no file and ends at docs/index.html, while "/docs/" keeps its trailing slash
    // and falls back to index.html. A path that matches nothing gets the start page, not an error.
    const Case cases[] = {
        {"/", "index.html"},
        {"", "index.html"},
        {"/index.html", "index.html"},
        {"/assets/app.css", "assets/app.css"},
        {"/assets/app.css?v=1", "assets/app.css"},
        {"/assets/app.css#top", "assets/app.css"},
        {"/assets/app.css?v=1#top", "assets/app.css"},
        {"assets/app.css", "assets/app.css"},
        {"//assets/app.css", "index.html"},  // only one leading "/" is dropped
        {"/about", "about.html"},
        {"/docs", "docs/index.html"},
        {"/docs/", "index.html"},
        {"/missing", "index.html"},
        {"/ASSETS/APP.CSS", "index.html"},  // exact match only
        {"/assets/app%2Ecss", "index.html"},  // no percent-decoding
        {"/?only=query", "index.html"},
    };
    for (const auto& c : cases) EXPECT_EQ(served(small.table, c.request), c.file) << c.request;

    auto* css = find_embedded_file(small.table, "assets/app.css");
    ASSERT_NE(css, nullptr);
    EXPECT_EQ(decompress_embedded_file(small.table, *css).value(), "p{}");
    // Lookup by exact table path does neither the slash removal nor the fallback, so this gives
    // null.
    EXPECT_EQ(find_embedded_file(small.table, "/assets/app.css"), nullptr);
}

TEST(EmbeddedFiles, DamagedEntriesAreErrorsNotCrashes) {
    SmallTable small(std::vector<std::pair<std::string, std::string>>{{"index.html", "<p>page</p>"}});
    EmbeddedFile outside = small.files[0];
    // Starts at the end of the blob and claims one byte, so it reaches one past the data.
    outside.offset = small.blob.size();
    outside.stored_size = 1;
    EXPECT_FALSE(decompress_embedded_file(small.table, outside).has_value());
    EmbeddedFile wrong_size = small.files[0];
    // The page has 11 bytes; an entry that claims 12 must be refused even though its data is
    // intact.
    wrong_size.size += 1;
    EXPECT_FALSE(decompress_embedded_file(small.table, wrong_size).has_value());
}

TEST(EmbeddedFiles, EveryFileOfTheBuildIsServedAsItIs) {
    const auto& table = embedded_ui_files();
    const std::filesystem::path dist = VELMORA_UI_DIST_DIR;
    std::size_t on_disk = 0;
    for (auto& item : std::filesystem::recursive_directory_iterator(dist)) {
        if (item.is_regular_file()) ++on_disk;
    }
    // Equal counts, together with the check of each entry below, show that no file of the build is
    // missing from the table.
    ASSERT_EQ(table.files.size(), on_disk);
    ASSERT_NE(find_embedded_file(table, "index.html"), nullptr);
    bool has_script = false, has_sheet = false;
    for (const auto& file : table.files) {
        std::string path(file.path);
        // Comparing addresses tells this entry apart from index.html, which the fallback would
        // return for a path not found.
        EXPECT_EQ(resolve_embedded_file(table, "/" + path), &file) << path;
        EXPECT_EQ(resolve_embedded_file(table, "/" + path + "?v=2"), &file) << path;
        auto bytes = decompress_embedded_file(table, file);
        ASSERT_TRUE(bytes.has_value()) << path;
        EXPECT_EQ(*bytes, read_file(dist / path)) << path;
        has_script = has_script || path.ends_with(".js");
        has_sheet = has_sheet || path.ends_with(".css");
    }
    EXPECT_TRUE(has_script);
    EXPECT_TRUE(has_sheet);
    EXPECT_EQ(resolve_embedded_file(table, "/settings/page"), find_embedded_file(table, "index.html"));
}

TEST(EmbeddedFiles, ContentTypesFitTheExtension) {
    EXPECT_EQ(content_type_for_path("assets/index-Co-uqSoQ.js"), "text/javascript");
    EXPECT_EQ(content_type_for_path("index.html"), "text/html");
    EXPECT_EQ(content_type_for_path("assets/index.css"), "text/css");
    EXPECT_EQ(content_type_for_path("assets/inter-latin.woff2"), "font/woff2");
    EXPECT_EQ(content_type_for_path("assets/141-R.glb"), "model/gltf-binary");
    EXPECT_EQ(content_type_for_path("favicon.png"), "image/png");
    EXPECT_EQ(content_type_for_path("logo.SVG"), "image/svg+xml");
    EXPECT_EQ(content_type_for_path("LICENSE"), "application/octet-stream");
    // The dot belongs to the directory, so the file has no extension.
    EXPECT_EQ(content_type_for_path("a.d/file"), "application/octet-stream");
}
