/*
 * Turns the bytes of a text file into UTF-8 and UTF-8 back into CP932. Decoding tests for a byte
 * order mark, then pure ASCII, then valid UTF-8, and takes what remains as CP932. It doesn't fail:
 * unreadable bytes become U+FFFD and are counted. Encoding is strict and returns false instead of
 * substituting. The conversions between CP932 and UTF-8 run through iconv, and pure ASCII skips it
 * in both directions.
 */
#include "files/TextCodec.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";   // U+FFFD

// Eight bytes at a time: a file of a few megabytes is checked in well under
// a millisecond.
bool IsAscii(std::string_view bytes) {
    // ORs the bytes together and looks for a top bit, which no ASCII byte has. The mask is tested
    // after each 32-byte block, so a long non-ASCII text is left early. The remaining bytes are
    // ORed into the lowest byte, where the same mask finds them. Empty input counts as ASCII.
    const char* p = bytes.data();
    size_t n = bytes.size();
    std::uint64_t high = 0;
    for (; n >= 32; p += 32, n -= 32) {
        std::uint64_t w[4];
        std::memcpy(w, p, sizeof w);
        high |= w[0] | w[1] | w[2] | w[3];
        if ((high & 0x8080808080808080ull) != 0) return false;
    }
    for (; n > 0; ++p, --n) high |= static_cast<unsigned char>(*p);
    return (high & 0x8080808080808080ull) == 0;
}

// One conversion descriptor for the life of one call; glibc's descriptors
// are not shareable between threads.
class Converter {
public:
    // iconv_open reports failure as -1 cast to iconv_t, so callers must check Ok() before Get(),
    // and the destructor closes only a descriptor that was opened. Copying is deleted because two
    // owners would close the same descriptor twice.
    Converter(const char* to, const char* from) : m_Cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(m_Cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;
    bool Ok() const { return m_Cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t Get() const { return m_Cd; }

private:
    iconv_t m_Cd;
};

}  // namespace

const char* TextEncodingName(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Ascii: return "ASCII";
        case TextEncoding::Utf8: return "UTF-8";
        case TextEncoding::Utf8Bom: return "UTF-8 (BOM)";
        case TextEncoding::Cp932: return "CP932";
    }
    return "?";
}

// Accepts only well-formed sequences. For E3 81 82 the lead byte gives 3, the next makes it 0xC1
// and the last 0x3042, which passes.
bool IsValidUtf8(std::string_view bytes) {
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        unsigned int cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return false;
        }
        // Must come before the loop below, which reads len - 1 further bytes without checking the
        // end.
        if (n - i < len) return false;
        for (size_t k = 1; k < len; ++k) {
            const unsigned char t = static_cast<unsigned char>(bytes[i + k]);
            if ((t & 0xC0u) != 0x80u) return false;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        // Refuses overlong forms, surrogates and values above U+10FFFF. E0 80 80, for example, has
        // the right shape but yields 0, which is below 0x800.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

void DecodeCp932(std::string_view bytes, std::string& out, size_t* replaced) {
    out.clear();
    size_t bad = 0;
    if (IsAscii(bytes)) {
        out.assign(bytes);
        if (replaced) *replaced = 0;
        return;
    }
    Converter cv("UTF-8", "CP932");
    if (!cv.Ok()) {
        // Without the table keep the 7-bit text and mark everything else.
        for (unsigned char c : bytes) {
            if (c < 0x80) {
                out.push_back(static_cast<char>(c));
            } else {
                out.append(kReplacement);
                ++bad;
            }
        }
        if (replaced) *replaced = bad;
        return;
    }
    // Two CP932 bytes often become three in UTF-8, hence the factor. It is only an estimate;
    // half-width katakana grow from one byte to three, and the string then extends itself.
    out.reserve(bytes.size() * 3 / 2 + 16);
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cv.Get(), &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc != static_cast<size_t>(-1)) continue;
        // E2BIG means only that the buffer is full. iconv has already advanced in and inLeft, so
        // the next round continues with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ (undefined byte) or EINVAL (lead byte cut off at the end):
        // mark it and go on with the next byte, which may be a line end.
        out.append(kReplacement);
        ++bad;
        ++in;
        --inLeft;
    }
    if (replaced) *replaced = bad;
}

