/*
 * Tests the safetensors reader with small files built in memory: what it refuses, how it hands out
 * tensors as floats, and how its errors surface through the model builder. Broken headers are put
 * together byte by byte, while well-formed files come from the shared fixture. Both kinds are
 * written to a temporary directory and opened from there, so the real file path is exercised.
 */
#include "voice/safetensors.hpp"

#include <gtest/gtest.h>

#include "fixtures/voice_fixtures.hpp"
#include "voice/qwen2_model.hpp"

namespace velmora {
namespace {

using test::NamedTensor;
using test::TempDir;

// Puts n in front as 8 bytes, lowest first: 1000 becomes e8 03 and six zero bytes. n need not
// match the length of rest, which is how the false lengths below are made.
std::string with_length(std::uint64_t n, const std::string& rest) {
    std::string out;
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xff));
    return out + rest;
}

// The length is correct here, so a refusal comes from the header text or from how it relates to
// data_bytes.
std::string raw_file(const std::string& header, std::size_t data_bytes) {
    return with_length(header.size(), header + std::string(data_bytes, '\0'));
}

class SafetensorsTest : public ::testing::Test {
protected:
    // Each call writes a new name, f0, f1 and so on, so a file opened earlier in the same test is
    // not overwritten.
    std::expected<SafetensorsFile, std::string> open(const std::string& bytes) {
        const auto path = tmp / ("f" + std::to_string(files++) + ".safetensors");
        test::write_file(path, bytes);
        return SafetensorsFile::open(path.string());
    }
    TempDir tmp;
    int files = 0;
};

TEST_F(SafetensorsTest, HeadersThatDoNotFitTheFileAreRefused) {
    // Several rows aim at wrapping arithmetic. Adding 8 to the largest length gives 7, 2^32 * 2^32
    // elements wrap to 0, and 2^62 elements of 8 bytes wrap to 0 too, which would agree with the
    // empty data range. Reversed offsets would give a huge size if subtracted unsigned.
    const struct {
        const char* what;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"short", "1234", "too short"},
        {"length past the end", with_length(1000, "{}"), "exceeds the file"},
        {"length overflowing", with_length(~std::uint64_t{0}, "{}"), "exceeds the file"},
        {"not json", raw_file("{\"a\":", 0), "safetensors header: "},
        {"not an object", raw_file("[]", 0), "not a JSON object"},
        {"offsets past the end", raw_file(R"({"t":{"dtype":"F32","shape":[4],"data_offsets":[0,16]}})", 8), "\"t\" lies outside the file"},
        {"offsets reversed", raw_file(R"({"t":{"dtype":"F32","shape":[0],"data_offsets":[8,0]}})", 8), "\"t\" lies outside the file"},
        {"bytes not the shape", raw_file(R"({"t":{"dtype":"F32","shape":[2,2],"data_offsets":[0,12]}})", 16), "\"t\" has 12 bytes for the shape [2, 2]"},
        {"shape overflowing", raw_file(R"({"t":{"dtype":"F32","shape":[4294967296,4294967296],"data_offsets":[0,0]}})", 0), "too many elements"},
        {"bytes overflowing", raw_file(R"({"t":{"dtype":"F64","shape":[4611686018427387904],"data_offsets":[0,0]}})", 0), "\"t\" has 0 bytes"},
        {"negative offset", raw_file(R"({"t":{"dtype":"F32","shape":[1],"data_offsets":[-4,0]}})", 4), "start offset of tensor \"t\""},
        {"unknown type", raw_file(R"({"t":{"dtype":"Q4_K","shape":[1],"data_offsets":[0,1]}})", 1), "\"t\" has the unknown element type Q4_K"},
        {"no shape", raw_file(R"({"t":{"dtype":"F32","data_offsets":[0,4]}})", 4), "\"t\" has no shape"},
    };
    for (const auto& c : cases) {
        const auto file = open(c.bytes);
        ASSERT_FALSE(file) << c.what;
        EXPECT_NE(file.error().find(c.message), std::string::npos) << c.what << ": " << file.error();
    }
    const auto missing = SafetensorsFile::open((tmp / "absent.safetensors").string());
    ASSERT_FALSE(missing);
    // The text is the system's own for a path that does not exist, so the reader has to pass it
    // on.
    EXPECT_NE(missing.error().find("No such file or directory"), std::string::npos) << missing.error();
}

