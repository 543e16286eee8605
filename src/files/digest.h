// The digest of a driver library image: SHA-256. The programs carry the
// digest of each library they ship with, taken from the built images when
// the programs are built, and the loader refuses an image whose digest
// differs.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr std::size_t kDigestBytes = 32;
using Digest = std::array<uint8_t, kDigestBytes>;

Digest Sha256(const uint8_t* data, std::size_t length);
