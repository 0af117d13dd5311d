// Every input must end as a value or as one refusal: no crash, no hang, no sanitizer report.
// Beyond that the fuzzer checks properties that tie the entry points together:
//  - the value tree, skipping and a pull walk agree on success and on the refusal;
//  - a value tree written out again parses back to an equal tree (and never holds text that
//    is not UTF-8, which nlohmann's writer would throw on);
//  - a refusal is one of the syntax texts, at a line inside the text;
//  - base64 that decodes encodes back to the same text (only the canonical form is accepted).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/base64.hpp"
#include "platform/json_reader.hpp"

namespace {

using velmora::JsonNext;
using velmora::JsonSyntaxError;
using velmora::JsonTokenizer;

[[noreturn]] void fault() { std::abort(); }

void check(bool ok) {
    if (!ok) fault();
}

bool known_message(const std::string& m) {
    static const std::string_view texts[] = {
        "EOF while parsing a list",
        "EOF while parsing an object",
        "EOF while parsing a string",
        "EOF while parsing a value",
        "expected `:`",
        "expected `,` or `]`",
        "expected `,` or `}`",
        "expected ident",
        "expected value",
        "invalid escape",
        "invalid number",
        "number out of range",
        "invalid unicode code point",
        "control character (\\u0000-\\u001F) found while parsing a string",
        "lone leading surrogate in hex escape",
        "unexpected end of hex escape",
        "key must be a string",
        "trailing comma",
        "trailing characters",
        "recursion limit exceeded",
    };
    return std::find(std::begin(texts), std::end(texts), m) != std::end(texts);
}

// Walks one value the way a typed reader does, through peek and the container calls.
JsonTokenizer::Result<void> walk(JsonTokenizer& t) {
    auto next = t.peek();
    if (!next) return std::unexpected(next.error());
    switch (*next) {
        case JsonNext::Object: {
            if (auto r = t.begin_object(); !r) return r;
            for (;;) {
                auto name = t.next_name();
                if (!name) return std::unexpected(name.error());
                if (!*name) break;
                if (auto r = walk(t); !r) return r;
            }
            return t.end_object();
        }
        case JsonNext::Array: {
            if (auto r = t.begin_array(); !r) return r;
            for (;;) {
                auto more = t.next_element();
                if (!more) return std::unexpected(more.error());
                if (!*more) break;
                if (auto r = walk(t); !r) return r;
            }
            return t.end_array();
        }
        case JsonNext::String: {
            auto s = t.read_string();
            if (!s) return std::unexpected(s.error());
            return {};
        }
        case JsonNext::Number: {
            auto n = t.read_number();
            if (!n) return std::unexpected(n.error());
            check(!n->text.empty());
            return {};
        }
        case JsonNext::True:
        case JsonNext::False: {
            auto b = t.read_bool();
            if (!b) return std::unexpected(b.error());
            check(*b == (*next == JsonNext::True));
            return {};
        }
        case JsonNext::Null: return t.read_null();
        default: return t.skip_value();  // a refusal: let the tokenizer word it
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    const auto tree = velmora::parse_json(text);

    JsonTokenizer skipper(text);
    auto skipped = skipper.skip_value();
    if (skipped) skipped = skipper.finish();

    JsonTokenizer walker(text);
    auto walked = walk(walker);
    if (walked) walked = walker.finish();

    check(tree.has_value() == skipped.has_value());
    check(tree.has_value() == walked.has_value());
    if (tree) {
        const std::string written = tree->dump();
        const auto again = velmora::parse_json(written);
        check(again.has_value() && *again == *tree);
    } else {
        const JsonSyntaxError& e = tree.error();
        check(e == skipped.error());
        check(e == walked.error());
        check(known_message(e.message));
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        check(e.line >= 1 && e.line <= lines);
        check(!e.to_string().empty());
    }

    if (const auto bytes = velmora::base64_decode(text)) check(velmora::base64_encode(*bytes) == text);
    return 0;
}
