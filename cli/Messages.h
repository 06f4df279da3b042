#pragma once
// Texts of the string table as the command line shows them, and the
// warnings about a controller that may not have been left safe.

#include <string>

namespace varnex::cli {

// Loads the language table named by the application configuration that was
// read into the store (Else.csv beside the program, Language "English" or
// "Chinese"; "Japanese" keeps the built-in texts). False, with the built-in
// texts kept, when the language is unknown or its table cannot be read.
bool UseConfiguredLanguage(std::string* error = nullptr);

// The text of a string id in the current language; its further lines are
// indented by `indent`.
std::string TableText(int id, const std::string& indent);

// For the messages a logging run gives when its stop could not leave the
// controller safe (18002, 13000): a line in English that says what happened
// and what to do, then the table text in the current language on indented
// lines. "" for any other id.
std::string SafetyWarning(int id);

}  // namespace varnex::cli
