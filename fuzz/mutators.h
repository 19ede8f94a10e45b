// Structure-aware mutation of the three file formats, for the fuzz targets'
// custom mutators. Each takes a file apart along its framing, lets libFuzzer
// mutate one piece (a section, a record body, a name, a resource), and puts
// the file together again with its framing consistent (pointers, counts,
// sizes, checksums, directory), so that the mutation reaches the code behind
// the outer checks. A file that does not come apart is mutated as bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace qv::fuzz {

// libFuzzer's own byte mutation of `bytes`, to at most `maxSize` bytes.
void MutateBytes(std::string& bytes, size_t maxSize);

// A result file: sections between the pointers of its header, the GEN
// block's checksums recomputed, the message index kept pointing at its texts.
void MutateResultFile(std::string& file, size_t maxSize, std::minstd_rand& random);
// A starcharts file: header, name lists and record framing rebuilt around a
// mutated record body, name, record kind or record order.
void MutateChartFile(std::string& file, size_t maxSize, std::minstd_rand& random);
// A resource file: directory and page bounds rebuilt around a mutated page.
void MutateResourceFile(std::string& file, size_t maxSize, std::minstd_rand& random);

// The whole of a target's input: `prefix` control bytes, then parts joined by
// the separator; one control byte or one part is mutated, the part by
// `mutatePart` (given its number).
template <typename MutatePart>
size_t MutateInput(uint8_t* data, size_t size, size_t maxSize, unsigned seed, size_t prefix,
                   size_t parts, MutatePart mutatePart);

}  // namespace qv::fuzz

#include "fuzz/mutators_inl.h"