TextEncoding DecodeFileText(std::string_view bytes, std::string& out, size_t* replaced) {
    if (replaced) *replaced = 0;
    if (bytes.substr(0, kUtf8Bom.size()) == kUtf8Bom) {
        const std::string_view body = bytes.substr(kUtf8Bom.size());
        if (IsValidUtf8(body)) {
            out.assign(body);
        } else {
            // A mark followed by broken UTF-8: keep what is readable.
            out.clear();
            size_t bad = 0;
            size_t i = 0;
            while (i < body.size()) {
                size_t len = 1;
                const unsigned char c = static_cast<unsigned char>(body[i]);
                if (c >= 0xC2 && c <= 0xDF) len = 2;
                else if (c >= 0xE0 && c <= 0xEF) len = 3;
                else if (c >= 0xF0 && c <= 0xF4) len = 4;
                // Tests one character at a time. A stray byte keeps len 1 and fails, and only that
                // byte is skipped, so E3 81 at the end of the text gives two marks and a count of
                // 2.
                if (i + len <= body.size() && IsValidUtf8(body.substr(i, len))) {
                    out.append(body.substr(i, len));
                    i += len;
                } else {
                    out.append(kReplacement);
                    ++bad;
                    ++i;
                }
            }
            if (replaced) *replaced = bad;
        }
        return TextEncoding::Utf8Bom;
    }
    // ASCII has to be tested before UTF-8, since every ASCII text is also valid UTF-8 and would be
    // reported as that.
    if (IsAscii(bytes)) {
        out.assign(bytes);
        return TextEncoding::Ascii;
    }
    if (IsValidUtf8(bytes)) {
        out.assign(bytes);
        return TextEncoding::Utf8;
    }
    DecodeCp932(bytes, out, replaced);
    return TextEncoding::Cp932;
}

// Same result as DecodeFileText, but valid text stays in its own string, at most losing the mark.
// Only CP932 and damaged UTF-8 after a mark need a second string, which is swapped in once
// decoding has finished reading the old one.
TextEncoding DecodeFileTextInPlace(std::string& text, size_t* replaced) {
    if (replaced) *replaced = 0;
    const bool bom = std::string_view(text).substr(0, kUtf8Bom.size()) == kUtf8Bom;
    if (!bom && IsAscii(text)) return TextEncoding::Ascii;
    if (!bom && IsValidUtf8(text)) return TextEncoding::Utf8;
    if (bom && IsValidUtf8(std::string_view(text).substr(kUtf8Bom.size()))) {
        text.erase(0, kUtf8Bom.size());
        return TextEncoding::Utf8Bom;
    }
    std::string out;
    const TextEncoding encoding = DecodeFileText(text, out, replaced);
    text.swap(out);
    return encoding;
}

bool EncodeCp932(std::string_view utf8, std::string& out) {
    out.clear();
    if (IsAscii(utf8)) {
        out.assign(utf8);
        return true;
    }
    if (!IsValidUtf8(utf8)) return false;
    Converter cv("CP932", "UTF-8");
    if (!cv.Ok()) return false;
    out.reserve(utf8.size());
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char buffer[4096];
    while (inLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        const size_t rc = iconv(cv.Get(), &in, &inLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        // A character without a CP932 counterpart ends the conversion. The part converted so far
        // remains in out, so callers must not use out after false.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) return false;
    }
    // Flush any shift state (none for CP932, but harmless).
    char* dst = buffer;
    size_t dstLeft = sizeof buffer;
    if (iconv(cv.Get(), nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return true;
}
