/*
 * Checks how the ECoS text protocol is read: bytes are cut into lines, and a head, its body lines
 * and an end line are gathered into one message or give an error. The reader carries the open
 * block and the unfinished line from call to call, so tests feed it in sequence and look at what
 * each step hands out. Results are flattened by describe into one text, which lets the table
 * compare whole messages as strings. The remaining tests cover the small parsers for numbers,
 * commands and options.
 */
#include "stations/ecos/ecos_protocol.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace velmora {
namespace {

// A result written as one text: "error: ..." or "reply CMD code N text T" / "event N ..." with
// its body lines as "ID name[a|b] name".
std::string describe(const EcosReadResult& result) {
    if (!result) return "error: " + result.error();
    const EcosMessage& m = *result;
    std::string out;
    // The head is either a reply or an event; the else branch relies on there being no third kind,
    // since std::get would throw.
    if (const auto* reply = std::get_if<EcosReplyHead>(&m.head)) {
        out = "reply " + reply->command;
    } else {
        out = "event " + std::to_string(std::get<EcosEventHead>(m.head).object_id);
    }
    for (const auto& line : m.lines) {
        out += " / " + std::to_string(line.object_id);
        for (const auto& option : line.options) {
            out += " " + option.name;
            // An option without arguments is written as its bare name, so `z[]` appears as `z`.
            // One empty argument is something else: `u[""]` appears as `u[]`.
            if (option.args.empty()) continue;
            out += "[";
            // Arguments are joined with a bar rather than a comma, so that a comma within one
            // argument stays visible: `x[a, [b, c], "d, e"]` becomes `x[a|[b, c]|d, e]`.
            for (std::size_t i = 0; i < option.args.size(); ++i) out += (i ? "|" : "") + option.args[i];
            out += "]";
        }
    }
    return out + " / code " + std::to_string(m.code) + " text " + m.text;
}

std::vector<std::string> read_lines(const std::vector<std::string>& lines) {
    // A fresh reader per call keeps a block left open by one case out of the next.
    EcosMessageReader reader;
    std::vector<std::string> out;
    for (const auto& line : lines) {
        // Heads and good body lines give no result; a message appears with its end line, and an
        // error with the line that caused it.
        if (auto result = ecos_read_line(reader, line)) out.push_back(describe(*result));
    }
    return out;
}

TEST(EcosReader, LineSequencesGiveMessagesOrErrors) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        std::vector<std::string> results;
    };
    // What becomes of an open block differs by error. An end without a number closes it, so a
    // following `<END 0>` is outside a message. A valid head inside it gives an error and opens a
    // new block. An invalid event head or a bad body line costs only that line, and the block goes
    // on. Within quotes a doubled quote stands for one, so `"""A B"""` reads as `"A B"`, and the
    // stray byte 0xFF becomes the three bytes of U+FFFD.
    const std::vector<Case> cases = {
        {"reply with a locomotive",
         {"<REPLY queryObjects(10, addr, protocol)>\n", "1005 addr[3] protocol[DCC28]\n", "<END 0 (OK)>\n"},
         {"reply queryObjects(10, addr, protocol) / 1005 addr[3] protocol[DCC28] / code 0 text OK"}},
        {"event with a hexadecimal state", {"<EVENT 100>", "100 state[0x0005]", "<END 0 (OK)>"},
         {"event 100 / 100 state[0x0005] / code 0 text OK"}},
        {"CR LF and blank lines", {"<REPLY get(1, status)>\r\n", "   \r\n", "\n", "1 status[GO]\r\r\n", "<END 0>\r\n"},
         {"reply get(1, status) / 1 status[GO] / code 0 text "}},
        {"end text in doubled parentheses", {"<REPLY x(1)>", "<END 25 ((busy))>"}, {"reply x(1) / code 25 text busy"}},
        {"end code that is no number", {"<REPLY x(1)>", "<END OK>"}, {"error: invalid end '<END OK>'"}},
        {"end after an invalid end has no block", {"<REPLY x(1)>", "<END OK>", "<END 0>"},
         {"error: invalid end '<END OK>'", "error: end outside a message: '<END 0>'"}},
        {"end outside a message", {"<END 0 (OK)>"}, {"error: end outside a message: '<END 0 (OK)>'"}},
        {"body line outside a message", {"1005 addr[3]"}, {"error: line outside a message: '1005 addr[3]'"}},
        {"lower-case end is a body line", {"<end 0>"}, {"error: line outside a message: '<end 0>'"}},
        {"a head inside an open block",
         {"<REPLY get(1, status)>", "1 status[GO]", "<EVENT 100>", "100 state[1]", "<END 0>"},
         {"error: message without an end before '<EVENT 100>'", "event 100 / 100 state[1] / code 0 text "}},
        {"invalid event header keeps the block", {"<REPLY a(1)>", "<EVENT x>", "1 b", "<END 0>"},
         {"error: invalid event header '<EVENT x>'", "reply a(1) / 1 b / code 0 text "}},
        {"unbalanced brackets and bad options skip only their line",
         {"<REPLY a(1)>", "1005 x[a", "1005 x]", "1005 [a]", "x1 y", "1005 ok", "<END 0>"},
         {"error: unbalanced '[' in '1005 x[a': '1005 x[a'", "error: unbalanced ']' in '1005 x]': '1005 x]'",
          "error: invalid option '[a]': '1005 [a]'", "error: invalid object id 'x1' in 'x1 y': 'x1 y'",
          "reply a(1) / 1005 ok / code 0 text "}},
        {"unterminated string", {"<EVENT 7>", "7 name[\"a b]"},
         {"error: unterminated string in '7 name[\"a b]': '7 name[\"a b]'"}},
        {"quoted and nested arguments",
         {"<EVENT 7>", "7 name[\"\"\"A B\"\"\"] x[a, [b, c], \"d, e\"] y[a,,b] z[] v[a\"b\"] u[\"\"]", "<END 0>"},
         {"event 7 / 7 name[\"A B\"] x[a|[b, c]|d, e] y[a|b] z v[a\"b\"] u[] / code 0 text "}},
        {"blanks inside brackets belong to the token", {"<EVENT 7>", "7   name[ a  b ]   q", "<END 0>"},
         {"event 7 / 7 name[a  b] q / code 0 text "}},
        {"reply head with an empty command", {"<REPLY >", "<END 0>"}, {"reply  / code 0 text "}},
        {"unknown tags are body lines", {"<EVENT 1>", "<FOO>", "<END 0>"},
         {"error: invalid object id '<FOO>' in '<FOO>': '<FOO>'", "event 1 / code 0 text "}},
        {"invalid UTF-8 is replaced", {"<EVENT 1>", "1 name[\xff]", "<END 0>"},
         {"event 1 / 1 name[\xef\xbf\xbd] / code 0 text "}},
        {"event ids read as numbers", {"<EVENT 0x64>", "<END 0>"}, {"event 100 / code 0 text "}},
    };
    for (const Case& c : cases) EXPECT_EQ(read_lines(c.lines), c.results) << c.name;
}

