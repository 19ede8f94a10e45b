// The template part of mutators.h.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_host.h"

namespace qv::fuzz {

// Returns the new size. `data` must have room for `maxSize` bytes, as the result is written back
// over the input.
template <typename MutatePart>
size_t MutateInput(uint8_t* data, size_t size, size_t maxSize, unsigned seed, size_t prefix,
                   size_t parts, MutatePart mutatePart) {
  std::minstd_rand random(seed);
  std::string control(reinterpret_cast<const char*>(data), std::min(size, prefix));
  // An input shorter than the prefix is filled up with zero control bytes.
  control.resize(prefix, '\0');
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  rest.remove_prefix(std::min(size, prefix));
  std::vector<std::string> split = SplitInput(rest, parts);
  unsigned choice = random() % 16;
  // Without control bytes, these two choices fall through to mutating a part.
  if (choice == 0 && prefix > 0) {
    control[random() % prefix] ^= static_cast<char>(1u << (random() % 8));
  } else if (choice == 1 && prefix > 0) {
    control[random() % prefix] = static_cast<char>(random());
  } else {
    size_t budget = maxSize > size ? maxSize - size : 0;
    // Part 0 is favoured: with 3 parts it comes up in 3/4 + 1/12 of the cases.
    size_t part = parts > 1 && random() % 4 == 0 ? random() % parts : 0;
    mutatePart(part, split[part], split[part].size() + budget, random);
  }
  std::string joined = control + JoinParts(split);
  if (joined.size() > maxSize) joined.resize(maxSize);
  std::memcpy(data, joined.data(), joined.size());
  return joined.size();
}

}  // namespace qv::fuzz
