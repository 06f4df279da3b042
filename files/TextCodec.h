#pragma once
// Character encodings of the project's CSV files.
//
// Files are written in CP932 (the Japanese Windows code page) so that projects
// travel to and from the Windows program. On read, each file is decoded as a
// whole: a UTF-8 byte-order mark or text that is valid UTF-8 throughout means
// UTF-8, anything else is CP932. Text inside the program is always UTF-8.
//
//   std::string text;
//   TextEncoding enc = DecodeFileText(bytes, text);   // never fails
//   std::string cp932;
//   if (!EncodeCp932(text, cp932)) { /* not representable in CP932 */ }

#include <cstddef>
#include <string>
#include <string_view>

enum class TextEncoding {
    Ascii,     // only 7-bit bytes: the same in every encoding we read
    Utf8,      // valid UTF-8 without byte-order mark
    Utf8Bom,   // UTF-8 after a byte-order mark (EF BB BF)
    Cp932,     // Shift-JIS family, Windows code page 932
};

const char* TextEncodingName(TextEncoding encoding);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Decides the encoding of a whole file and converts it to UTF-8 into `out`.
// Bytes that are not valid CP932 become U+FFFD; `replaced` (optional) tells
// how many. The byte-order mark is dropped.
TextEncoding DecodeFileText(std::string_view bytes, std::string& out, size_t* replaced = nullptr);
// The same on a file's bytes held in `text`, which becomes the UTF-8 text;
// text that is already UTF-8 stays where it is (no copy).
TextEncoding DecodeFileTextInPlace(std::string& text, size_t* replaced = nullptr);

// Converts UTF-8 to CP932. False (and `out` unspecified) when the text is not
// valid UTF-8 or holds a character CP932 cannot represent.
bool EncodeCp932(std::string_view utf8, std::string& out);

// Converts CP932 to UTF-8; undefined bytes become U+FFFD (counted in `replaced`).
void DecodeCp932(std::string_view bytes, std::string& out, size_t* replaced = nullptr);
