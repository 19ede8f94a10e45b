// Reading the programs' manual pages (man/*.1) in tests: the arguments of a
// macro line, the text without its font and character escapes, and the tags
// of the OPTIONS section, so that tests can hold a page to its program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qv::testing {

// The arguments of a macro line: blank-separated words, or quoted texts.
std::vector<std::string> MacroArguments(const std::string& line);

// The text with its font changes taken out and "\-" and "\e" read as "-" and
// "\".
std::string Unescaped(std::string text);

// The line after each ".TP" of the page's section `section` ("OPTIONS"): the
// tag of each of its entries, as written.
std::vector<std::string> EntryTagLines(const std::string& page, std::string_view section);

// The tag of each entry (".TP" and a ".B" line, or a ".BI" line whose
// argument follows) of the page's OPTIONS section, unescaped: "d", "/x",
// "--help", "--pages".
std::vector<std::string> OptionTags(const std::string& page);

// The message texts of the page's MESSAGES section, from the tag of each of
// its entries: the bold text, with "{}" for each italic value, a roman text
// (", ", "or") between two messages. A message of several lines is listed by
// its first line, or by its start and " ...".
std::vector<std::string> MessageTexts(const std::string& page);

}  // namespace qv::testing
