// Packs the front end's production build into one Brotli-compressed blob and a C++ index.
// Usage: pack_ui DIST_DIR BLOB_OUT INDEX_OUT
// Identical files are stored once. The index links the blob with .incbin, so the program
// carries the files without a giant array for the compiler to chew through.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <brotli/encode.h>

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string path;
    std::uint64_t offset = 0;
    std::uint64_t stored_size = 0;
    std::uint64_t size = 0;
};

bool is_text(std::string_view path) {
    for (std::string_view ext : {".html", ".js", ".mjs", ".css", ".json", ".svg", ".txt", ".map"}) {
        if (path.ends_with(ext)) return true;
    }
    return false;
}

std::string number(std::uint64_t v) {
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    (void)ec;
    return std::string(buf, end);
}

std::string c_literal(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            static constexpr char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
            out += "\"\"";  // end the escape so that a following hex digit is not swallowed
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

// A string for the assembler. Its "\x" escape takes every hex digit that follows, and a C
// literal's trick of closing the string does not exist there, so other bytes are written as
// three octal digits.
std::string asm_literal(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c >= 0x7f) {
            out += '\\';
            out += char('0' + (c >> 6));
            out += char('0' + ((c >> 3) & 7));
            out += char('0' + (c & 7));
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

bool read_file(const fs::path& p, std::string& out) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool write_file(const fs::path& p, const std::string& data) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), std::streamsize(data.size()));
    return bool(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: pack_ui DIST_DIR BLOB_OUT INDEX_OUT\n", stderr);
        return 2;
    }
    const fs::path dist = argv[1];
    const fs::path blob_path = fs::absolute(argv[2]);
    const fs::path index_path = argv[3];

    std::vector<std::pair<std::string, fs::path>> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dist, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file()) continue;
        files.emplace_back(fs::relative(it->path(), dist).generic_string(), it->path());
    }
    if (ec) {
        std::fprintf(stderr, "pack_ui: cannot list %s: %s\n", dist.c_str(), ec.message().c_str());
        return 1;
    }
    std::sort(files.begin(), files.end());
    if (!std::any_of(files.begin(), files.end(), [](auto& f) { return f.first == "index.html"; })) {
        std::fprintf(stderr, "pack_ui: %s has no index.html\n", dist.c_str());
        return 1;
    }

    std::string blob;
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> stored;  // content -> offset, size
    std::vector<Entry> entries;
    for (auto& [rel, full] : files) {
        std::string data;
        if (!read_file(full, data)) {
            std::fprintf(stderr, "pack_ui: cannot read %s\n", full.c_str());
            return 1;
        }
        Entry e{rel, 0, 0, data.size()};
        if (auto it = stored.find(data); it != stored.end()) {
            e.offset = it->second.first;
            e.stored_size = it->second.second;
        } else {
            std::size_t out_size = BrotliEncoderMaxCompressedSize(data.size());
            if (out_size == 0) out_size = data.size() + 1024;
            std::string out(out_size, '\0');
            int quality = is_text(rel) ? BROTLI_MAX_QUALITY : 9;
            if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(),
                                       reinterpret_cast<const std::uint8_t*>(data.data()), &out_size,
                                       reinterpret_cast<std::uint8_t*>(out.data()))) {
                std::fprintf(stderr, "pack_ui: cannot compress %s\n", full.c_str());
                return 1;
            }
            e.offset = blob.size();
            e.stored_size = out_size;
            blob.append(out.data(), out_size);
            stored.emplace(std::move(data), std::pair{e.offset, e.stored_size});
        }
        entries.push_back(std::move(e));
    }

    std::string index;
    index += "// Written by pack_ui from the front end's build. Do not edit.\n";
    index += "#include <cstdint>\n\n#include \"platform/embedded_files.hpp\"\n\n";
    index += "__asm__(\".section .rodata\\n\"\n        \".balign 16\\n\"\n";
    index += "        \".global velmora_ui_blob\\n\"\n        \"velmora_ui_blob:\\n\"\n";
    std::string incbin = ".incbin " + asm_literal(blob_path.string());
    index += "        " + c_literal(incbin + "\n") + "\n";
    index += "        \".byte 0\\n\"\n        \".previous\\n\");\n\n";
    index += "extern \"C\" const std::uint8_t velmora_ui_blob[];\n\n";
    index += "namespace velmora {\nnamespace {\nconstexpr EmbeddedFile ui_files[] = {\n";
    for (auto& e : entries) {
        index += "    {" + c_literal(e.path) + ", " + number(e.offset) + "u, " + number(e.stored_size) + "u, " +
                 number(e.size) + "u},\n";
    }
    index += "};\n}  // namespace\n\n";
    index += "const EmbeddedFileTable& embedded_ui_files() {\n";
    index += "    static const EmbeddedFileTable table{\n        ui_files,\n";
    index += "        {velmora_ui_blob, " + number(blob.size()) + "u}};\n";
    index += "    return table;\n}\n\n}  // namespace velmora\n";

    if (!write_file(blob_path, blob) || !write_file(index_path, index)) {
        std::fputs("pack_ui: cannot write the outputs\n", stderr);
        return 1;
    }
    std::printf("pack_ui: %zu files, %zu bytes stored\n", entries.size(), blob.size());
    return 0;
}
