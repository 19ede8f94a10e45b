// Fixed little-endian fields in byte buffers. File layouts are read and written
// through these helpers only, never by casting a buffer to a struct.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace qv {

inline uint16_t GetU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline uint32_t GetU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int16_t GetS16(const uint8_t* p) { return static_cast<int16_t>(GetU16(p)); }
inline int32_t GetS32(const uint8_t* p) { return static_cast<int32_t>(GetU32(p)); }

inline void PutU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

inline void PutU32(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The same fields in byte strings, as fixtures and tests build files.
inline void AppendU16(std::string& bytes, uint16_t v) {
  bytes += static_cast<char>(v & 0xFF);
  bytes += static_cast<char>(v >> 8);
}

inline void AppendU32(std::string& bytes, uint32_t v) {
  AppendU16(bytes, static_cast<uint16_t>(v));
  AppendU16(bytes, static_cast<uint16_t>(v >> 16));
}

inline void PutU16At(std::string& bytes, size_t offset, uint16_t v) {
  bytes[offset] = static_cast<char>(v & 0xFF);
  bytes[offset + 1] = static_cast<char>(v >> 8);
}

inline void PutU32At(std::string& bytes, size_t offset, uint32_t v) {
  PutU16At(bytes, offset, static_cast<uint16_t>(v));
  PutU16At(bytes, offset + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace qv
