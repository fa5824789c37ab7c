/*
 * Turns a text seed into drawing data: a family and palette for gradient avatars, a tint and cells
 * for pixel sprites; it also computes the working ring's stroke and angle. The gradient lookups
 * share one chooser, so family, palette and name agree for a seed. The sprite functions each
 * restart the sequence from the seed and rely on a fixed order of draws, tint first. Changing a
 * constant, a modulus or that order changes existing avatars.
 */
#include "core/design/generated_avatar.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace velnor {

// Ties the class's table length to the namespace's own constant, so a palette added on one side
// only stops the build.
static_assert(ZaviAvatarView::namedPaletteCount == static_cast<std::size_t>(namedPaletteCount),
              "the curated avatars index the same palette table");
static_assert(ZaviAvatarView::allFamilies.size() == static_cast<std::size_t>(avatarFamilyCount));

namespace {

struct AvatarChoice {
    AvatarFamily family;
    std::size_t paletteIndex;
};

AvatarChoice chooseAvatar(std::string_view seed) {
    if (const auto curated = AgentOrgCatalog::curatedAvatar(seed)) {
        // The catalogue's index lies within the table; clamp anyway rather than read past it.
        const auto index = static_cast<std::size_t>(std::clamp(
            curated->paletteIndex, 0, static_cast<int>(ZaviAvatarView::namedPaletteCount) - 1));
        return {curated->family, index};
    }
    // Without the shift, hash mod 6 and hash mod 40 would share their parity and half of the 240
    // combinations could never occur. For a seed "a" that is not curated, the hash is 5381 * 33 +
    // 97 = 177670: 22208 mod 6 = 2 gives jade, and 177670 mod 40 = 30 gives Cotton Candy.
    const std::uint64_t hash = ZaviAvatarView::seedHash(seed);
    return {ZaviAvatarView::allFamilies[(hash >> 3) % ZaviAvatarView::allFamilies.size()],
            static_cast<std::size_t>(hash % ZaviAvatarView::namedPaletteCount)};
}

}  // namespace

ZaviAvatarView::ZaviAvatarView(Family family, Palette palette, double size)
    : family(family), palette(palette), size(size) {}

ZaviAvatarView::ZaviAvatarView(std::string_view seed, double size) : size(size) {
    // One call yields both values, so the roster lookup and the hash run once.
    const auto choice = chooseAvatar(seed);
    family = choice.family;
    palette = namedPalettes[choice.paletteIndex].palette;
}

std::uint64_t ZaviAvatarView::seedHash(std::string_view seed) {
    std::uint64_t hash = 5381;
    // Reading bytes as unsigned keeps non-ASCII seeds the same on platforms where plain char is
    // signed.
    for (unsigned char byte : seed)
        hash = hash * 33 + byte;
    return hash;
}

ZaviAvatarView::Family ZaviAvatarView::familyForSeed(std::string_view seed) {
    return chooseAvatar(seed).family;
}

std::size_t ZaviAvatarView::paletteIndexForSeed(std::string_view seed) {
    return chooseAvatar(seed).paletteIndex;
}

std::string_view ZaviAvatarView::paletteNameForSeed(std::string_view seed) {
    // The index needs no check, since the chooser either clamps it or takes it modulo the table
    // length.
    return namedPalettes[paletteIndexForSeed(seed)].name;
}

std::string_view ZaviAvatarView::familyName(Family family) {
    switch (family) {
        case Family::silk:
            return "Silk";
        case Family::flare:
            return "Flare";
        case Family::jade:
            return "Jade";
        case Family::bloom:
            return "Bloom";
        case Family::void_:
            return "Void";
        case Family::nova:
            return "Nova";
    }
    return "Silk";
}