TEST_F(SafetensorsTest, TensorsAreReadAsFloatsOrRefusedByName) {
    // These values are exact in F16 and BF16 as well, so the three types can be compared without a
    // tolerance.
    const std::vector<float> values{1.5f, -2.0f, 0.25f, 8.0f};
    const auto file = open(test::safetensors_bytes({{"a", {2, 2}, values}, {"b", {4}, values, "BF16"},
                                                    {"c", {4}, values, "F16"}, {"q", {4}, values, "I8"}}));
    ASSERT_TRUE(file) << file.error();
    for (const char* name : {"a", "b", "c"}) {
        const auto shape = std::string(name) == "a" ? std::vector<std::uint64_t>{2, 2} : std::vector<std::uint64_t>{4};
        const auto t = file->read_f32(name, shape);
        ASSERT_TRUE(t) << t.error();
        EXPECT_EQ(std::vector<float>(t->data, t->data + t->count), values) << name;
    }
    // The requested shape matches the stored one, which leaves the element type as the reason for
    // refusal.
    EXPECT_EQ(file->read_f32("q", {4}).error(), "tensor \"q\" has the element type I8, which cannot be read as 32-bit floats");
    EXPECT_EQ(file->read_f32("z", {4}).error(), "tensor \"z\" is missing");
    // Both shapes hold 4 elements; the dimensions are compared, not the element count.
    EXPECT_EQ(file->read_f32("a", {4}).error(), "tensor \"a\" has the shape [2, 2], expected [4]");
}

TEST_F(SafetensorsTest, MisalignedFloatsAreCopiedRatherThanReadInPlace) {
    const std::vector<float> values{1.0f, 2.0f, 3.0f};
    // Names of 1 to 4 letters give four consecutive header lengths, so the data offset takes each
    // remainder modulo 4 once.
    for (int extra = 0; extra < 4; ++extra) {
        // An unpadded header of varying length shifts the tensor bytes off alignment.
        const auto file = open(test::safetensors_bytes({{std::string(static_cast<std::size_t>(extra) + 1, 'x'), {3}, values}}, false));
        ASSERT_TRUE(file) << file.error();
        const auto t = file->read_f32(std::string(static_cast<std::size_t>(extra) + 1, 'x'), {3});
        ASSERT_TRUE(t);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(t->data) % alignof(float), 0u);
        EXPECT_EQ(std::vector<float>(t->data, t->data + 3), values);
    }
}

// Subnormal F16 values have no implied leading 1 and count in steps of 2^-24. Negative zero needs
// signbit because it compares equal to 0. BF16 is the upper half of a float: 0xc2f7 has exponent 6
// and fraction 119/128, so it is -(1 + 119/128) * 64 = -123.5.
TEST(HalfFloats, ConvertEveryClassOfValue) {
    EXPECT_EQ(f16_to_f32(0x3c00), 1.0f);
    EXPECT_EQ(f16_to_f32(0xc000), -2.0f);
    EXPECT_EQ(f16_to_f32(0x7bff), 65504.0f);
    EXPECT_EQ(f16_to_f32(0x0001), 5.9604644775390625e-8f);  // smallest subnormal
    EXPECT_EQ(f16_to_f32(0x03ff), 6.0975551605224609375e-5f);  // largest subnormal
    EXPECT_TRUE(std::isinf(f16_to_f32(0x7c00)));
    EXPECT_TRUE(std::isnan(f16_to_f32(0x7e00)));
    EXPECT_TRUE(std::signbit(f16_to_f32(0x8000)));
    EXPECT_EQ(bf16_to_f32(0x3f80), 1.0f);
    EXPECT_EQ(bf16_to_f32(0xc2f7), -123.5f);
}

TEST_F(SafetensorsTest, ModelNamesTheTensorThatIsMissingOrMisShaped) {
    const Qwen2Config config = test::tiny_qwen2_config();
    const auto complete = test::random_qwen2_tensors(config, 2, true);
    // Gives back the error text from whichever stage fails first, opening or building, and an
    // empty string once the model is built.
    const auto build = [&](std::vector<NamedTensor> tensors) -> std::string {
        const auto file = open(test::safetensors_bytes(tensors));
        if (!file) return file.error();
        const auto model = Qwen2Model::build(config, *file);
        return model ? std::string() : model.error();
    };
    auto missing = complete;
    std::erase_if(missing, [](const auto& t) { return t.name == "model.layers.1.self_attn.k_proj.bias"; });
    EXPECT_EQ(build(missing), "tensor \"model.layers.1.self_attn.k_proj.bias\" is missing");
    auto misshaped = complete;
    for (auto& t : misshaped) {
        // Swapping the dimensions keeps the element count at 1536, so the file itself is
        // consistent and only the shape the model expects can expose it.
        if (t.name == "model.layers.0.mlp.down_proj.weight") t.shape = {48, 32};
    }
    EXPECT_EQ(build(misshaped), "tensor \"model.layers.0.mlp.down_proj.weight\" has the shape [48, 32], expected [32, 48]");
    auto other_type = complete;
    // Relies on the fixture ending its list with model.norm.weight, the name in the expected
    // message.
    other_type.back().dtype = "I32";
    EXPECT_EQ(build(other_type), "tensor \"model.norm.weight\" has the element type I32, which cannot be read as 32-bit floats");
    // The unchanged list must build, which shows that the refusals above come from the single
    // change made in each.
    EXPECT_EQ(build(complete), "");
}

}  // namespace
}  // namespace velmora
