/*
 * Turns received bytes into lines, and lines into messages, in three layers. The byte reader joins
 * fragments up to a line feed and hands each line on; the line reader opens a block at a REPLY or
 * EVENT head, gathers object lines and yields the message at its END. Below them one splitter,
 * aware of quotes and brackets, cuts both body lines and echoed commands. What spans calls is held
 * in the caller's EcosMessageReader, so bytes of one connection must arrive in order and a new
 * connection needs a fresh reader. Bad input comes back as an error text and reading goes on with
 * the next line.
 */
#include "stations/ecos/ecos_protocol.hpp"

#include <charconv>
#include <system_error>
#include <utility>

#include "platform/decimal_text.hpp"
#include "platform/unicode_space.hpp"
#include "platform/utf8.hpp"

namespace velmora {

namespace {

std::string quoted(std::string_view format_head, std::string_view text) {
    std::string out(format_head);
    out += " '";
    out += text;
    out += '\'';
    return out;
}

std::unexpected<std::string> refuse(std::string text) { return std::unexpected(std::move(text)); }

// The code point that starts at `pos` and its length in bytes; a byte that starts no
// well-formed sequence counts as one byte of U+FFFD.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) return {lead, 1};
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    // A stray continuation byte, a sequence cut off by the end of the text and a malformed one all
    // advance by one byte, so the caller's loop makes progress on broken input.
    if (length == 0 || pos + length > text.size() || !is_valid_utf8(text.substr(pos, length))) return {0xFFFD, 1};
    // The mask keeps the payload bits of the lead byte. For C3 A9 the length is 2, 0xC3 & 0x1F is
    // 3, and (3 << 6) | 0x29 gives U+00E9.
    char32_t cp = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3F);
    return {cp, length};
}

enum class Separator : std::uint8_t { WhiteSpace, Comma };

// Cuts `text` at its separators outside brackets and quotes; each piece trimmed, empty ones
// dropped. Brackets and quotes stay in the pieces. Errors quote `text`.
std::expected<std::vector<std::string>, std::string> split_pieces(std::string_view text, Separator separator) {
    std::vector<std::string> pieces;
    std::string current;
    bool in_quotes = false;
    std::size_t depth = 0;
    // Blank pieces vanish here, so "a,,b" gives two pieces and a run of blanks separates only
    // once.
    auto flush = [&] {
        const std::string_view trimmed = trim_unicode_space(current);
        if (!trimmed.empty()) pieces.emplace_back(trimmed);
        current.clear();
    };
    for (std::size_t pos = 0; pos < text.size();) {
        const auto [cp, length] = code_point_at(text, pos);
        const std::string_view bytes = text.substr(pos, length);
        pos += length;
        // Inside quotes brackets and separators are plain text. A doubled quote needs no case of
        // its own: the first one closes the string and the second opens it again at once.
        if (in_quotes) {
            current += bytes;
            if (cp == U'"') in_quotes = false;
        } else if (cp == U'"') {
            current += bytes;
            in_quotes = true;
        } else if (cp == U'[') {
            current += bytes;
            ++depth;
        } else if (cp == U']') {
            // Checked before the decrement, since `depth` is unsigned and would wrap round to a
            // huge value.
            if (depth == 0) return refuse(quoted("unbalanced ']' in", text));
            current += bytes;
            --depth;
        } else if (depth > 0) {
            // Separators inside brackets stay in the piece: "func[0, 1]" is one token of a body
            // line, and its arguments are cut later by a second split at commas.
            current += bytes;
        } else if (separator == Separator::WhiteSpace ? is_unicode_space(cp) : cp == U',') {
            flush();
        } else {
            current += bytes;
        }
    }
    if (in_quotes) return refuse(quoted("unterminated string in", text));
    if (depth > 0) return refuse(quoted("unbalanced '[' in", text));
    flush();
    return pieces;
}

// "\"A \"\"B\"\"\"" is the text A "B"; a piece that is not wholly quoted stays as it is.
std::string unquote(std::string piece) {
    if (piece.size() < 2 || piece.front() != '"' || piece.back() != '"') return piece;
    std::string out;
    out.reserve(piece.size() - 2);
    const std::string_view inner = std::string_view(piece).substr(1, piece.size() - 2);
    for (std::size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        // Skips the second quote of a pair after the first has been copied, so two quotes in the
        // text become one.
        if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
    return out;
}

bool ascii_letters(std::string_view text) {
    for (char c : text) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
    }
    return !text.empty();
}

