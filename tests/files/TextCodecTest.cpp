#include <gtest/gtest.h>

#include <string>

#include "files/TextCodec.h"

namespace {

// "日付,時刻,ﾟF,℃,Ⅱ,～" in CP932.
const std::string kCp932Sample = "\x93\xFA\x95\x74,\x8E\x9E\x8D\x8F,\xDF" "F,\x81\x8E,\x87\x55,\x81\x60";
const std::string kUtf8Sample = "日付,時刻,ﾟF,℃,Ⅱ,～";

// Guards against the SHIFT_JIS table (which breaks Ⅱ and ～) or a lossy conversion.
TEST(TextCodec, Cp932RoundTripsJapaneseHeaderTextExactly) {
    std::string cp932;
    ASSERT_TRUE(EncodeCp932(kUtf8Sample, cp932));
    EXPECT_EQ(cp932, kCp932Sample);
    std::string back;
    size_t replaced = 99;
    DecodeCp932(cp932, back, &replaced);
    EXPECT_EQ(back, kUtf8Sample);
    EXPECT_EQ(replaced, 0u);
}

// Backslash and tilde must stay ASCII in CP932 (paths in LogFile).
TEST(TextCodec, AsciiIsUnchangedBothWays) {
    const std::string ascii = "C:\\log\\a~b.csv,12.5\r\n";
    std::string out;
    ASSERT_TRUE(EncodeCp932(ascii, out));
    EXPECT_EQ(out, ascii);
    std::string back;
    EXPECT_EQ(DecodeFileText(ascii, back), TextEncoding::Ascii);
    EXPECT_EQ(back, ascii);
}

struct DetectCase {
    const char* name;
    std::string bytes;
    TextEncoding encoding;
    std::string text;
};

class DetectEncoding : public ::testing::TestWithParam<DetectCase> {};

// Guards against deciding the encoding wrongly (mojibake headers make the
// header search fail) or keeping the byte-order mark in the first key.
TEST_P(DetectEncoding, DecidesPerFileAndDecodes) {
    const DetectCase& c = GetParam();
    std::string text;
    size_t replaced = 0;
    EXPECT_EQ(DecodeFileText(c.bytes, text, &replaced), c.encoding);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(replaced, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DetectEncoding,
    ::testing::Values(DetectCase{"Ascii", "Date,Time\r\n", TextEncoding::Ascii, "Date,Time\r\n"},
                      DetectCase{"Utf8", kUtf8Sample + "\n", TextEncoding::Utf8, kUtf8Sample + "\n"},
                      DetectCase{"Utf8Bom", "\xEF\xBB\xBF" + kUtf8Sample, TextEncoding::Utf8Bom, kUtf8Sample},
                      DetectCase{"BomOnly", "\xEF\xBB\xBF", TextEncoding::Utf8Bom, ""},
                      DetectCase{"Cp932", kCp932Sample + "\r\n", TextEncoding::Cp932, kUtf8Sample + "\r\n"},
                      // Half-width katakana alone are invalid UTF-8: CP932.
                      DetectCase{"Cp932Kana", "\xB1\xB2,1\n", TextEncoding::Cp932, "ｱｲ,1\n"}),
    [](const auto& p) { return std::string(p.param.name); });

// Guards against undefined bytes aborting the whole file or swallowing the
// line end that follows them.
TEST(TextCodec, UndefinedCp932BytesBecomeReplacementCharacters) {
    const std::string bytes = std::string("\x93\xFA,\x80,\xA0,\xFD\n1,2\n\x93", 14);
    std::string text;
    size_t replaced = 0;
    EXPECT_EQ(DecodeFileText(bytes, text, &replaced), TextEncoding::Cp932);
    EXPECT_EQ(replaced, 4u);   // 0x80, 0xA0, 0xFD and the lead byte cut off at the end
    EXPECT_EQ(text, "日,\xEF\xBF\xBD,\xEF\xBF\xBD,\xEF\xBF\xBD\n1,2\n\xEF\xBF\xBD");
}

// Guards against writing a text CP932 cannot hold as '?' or garbage.
TEST(TextCodec, EncodeRefusesUnrepresentableOrBrokenText) {
    std::string out;
    EXPECT_FALSE(EncodeCp932("ren\xC3\xA9", out));          // é has no CP932 code
    EXPECT_FALSE(EncodeCp932("\xF0\x9F\x98\x80", out));     // emoji
    EXPECT_FALSE(EncodeCp932("abc\xFF", out));              // not UTF-8 at all
}

struct Utf8Case {
    const char* name;
    std::string bytes;
    bool valid;
};

class Utf8Validity : public ::testing::TestWithParam<Utf8Case> {};

// Guards against taking CP932 files or malformed sequences for UTF-8.
TEST_P(Utf8Validity, MatchesTheStandard) {
    EXPECT_EQ(IsValidUtf8(GetParam().bytes), GetParam().valid);
}

INSTANTIATE_TEST_SUITE_P(Sequences, Utf8Validity,
                         ::testing::Values(Utf8Case{"Empty", "", true}, Utf8Case{"Japanese", "日付", true},
                                           Utf8Case{"FourByte", "\xF0\x9F\x98\x80", true},
                                           Utf8Case{"Overlong", "\xC0\x80", false},
                                           Utf8Case{"OverlongThree", "\xE0\x80\xAF", false},
                                           Utf8Case{"Surrogate", "\xED\xA0\x80", false},
                                           Utf8Case{"AboveMax", "\xF4\x90\x80\x80", false},
                                           Utf8Case{"Truncated", "\xE6\x97", false},
                                           Utf8Case{"LoneContinuation", "\x80", false},
                                           Utf8Case{"Cp932Date", "\x93\xFA\x95\x74", false}),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
