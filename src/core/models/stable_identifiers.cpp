/*
 * Turns text into repeatable numbers by running simple multiplicative hashes over its bytes;
 * altering a constant or step changes the values for existing text.
 */
#include "core/models/stable_identifiers.h"

namespace velnor {

Uuid stableMemberID(std::string_view key) {
    std::uint64_t a = 0x100000001b3ULL;
    std::uint64_t b = 0xcbf29ce484222325ULL;
    // Read as unsigned: where char is signed, bytes from 0x80 up would sign-extend and change the
    // hash between platforms.
    for (const unsigned char byte : key) {
        a = (a ^ byte) * 0x100000001b3ULL;
        b = b * 31 + byte;
    }
    Uuid::Bytes bytes{};
    for (int i = 0; i < 8; ++i) {
        bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(a >> (56 - 8 * i));
        bytes[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(b >> (56 - 8 * i));
    }
    // The version nibble (4) and the variant bits (binary 10) overwrite six hash bits, leaving 122
    // from the key.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
    return Uuid(bytes);
}

std::uint64_t stableSeed(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const unsigned char byte : text) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    }
    return hash;
}

}  // namespace velnor