TEST(EcosReader, BytesAreCutIntoLinesWhereverTheyArrive) {
    const std::string stream = "<REPLY get(1, status)>\r\n1 status[GO]\n<END 0 (OK)>\n<EVENT 10>\n<END 0>\n";
    // A chunk of 1 parts even CR from LF, 3 and 7 cut inside words and tags, and the full size
    // delivers both messages in one call. The results must not depend on it.
    for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, std::size_t{7}, stream.size()}) {
        EcosMessageReader reader;
        std::vector<std::string> results;
        for (std::size_t at = 0; at < stream.size(); at += chunk) {
            for (const auto& r : ecos_read_bytes(reader, std::string_view(stream).substr(at, chunk))) {
                results.push_back(describe(r));
            }
        }
        EXPECT_EQ(results, (std::vector<std::string>{"reply get(1, status) / 1 status[GO] / code 0 text OK",
                                                     "event 10 / code 0 text "}))
            << chunk;
        // The stream ends with a line feed, so no part of a line may be left over.
        EXPECT_TRUE(reader.pending.empty());
    }
}

TEST(EcosReader, ALineWithoutItsLineFeedIsHeldOnlyUpToTheLimit) {
    EcosMessageReader reader;
    EXPECT_TRUE(ecos_read_bytes(reader, "<EVENT 100>\n").empty());
    const std::string junk(1024 * 1024, 'x');
    std::vector<EcosReadResult> results;
    // All ten pieces belong to one line. The error is given once, not per piece, and the held text
    // stays within the limit throughout.
    for (int i = 0; i < 10; ++i) {  // 10 MB with no line feed
        for (auto& r : ecos_read_bytes(reader, junk)) results.push_back(std::move(r));
        EXPECT_LE(reader.pending.size(), ecos_max_line_bytes);
    }
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].error(), "line longer than 65536 bytes dropped");
    // The rest of the long line goes with its line feed; the block it interrupted goes on.
    results = ecos_read_bytes(reader, "tail of the long line\n100 state[4]\n<END 0>\n");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(describe(results[0]), "event 100 / 100 state[4] / code 0 text ");

    // A long line that arrives whole is dropped too, and the next line is read.
    results = ecos_read_bytes(reader, std::string(ecos_max_line_bytes + 1, 'y') + "\n<END 0>\n");
    // The line is one byte over the limit and dropped although its line feed came with it. The end
    // line then finds no open block, because the former one was closed above.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error(), "line longer than 65536 bytes dropped");
    EXPECT_EQ(results[1].error(), "end outside a message: '<END 0>'");
}