std::optional<std::uint32_t> digits_value(std::string_view digits, int base) {
    // std::from_chars does not accept a leading plus, so one is removed here. A minus fails,
    // because the value is unsigned.
    if (digits.starts_with('+')) digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
    // Both checks are needed: from_chars reports a value beyond 32 bits as an error, but stops
    // without one at a foreign character, as in "12a".
    if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

std::string_view strip_line_end(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    return line;
}

std::optional<EcosReadResult> open_block(EcosMessageReader& reader, EcosMessageHead head, std::string_view raw) {
    const bool unfinished = reader.open.has_value();
    // The new block replaces an unfinished one before the error is returned, so the caller gets
    // the error and the lines that follow still go to the new block.
    reader.open = EcosMessageReader::OpenBlock{std::move(head), {}, false};
    if (unfinished) return refuse(quoted("message without an end before", raw));
    return std::nullopt;
}

// `rest` is what follows "END ": "0 (OK)" gives code 0 and the text "OK". Without a blank the
// whole rest is the code and the text stays empty.
EcosReadResult close_block(EcosMessageReader& reader, std::string_view rest, std::string_view raw) {
    if (!reader.open) return refuse("end outside a message: '" + std::string(raw) + "'");
    EcosMessageReader::OpenBlock block = std::move(*reader.open);
    // The block is closed before the code is parsed, so an END with an unreadable code discards
    // its lines instead of leaving them open for the next message.
    reader.open.reset();
    const std::size_t blank = rest.find(' ');
    std::string_view text;
    if (blank != std::string_view::npos) {
        text = trim_unicode_space(rest.substr(blank + 1));
        while (text.starts_with('(')) text.remove_prefix(1);
        while (text.ends_with(')')) text.remove_suffix(1);
    }
    const auto code = parse_ecos_number(rest.substr(0, blank));
    if (!code) return refuse(quoted("invalid end", raw));
    return EcosMessage{std::move(block.head), std::move(block.lines), *code, std::string(text)};
}

std::optional<EcosReadResult> body_line(EcosMessageReader& reader, std::string_view trimmed, std::string_view raw) {
    if (!reader.open) return refuse("line outside a message: '" + std::string(raw) + "'");
    if (reader.open->lines.size() >= ecos_max_block_lines) {
        // The flag belongs to the block: the first surplus line sets it and is reported, the later
        // ones are dropped silently. The lines kept so far are still delivered at END.
        if (std::exchange(reader.open->overflowed, true)) return std::nullopt;
        return refuse("message longer than " + decimal_text(ecos_max_block_lines) + " lines, dropped from '" +
                      std::string(raw) + "' on");
    }
    auto failed = [&](std::string reason) { return refuse(reason + ": '" + std::string(raw) + "'"); };
    auto tokens = ecos_line_tokens(trimmed);
    if (!tokens) return failed(std::move(tokens.error()));
    if (tokens->empty()) return failed("empty line");
    const auto object_id = parse_ecos_number(tokens->front());
    if (!object_id) return failed("invalid object id '" + tokens->front() + "' in '" + std::string(trimmed) + "'");
    auto options = parse_ecos_options(std::span<const std::string>(*tokens).subspan(1));
    if (!options) return failed(std::move(options.error()));
    // Reached only when the id and all options were read, so a faulty line adds nothing and the
    // block stays open for the next one.
    reader.open->lines.push_back(EcosObjectLine{*object_id, std::move(*options)});
    return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> parse_ecos_number(std::string_view text) {
    text = trim_unicode_space(text);
    // A bare "0x" is too short for this branch and fails as a decimal number at the 'x'.
    if (text.size() > 2 && (text.starts_with("0x") || text.starts_with("0X"))) return digits_value(text.substr(2), 16);
    return digits_value(text, 10);
}

std::expected<std::vector<std::string>, std::string> ecos_line_tokens(std::string_view line) {
    return split_pieces(line, Separator::WhiteSpace);
}

// "speedstep[12]" gives the name speedstep and the argument 12; "addr" gives a name without
// arguments. The arguments run from the first '[' to the closing bracket at the end of the token,
// so text after that bracket is refused.
std::expected<EcosOption, std::string> parse_ecos_arguments(std::string_view token) {
    token = trim_unicode_space(token);
    const auto invalid = [&] { return refuse(quoted("invalid option", token)); };
    const std::size_t open = token.find('[');
    if (open == std::string_view::npos) {
        if (token.find(']') != std::string_view::npos) return invalid();
        return EcosOption{std::string(token), {}};
    }
    if (!token.ends_with(']') || open + 1 == token.size()) return invalid();
    const std::string_view name = trim_unicode_space(token.substr(0, open));
    if (name.empty()) return invalid();
    auto pieces = split_pieces(token.substr(open + 1, token.size() - open - 2), Separator::Comma);
    if (!pieces) return std::unexpected(std::move(pieces.error()));
    EcosOption option{std::string(name), {}};
    option.args.reserve(pieces->size());
    // Unquoted after the split, because the quotes are what kept commas inside a string from
    // separating arguments.
    for (auto& piece : *pieces) option.args.push_back(unquote(std::move(piece)));
    return option;
}

std::expected<std::vector<EcosOption>, std::string> parse_ecos_options(std::span<const std::string> tokens) {
    std::vector<EcosOption> options;
    options.reserve(tokens.size());
    for (const auto& token : tokens) {
        auto option = parse_ecos_arguments(token);
        if (!option) return std::unexpected(std::move(option.error()));
        options.push_back(std::move(*option));
    }
    return options;
}

// "queryObjects(10, addr, protocol)" gives the name, object 10 and two options. The first piece in
// the parentheses must be a number; the others are read like the options of a body line.
std::expected<EcosCommand, std::string> parse_ecos_command(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos) return refuse(quoted("not a command:", text));
    if (!text.ends_with(')') || open + 1 == text.size()) return refuse(quoted("missing ')' in", text));
    const std::string_view name = trim_unicode_space(text.substr(0, open));
    if (!ascii_letters(name)) return refuse(quoted("invalid command name in", text));
    auto pieces = split_pieces(text.substr(open + 1, text.size() - open - 2), Separator::Comma);
    if (!pieces) return std::unexpected(std::move(pieces.error()));
    if (pieces->empty()) return refuse(quoted("missing object id in", text));
    const auto object_id = parse_ecos_number(pieces->front());
    if (!object_id) return refuse("invalid object id '" + pieces->front() + "' in '" + std::string(text) + "'");
    auto options = parse_ecos_options(std::span<const std::string>(*pieces).subspan(1));
    if (!options) return std::unexpected(std::move(options.error()));
    return EcosCommand{std::string(name), *object_id, std::move(*options)};
}

std::optional<EcosReadResult> ecos_read_line(EcosMessageReader& reader, std::string_view line) {
    // Decoded once for the whole line. `raw`, `trimmed` and `inner` are views into this string, so
    // whatever outlives the call is copied into the result or the reader.
    const std::string decoded = utf8_lossy(line);
    const std::string_view raw = strip_line_end(decoded);
    const std::string_view trimmed = trim_unicode_space(raw);
    if (trimmed.empty()) return std::nullopt;
    if (trimmed.size() < 2 || !trimmed.starts_with('<') || !trimmed.ends_with('>')) {
        return body_line(reader, trimmed, raw);
    }
    const std::string_view inner = trimmed.substr(1, trimmed.size() - 2);
    if (inner.starts_with("REPLY ")) {
        return open_block(reader, EcosReplyHead{std::string(trim_unicode_space(inner.substr(6)))}, raw);
    }
    if (inner.starts_with("EVENT ")) {
        const auto object_id = parse_ecos_number(inner.substr(6));
        if (!object_id) return refuse(quoted("invalid event header", raw));
        return open_block(reader, EcosEventHead{*object_id}, raw);
    }
    if (inner.starts_with("END ")) return close_block(reader, inner.substr(4), raw);
    // Other text in angle brackets is treated as a body line, where the '<' cannot be part of an
    // object id and the line is refused.
    return body_line(reader, trimmed, raw);
}

// Takes input cut at arbitrary places: one call may complete several lines or none. Each round
// consumes bytes up to a line feed, or stores or drops what is left and stops.
std::vector<EcosReadResult> ecos_read_bytes(EcosMessageReader& reader, std::string_view bytes) {
    std::vector<EcosReadResult> results;
    const auto read = [&](std::string_view line) {
        if (auto result = ecos_read_line(reader, line)) results.push_back(std::move(*result));
    };
    while (!bytes.empty()) {
        const std::size_t feed = bytes.find('\n');
        if (reader.dropping_long_line) {
            if (feed == std::string_view::npos) break;
            reader.dropping_long_line = false;
            bytes.remove_prefix(feed + 1);
            continue;
        }
        // The length counts what is already pending but not the line feed, and is checked before
        // anything is appended, so `pending` stays within the limit.
        const std::size_t length = reader.pending.size() + (feed == std::string_view::npos ? bytes.size() : feed);
        if (length > ecos_max_line_bytes) {
            reader.pending.clear();
            // When the line feed is already in this chunk the long line ends here. Otherwise later
            // calls skip bytes until it comes, without a second error.
            reader.dropping_long_line = feed == std::string_view::npos;
            results.push_back(refuse("line longer than " + decimal_text(ecos_max_line_bytes) + " bytes dropped"));
            if (feed == std::string_view::npos) break;
            bytes.remove_prefix(feed + 1);
            continue;
        }
        if (feed == std::string_view::npos) {
            reader.pending += bytes;
            break;
        }
        if (reader.pending.empty()) {
            // A line that lies wholly in this chunk is read in place, without a copy through
            // `pending`.
            read(bytes.substr(0, feed + 1));
        } else {
            reader.pending += bytes.substr(0, feed + 1);
            // The exchange empties `pending` for the next line while the joined line is being
            // read.
            read(std::exchange(reader.pending, {}));
        }
        bytes.remove_prefix(feed + 1);
    }
    return results;
}

// The pointer leads into `options` and holds only as long as those do.
const EcosOption* ecos_find_option(std::span<const EcosOption> options, std::string_view name) {
    for (const auto& option : options) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

const EcosOption* ecos_find_option(const EcosObjectLine& line, std::string_view name) {
    return ecos_find_option(line.options, name);
}

}  // namespace velmora
