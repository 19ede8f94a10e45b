// The command-line options of a program as a table, one row per option, each
// row with its `letter`; what the programs derive from a table in one place.
#pragma once

#include <cstddef>
#include <string>

namespace qv {

// The letters of a table's rows, in the table's order.
template <typename Row, size_t N>
std::string OptionLettersOf(const Row (&table)[N]) {
  std::string letters;
  for (const Row& row : table) letters += row.letter;
  return letters;
}

}  // namespace qv