TEST(EcosReader, ABlockKeepsABoundedNumberOfLines) {
    EcosMessageReader reader;
    std::string stream = "<EVENT 100>\n";
    for (std::size_t i = 0; i < ecos_max_block_lines + 10; ++i) stream += std::to_string(i) + " x\n";
    stream += "<END 0>\n";
    const auto results = ecos_read_bytes(reader, stream);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].error(), "message longer than 65536 lines, dropped from '65536 x' on");
    ASSERT_TRUE(results[1]);
    EXPECT_EQ(results[1]->lines.size(), ecos_max_block_lines);
    EXPECT_EQ(results[1]->lines.back().object_id, 65535u);
}

TEST(EcosNumbers, DecimalAndHexadecimalWithinThirtyTwoBits) {
    // Blanks around the number are ignored, among them the no-break space written as C2 A0, and a
    // plus sign is accepted even after the 0x prefix.
    for (const char* text : {"0x1F", "0X1f", "+31", " 31 ", "31", "0x+1f", "\t31\xc2\xa0"}) {
        EXPECT_EQ(parse_ecos_number(text), 31u) << text;
    }
    EXPECT_EQ(parse_ecos_number("4294967295"), 4294967295u);
    EXPECT_EQ(parse_ecos_number("0xFFFFFFFF"), 4294967295u);
    EXPECT_EQ(parse_ecos_number("0"), 0u);
    // Values past 4294967295 are refused instead of wrapping round to 0, and so are a prefix or
    // sign without digits, a minus sign, and a blank between digits.
    for (const char* text : {"", "0x", "0X", "+", "-1", "4294967296", "0x100000000", "1e3", "0xg", "0b1", "1 2", "x"}) {
        EXPECT_EQ(parse_ecos_number(text), std::nullopt) << text;
    }
}

TEST(EcosCommands, ReplyHeadsAreTakenApart) {
    auto command = parse_ecos_command("queryObjects(10, addr, protocol)");
    ASSERT_TRUE(command);
    // The first item in the parentheses is the object id; the rest are options, here without
    // arguments.
    EXPECT_EQ(*command, (EcosCommand{"queryObjects", 10, {{"addr", {}}, {"protocol", {}}}}));
    command = parse_ecos_command("get (1, status)");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->name, "get");
    command = parse_ecos_command("set(1005, speedstep[12])");
    ASSERT_TRUE(command);
    EXPECT_EQ(command->options, (std::vector<EcosOption>{{"speedstep", {"12"}}}));

    // Names are letters only, so `get1` is refused. Bracket errors quote just the text inside the
    // parentheses, the other errors the whole command.
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"status", "not a command: 'status'"},
        {"get(1, status", "missing ')' in 'get(1, status'"},
        {"get1(1)", "invalid command name in 'get1(1)'"},
        {"(1)", "invalid command name in '(1)'"},
        {"get()", "missing object id in 'get()'"},
        {"get(x, status)", "invalid object id 'x' in 'get(x, status)'"},
        {"get(1, [a)", "unbalanced '[' in '1, [a'"},
        {"get(1, a])", "unbalanced ']' in '1, a]'"},
    };
    for (const auto& [text, error] : refused) EXPECT_EQ(parse_ecos_command(text), std::unexpected(error)) << text;
}

TEST(EcosOptions, NamesAndArguments) {
    EXPECT_EQ(parse_ecos_arguments(" addr "), (EcosOption{"addr", {}}));
    EXPECT_EQ(parse_ecos_arguments("name[]"), (EcosOption{"name", {}}));
    EXPECT_EQ(parse_ecos_arguments("func[3, 1]"), (EcosOption{"func", {"3", "1"}}));
    for (const char* token : {"a]", "a[", "[a]", "a[b]c", " [x]"}) {
        // The message quotes the token without its leading blank, which is why the expected text
        // for " [x]" starts one character later.
        EXPECT_EQ(parse_ecos_arguments(token), std::unexpected(std::string("invalid option '") +
                                                              std::string(token).substr(token[0] == ' ' ? 1 : 0) + "'"))
            << token;
    }
}

}  // namespace
}  // namespace velmora
