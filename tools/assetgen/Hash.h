// 64-bit FNV-1a: stamps that tell whether an output is up to date.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace assetgen {

inline uint64_t hashBytes(const void* data, size_t n, uint64_t h = 1469598103934665603ULL) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) {
    h ^= p[i];
    h *= 1099511628211ULL;
  }
  return h;
}
inline uint64_t hashString(const std::string& s, uint64_t h = 1469598103934665603ULL) {
  return hashBytes(s.data(), s.size(), h);
}
inline std::string hexHash(uint64_t h) {
  char b[17];
  std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(h));
  return b;
}

}  // namespace assetgen
