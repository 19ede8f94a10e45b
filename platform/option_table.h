// The command-line options of a program as one table: each row a letter, the
// setting it changes and the line it gives the usage screen. The table reads
// an option group, applies what it names, and makes the usage lines and the
// letters (which the fuzz targets take options from), so an option is one row.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ascii.h"
#include "platform/halt.h"

namespace qv {

// How a program reads the characters of an option group (a parameter that
// begins with "-" or "/").
enum class OptionGrouping {
  // Letters may be grouped, and "-" and "/" anywhere in the group are passed
  // over: /d/x, -dx and /DX are the same (QVSPLIT).
  kGroupedLeadsPassedOver,
  // Letters may be grouped after the one lead: -sv (QVFUSE).
  kGrouped,
  // Exactly one letter after the lead (QVCLEAN).
  kOneLetter,
};

template <typename Settings>
struct Option {
  char letter;              // upper case
  bool Settings::*setting;  // null: accepted, and changes nothing
  bool value;
  const char* help;  // the usage line's text; null: no line on the usage screen
};

// Where reading an option group stopped.
struct OptionGroupEnd {
  enum Kind { kDone, kUsage, kInvalid } kind;
  size_t at;  // the character of "?" or of the invalid option
};

template <typename Settings, size_t N>
struct OptionTable {
  OptionGrouping grouping;
  Option<Settings> rows[N];

  const Option<Settings>* Find(char letter) const {
    for (const Option<Settings>& row : rows) {
      if (row.letter == letter) return &row;
    }
    return nullptr;
  }

  void Apply(const Option<Settings>& row, Settings& settings) const {
    if (row.setting != nullptr) settings.*(row.setting) = row.value;
  }

  // Applies the options of `group` (upper-cased, its lead included) in order,
  // up to a "?" or a character that names no option, or that the grouping
  // rule refuses; the caller ends the run there with its usage screen or its
  // message.
  OptionGroupEnd ReadGroup(std::string_view group, Settings& settings) const {
    if (grouping == OptionGrouping::kOneLetter && group.size() != 2) {
      return {OptionGroupEnd::kInvalid, 1};
    }
    for (size_t at = 1; at < group.size(); ++at) {
      char c = group[at];
      if (grouping == OptionGrouping::kGroupedLeadsPassedOver && (c == '-' || c == '/')) continue;
      if (c == '?') return {OptionGroupEnd::kUsage, at};
      const Option<Settings>* row = Find(c);
      if (row == nullptr) return {OptionGroupEnd::kInvalid, at};
      Apply(*row, settings);
    }
    return {OptionGroupEnd::kDone, group.size()};
  }

  // ReadGroup for a program whose option groups end the run, with exit code
  // 0, at a "?" (with `usage()`) or at an invalid option (with `invalid`).
  void ReadGroupOrHalt(std::string_view group, Settings& settings, std::string (*usage)(),
                       std::string_view invalid) const {
    switch (ReadGroup(group, settings).kind) {
      case OptionGroupEnd::kDone:
        return;
      case OptionGroupEnd::kUsage:
        Halt(0, usage());
      case OptionGroupEnd::kInvalid:
        Halt(0, std::string(invalid));
    }
  }

  // One line per row that has one, in the table's order: `lead`, the letter
  // in lower case, a tab and the text.
  std::string UsageLines(std::string_view lead) const {
    std::string lines;
    for (const Option<Settings>& row : rows) {
      if (row.help == nullptr) continue;
      lines += std::string(lead) + AsciiLower(row.letter) + "\t" + row.help + "\r\n";
    }
    return lines;
  }

  // The letters of the rows, in the table's order.
  std::string Letters() const {
    std::string letters;
    for (const Option<Settings>& row : rows) letters += row.letter;
    return letters;
  }
};

// The table of `rows`, their count taken from the list:
// MakeOptionTable<Settings>(OptionGrouping::kGrouped, {{'V', ...}, ...}).
template <typename Settings, size_t N>
constexpr OptionTable<Settings, N> MakeOptionTable(OptionGrouping grouping,
                                                   const Option<Settings> (&rows)[N]) {
  OptionTable<Settings, N> table{grouping, {}};
  for (size_t i = 0; i < N; ++i) table.rows[i] = rows[i];
  return table;
}

}  // namespace qv
