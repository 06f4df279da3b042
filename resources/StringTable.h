#pragma once
// The string table: every text shown to the user, by its numeric id. The
// built-in table is Japanese; a language table file replaces entries by id.

#include <string>

namespace varnex {

// Text of a string id in the current language, UTF-8. An id the current
// language lacks falls back to the built-in Japanese text; an unknown id
// gives "".
std::string LoadString(int id);

// True when the built-in table or the loaded language has the id.
bool HasString(int id);

// Loads a language table file: UTF-8 lines "ID<TAB>text", where the text may
// use the escapes \n, \r, \t and \\; blank lines and lines starting with '#'
// are skipped. Replaces the current language table. Returns false (and keeps
// the current table) when the file cannot be read or a line is malformed.
bool LoadLanguageTable(const std::string& path, std::string* error = nullptr);

// Back to the built-in Japanese texts only.
void UseBuiltinLanguage();

}  // namespace varnex