std::string_view ZaviAvatarView::familyDescription(Family family) {
    switch (family) {
        case Family::silk:
            return "Pearl sphere with a soft tint wash at the rim.";
        case Family::flare:
            return "Warm radial glow rising from the center.";
        case Family::jade:
            return "Mint base with a pale lower glow.";
        case Family::bloom:
            return "Organic duotone blobs on a pale base.";
        case Family::void_:
            return "Deep saturated field with a glowing capsule core.";
        case Family::nova:
            return "Magenta cap, white middle aura, and cool lower field.";
    }
    return "";
}

bool ZaviAvatarView::hasGlossHighlight(Family family) {
    return family != Family::void_;
}

double ZaviAvatarView::rimShadeOpacity(Family family) {
    return family == Family::void_ ? 0.10 : 0.05;
}

PixelSpriteSequence::PixelSpriteSequence(std::string_view seed) : state_(2166136261ULL) {
    // FNV-1a's 32-bit constants, but the product is kept in 64 bits.
    for (unsigned char byte : seed)
        state_ = (state_ ^ byte) * 16777619ULL;
}

std::uint64_t PixelSpriteSequence::next() {
    // Wraps modulo 2^64 by unsigned arithmetic. The low bits of such a generator repeat quickly,
    // so the shift keeps just the top 31.
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return state_ >> 33;
}

std::size_t PixelSpriteAvatarView::tintIndex(std::string_view seed) {
    PixelSpriteSequence sequence(seed);
    return static_cast<std::size_t>(sequence.next() % tints.size());
}

Color PixelSpriteAvatarView::tint(std::string_view seed) {
    return tints[tintIndex(seed)];
}

std::vector<PixelSpriteCell> PixelSpriteAvatarView::cells(std::string_view seed) {
    PixelSpriteSequence sequence(seed);
    // Dropping this call would shift all later draws and reshape every sprite.
    sequence.next();  // the tint's draw
    std::vector<PixelSpriteCell> result;
    // A miss uses one draw and a hit two, so each result moves the draws of the cells after it.
    const auto trial = [&]() -> std::optional<double> {
        // Remainders 0 and 1 of 5 pass, filling about 40 percent of the trials.
        if (sequence.next() % 5 >= 2)
            return std::nullopt;
        // Gives 0.45 to 0.99; a remainder of 30 becomes 0.75.
        return static_cast<double>(sequence.next() % 55) / 100.0 + 0.45;
    };
    for (int row = 0; row < 5; ++row) {
        // One trial serves both outer columns, which makes the sprite symmetric in shape and
        // opacity.
        if (const auto opacity = trial()) {
            result.push_back({row, 0, *opacity});
            result.push_back({row, 4, *opacity});
        }
        if (const auto opacity = trial()) {
            result.push_back({row, 1, *opacity});
            result.push_back({row, 3, *opacity});
        }
        // The middle column is its own mirror, so it adds a single cell.
        if (const auto opacity = trial())
            result.push_back({row, 2, *opacity});
    }
    // An empty sprite would draw nothing at all.
    if (result.empty())
        result = {{2, 2, 0.9}, {1, 1, 0.7}, {1, 3, 0.7}};
    return result;
}

double AgentWorkingRing::strokeWidth() const {
    // The floor applies below a size of about 22.9: size 20 gives 1.6 rather than 1.4, while size
    // 40 gives 2.8.
    return std::max(0.07 * size, 1.6);
}

double AgentWorkingRing::angleDegrees(Timestamp now) {
    // 2001-01-01T00:00:00Z in seconds since 1970.
    constexpr std::int64_t referenceDateMillis = 978307200LL * 1000;
    // Subtracts in whole milliseconds before dividing, so fractions of a second survive.
    const double seconds =
        static_cast<double>(millisSinceEpoch(now) - referenceDateMillis) / 1000.0;
    // Four seconds after the reference is 480 degrees, which becomes 120. fmod keeps the sign of
    // its input, so one second before it gives -120, and the next line turns that into 240.
    const double angle = std::fmod(seconds * degreesPerSecond, 360.0);
    return angle < 0 ? angle + 360.0 : angle;
}

}  // namespace velnor
