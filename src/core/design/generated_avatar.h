#pragma once

// Generated avatars: the seeded, deterministic data the avatar views draw. An agent without a
// picture of its own looks the same everywhere and at every launch without anything being
// stored, so every choice here is a pure function of a text seed (hashed over its UTF-8 bytes).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/agents/agent_org_catalog.h"
#include "core/design/color.h"
#include "core/foundation/timestamp.h"

namespace velnor {

// The four colours a generated avatar is painted with. Only the bloom family paints `accent`.
struct AvatarPalette {
    Color deep;
    Color mid;
    Color pale;
    Color accent;

    // A three-colour palette takes `deep` as its accent.
    static constexpr AvatarPalette make(Color deep, Color mid, Color pale,
                                        std::optional<Color> accent = std::nullopt) {
        return AvatarPalette{deep, mid, pale, accent.value_or(deep)};
    }

    bool operator==(const AvatarPalette&) const = default;
};

struct NamedAvatarPalette {
    std::string_view name;
    AvatarPalette palette;
};

// A circular, gradient-painted avatar: one of six families in one of forty named palettes.
struct ZaviAvatarView {
    using Family = AvatarFamily;
    using Palette = AvatarPalette;

    Family family = Family::silk;
    Palette palette;
    double size = 0;  // diameter in points; every length of the drawing is a fraction of it

    ZaviAvatarView(Family family, Palette palette, double size);
    // Family and palette chosen for the seed (see familyForSeed and paletteIndexForSeed).
    ZaviAvatarView(std::string_view seed, double size);

    static constexpr std::array<Family, 6> allFamilies{Family::silk,  Family::flare, Family::jade,
                                                       Family::bloom, Family::void_, Family::nova};

    // A roster agent's curated family and palette when the seed is its name, else the seed's
    // djb2 hash: family (hash >> 3) mod 6, palette hash mod 40.
    static Family familyForSeed(std::string_view seed);
    static std::size_t paletteIndexForSeed(std::string_view seed);
    static std::string_view paletteNameForSeed(std::string_view seed);
    // djb2 over the UTF-8 bytes, wrapping in 64 bits.
    static std::uint64_t seedHash(std::string_view seed);

    static std::string_view familyName(Family family);
    static std::string_view familyDescription(Family family);

    // Drawing facts that differ by family: void has no gloss highlight and a rim shade twice as
    // dark as the others.
    static bool hasGlossHighlight(Family family);
    static double rimShadeOpacity(Family family);

    // The order of this table is part of every agent's look: the hash and the curated choice
    // both index into it.
    static constexpr Palette roseMilk =
        Palette::make(Color::rgb(0.957, 0.596, 0.639), Color::rgb(0.98, 0.733, 0.776),
                      Color::rgb(0.976, 0.871, 0.898));
    static constexpr Palette peachCream =
        Palette::make(Color::rgb(0.949, 0.553, 0.267), Color::rgb(0.973, 0.729, 0.522),
                      Color::rgb(0.98, 0.898, 0.761));
    static constexpr Palette mintMilk =
        Palette::make(Color::rgb(0.541, 0.945, 0.773), Color::rgb(0.725, 0.965, 0.843),
                      Color::rgb(0.875, 0.969, 0.922));
    static constexpr Palette auroraPink =
        Palette::make(Color::rgb(0.933, 0.369, 0.718), Color::rgb(0.788, 0.631, 0.851),
                      Color::rgb(0.796, 0.859, 0.976), Color::rgb(0.31, 0.498, 0.91));
    static constexpr Palette lilacSilk =
        Palette::make(Color::rgb(0.698, 0.788, 0.976), Color::rgb(0.8, 0.824, 0.957),
                      Color::rgb(0.878, 0.824, 0.973));
    static constexpr Palette blueCream =
        Palette::make(Color::rgb(0.494, 0.812, 0.973), Color::rgb(0.678, 0.863, 0.953),
                      Color::rgb(0.835, 0.878, 0.898));
    static constexpr Palette jadeCream =
        Palette::make(Color::rgb(0.537, 0.949, 0.773), Color::rgb(0.694, 0.965, 0.8),
                      Color::rgb(0.843, 0.957, 0.835));
    static constexpr Palette coralMist =
        Palette::make(Color::rgb(0.941, 0.376, 0.612), Color::rgb(0.965, 0.616, 0.702),
                      Color::rgb(0.98, 0.855, 0.816));
    static constexpr Palette lemonMint =
        Palette::make(Color::rgb(0.694, 0.988, 0.639), Color::rgb(0.835, 0.992, 0.706),
                      Color::rgb(0.976, 0.988, 0.757));
    static constexpr Palette violetPeach =
        Palette::make(Color::rgb(0.957, 0.541, 0.431), Color::rgb(0.976, 0.725, 0.624),
                      Color::rgb(0.98, 0.882, 0.835));
    static constexpr Palette magentaVoid =
        Palette::make(Color::rgb(0.925, 0.141, 0.686), Color::rgb(0.757, 0.306, 0.784),
                      Color::rgb(0.573, 0.431, 0.878), Color::rgb(0.478, 0.298, 0.91));
    static constexpr Palette tealVoid =
        Palette::make(Color::rgb(0.373, 0.898, 0.737), Color::rgb(0.427, 0.835, 0.718),
                      Color::rgb(0.424, 0.749, 0.671));
    static constexpr Palette amberDusk =
        Palette::make(Color::rgb(0.957, 0.682, 0.349), Color::rgb(0.969, 0.776, 0.514),
                      Color::rgb(0.973, 0.863, 0.69));
    static constexpr Palette skyMelon =
        Palette::make(Color::rgb(0.612, 0.937, 0.655), Color::rgb(0.729, 0.945, 0.808),
                      Color::rgb(0.843, 0.933, 0.976));
    static constexpr Palette grapefruit =
        Palette::make(Color::rgb(0.953, 0.459, 0.424), Color::rgb(0.973, 0.667, 0.62),
                      Color::rgb(0.98, 0.843, 0.812));
    static constexpr Palette lavenderLime =
        Palette::make(Color::rgb(0.769, 1.0, 0.467), Color::rgb(0.847, 0.953, 0.69),
                      Color::rgb(0.898, 0.867, 0.957), Color::rgb(0.702, 0.604, 0.91));
    static constexpr Palette aquaOrchid =
        Palette::make(Color::rgb(0.58, 0.482, 0.969), Color::rgb(0.714, 0.745, 0.988),
                      Color::rgb(0.835, 0.973, 0.984), Color::rgb(0.353, 0.831, 0.91));
    static constexpr Palette honeydew =
        Palette::make(Color::rgb(0.635, 0.933, 0.608), Color::rgb(0.808, 0.973, 0.722),
                      Color::rgb(0.953, 0.992, 0.871));
    static constexpr Palette plumGold =
        Palette::make(Color::rgb(0.965, 0.761, 0.4), Color::rgb(0.937, 0.776, 0.62),
                      Color::rgb(0.882, 0.78, 0.875), Color::rgb(0.706, 0.549, 0.878));
    static constexpr Palette iceBerry =
        Palette::make(Color::rgb(0.953, 0.447, 0.686), Color::rgb(0.929, 0.714, 0.851),
                      Color::rgb(0.878, 0.945, 0.984), Color::rgb(0.416, 0.659, 0.91));
    static constexpr Palette apricotMint =
        Palette::make(Color::rgb(0.561, 0.929, 0.733), Color::rgb(0.773, 0.933, 0.765),
                      Color::rgb(0.965, 0.906, 0.816));
    static constexpr Palette candyBlue =
        Palette::make(Color::rgb(0.953, 0.498, 0.808), Color::rgb(0.933, 0.71, 0.91),
                      Color::rgb(0.894, 0.886, 0.976), Color::rgb(0.49, 0.525, 0.925));
    static constexpr Palette raspberryCream =
        Palette::make(Color::rgb(0.937, 0.259, 0.62), Color::rgb(0.976, 0.584, 0.745),
                      Color::rgb(0.976, 0.863, 0.894));
    static constexpr Palette springGlow =
        Palette::make(Color::rgb(0.494, 0.965, 0.62), Color::rgb(0.722, 0.992, 0.725),
                      Color::rgb(0.894, 1.0, 0.878));
    static constexpr Palette sunsetPunch =
        Palette::make(Color::rgb(0.933, 0.345, 0.333), Color::rgb(0.973, 0.616, 0.525),
                      Color::rgb(0.98, 0.859, 0.718));
    static constexpr Palette moonPearl =
        Palette::make(Color::rgb(0.831, 0.745, 0.98), Color::rgb(0.894, 0.855, 0.969),
                      Color::rgb(0.937, 0.941, 0.976));
    static constexpr Palette seafoamRose =
        Palette::make(Color::rgb(0.957, 0.514, 0.698), Color::rgb(0.933, 0.78, 0.82),
                      Color::rgb(0.882, 0.992, 0.937), Color::rgb(0.329, 0.847, 0.659));
    static constexpr Palette blueberryMilk =
        Palette::make(Color::rgb(0.529, 0.408, 0.953), Color::rgb(0.71, 0.663, 0.988),
                      Color::rgb(0.867, 0.875, 0.984));
    static constexpr Palette mangoIris =
        Palette::make(Color::rgb(0.953, 0.573, 0.294), Color::rgb(0.973, 0.761, 0.514),
                      Color::rgb(0.988, 0.906, 0.733));
    static constexpr Palette forestNeon =
        Palette::make(Color::rgb(0.349, 0.816, 0.627), Color::rgb(0.561, 0.886, 0.749),
                      Color::rgb(0.741, 0.925, 0.835));
    static constexpr Palette cottonCandy =
        Palette::make(Color::rgb(0.643, 0.843, 0.98), Color::rgb(0.816, 0.843, 0.965),
                      Color::rgb(0.961, 0.851, 0.945), Color::rgb(0.933, 0.498, 0.753));
    static constexpr Palette limeSorbet =
        Palette::make(Color::rgb(0.643, 0.996, 0.384), Color::rgb(0.808, 1.0, 0.62),
                      Color::rgb(0.929, 1.0, 0.847));
    static constexpr Palette cherryCola =
        Palette::make(Color::rgb(0.647, 0.196, 0.427), Color::rgb(0.843, 0.518, 0.627),
                      Color::rgb(0.98, 0.804, 0.831));
    static constexpr Palette opalMint =
        Palette::make(Color::rgb(0.714, 0.988, 0.851), Color::rgb(0.831, 0.992, 0.894),
                      Color::rgb(0.914, 0.996, 0.953));
    static constexpr Palette peachLilac =
        Palette::make(Color::rgb(0.816, 0.643, 0.973), Color::rgb(0.906, 0.776, 0.918),
                      Color::rgb(0.976, 0.894, 0.878), Color::rgb(0.941, 0.659, 0.471));
    static constexpr Palette cyanFlame =
        Palette::make(Color::rgb(0.4, 0.875, 0.965), Color::rgb(0.675, 0.918, 0.945),
                      Color::rgb(0.855, 0.961, 0.973));
    static constexpr Palette orchidNight =
        Palette::make(Color::rgb(0.941, 0.322, 0.757), Color::rgb(0.8, 0.459, 0.886),
                      Color::rgb(0.702, 0.592, 0.969), Color::rgb(0.518, 0.345, 0.941));
    static constexpr Palette pistachioBlush =
        Palette::make(Color::rgb(0.635, 0.937, 0.6), Color::rgb(0.796, 0.976, 0.718),
                      Color::rgb(0.922, 0.996, 0.863));
    static constexpr Palette lagoonGold =
        Palette::make(Color::rgb(0.306, 0.792, 0.659), Color::rgb(0.612, 0.886, 0.765),
                      Color::rgb(0.816, 0.965, 0.906), Color::rgb(0.91, 0.812, 0.478));
    static constexpr Palette vanillaSky =
        Palette::make(Color::rgb(0.706, 0.835, 0.98), Color::rgb(0.859, 0.906, 0.89),
                      Color::rgb(0.969, 0.957, 0.847), Color::rgb(0.941, 0.867, 0.494));
    static constexpr std::size_t namedPaletteCount = 40;
    static constexpr std::array<NamedAvatarPalette, namedPaletteCount> namedPalettes{{
        NamedAvatarPalette{"Rose Milk", roseMilk},
        NamedAvatarPalette{"Peach Cream", peachCream},
        NamedAvatarPalette{"Mint Milk", mintMilk},
        NamedAvatarPalette{"Aurora Pink", auroraPink},
        NamedAvatarPalette{"Lilac Silk", lilacSilk},
        NamedAvatarPalette{"Blue Cream", blueCream},
        NamedAvatarPalette{"Jade Cream", jadeCream},
        NamedAvatarPalette{"Coral Mist", coralMist},
        NamedAvatarPalette{"Lemon Mint", lemonMint},
        NamedAvatarPalette{"Violet Peach", violetPeach},
        NamedAvatarPalette{"Magenta Void", magentaVoid},
        NamedAvatarPalette{"Teal Void", tealVoid},
        NamedAvatarPalette{"Amber Dusk", amberDusk},
        NamedAvatarPalette{"Sky Melon", skyMelon},
        NamedAvatarPalette{"Grapefruit", grapefruit},
        NamedAvatarPalette{"Lavender Lime", lavenderLime},
        NamedAvatarPalette{"Aqua Orchid", aquaOrchid},
        NamedAvatarPalette{"Honeydew", honeydew},
        NamedAvatarPalette{"Plum Gold", plumGold},
        NamedAvatarPalette{"Ice Berry", iceBerry},
        NamedAvatarPalette{"Apricot Mint", apricotMint},
        NamedAvatarPalette{"Candy Blue", candyBlue},
        NamedAvatarPalette{"Raspberry Cream", raspberryCream},
        NamedAvatarPalette{"Spring Glow", springGlow},
        NamedAvatarPalette{"Sunset Punch", sunsetPunch},
        NamedAvatarPalette{"Moon Pearl", moonPearl},
        NamedAvatarPalette{"Seafoam Rose", seafoamRose},
        NamedAvatarPalette{"Blueberry Milk", blueberryMilk},
        NamedAvatarPalette{"Mango Iris", mangoIris},
        NamedAvatarPalette{"Forest Neon", forestNeon},
        NamedAvatarPalette{"Cotton Candy", cottonCandy},
        NamedAvatarPalette{"Lime Sorbet", limeSorbet},
        NamedAvatarPalette{"Cherry Cola", cherryCola},
        NamedAvatarPalette{"Opal Mint", opalMint},
        NamedAvatarPalette{"Peach Lilac", peachLilac},
        NamedAvatarPalette{"Cyan Flame", cyanFlame},
        NamedAvatarPalette{"Orchid Night", orchidNight},
        NamedAvatarPalette{"Pistachio Blush", pistachioBlush},
        NamedAvatarPalette{"Lagoon Gold", lagoonGold},
        NamedAvatarPalette{"Vanilla Sky", vanillaSky},
    }};
};

// One rounded square of a pixel sprite on the 5 x 5 grid.
struct PixelSpriteCell {
    int row = 0;     // 0...4
    int column = 0;  // 0...4
    double opacity = 0;

    bool operator==(const PixelSpriteCell&) const = default;
};

// A left-right symmetric sprite of rounded square cells in one tint, drawn from a seeded
// pseudo-random sequence.
struct PixelSpriteAvatarView {
    std::string seed;
    double size = 0;  // width and height of the sprite's square, in points

    static constexpr std::array<Color, 6> tints{
        Color::rgb(0.55, 0.75, 0.5),  Color::rgb(0.48, 0.63, 0.86), Color::rgb(0.89, 0.63, 0.5),
        Color::rgb(0.73, 0.55, 0.85), Color::rgb(0.85, 0.55, 0.68), Color::rgb(0.5, 0.78, 0.74)};

    // The first draw of the seed's sequence picks the tint; also an agent's identity colour.
    static Color tint(std::string_view seed);
    static std::size_t tintIndex(std::string_view seed);
    // The cells in drawing order, from the draws after the tint's.
    static std::vector<PixelSpriteCell> cells(std::string_view seed);

    Color tint() const { return tint(seed); }
    std::vector<PixelSpriteCell> cells() const { return cells(seed); }
    // Each cell is cellEdge x cellEdge, offset from the centre by (column - 2, row - 2) edges.
    double cellEdge() const { return size / 6.5; }
    double cellCornerRadius() const { return 0.28 * cellEdge(); }
};

// The seeded sequence behind a pixel sprite: FNV-1a constants over the UTF-8 bytes (kept in 64
// bits, starting from the 32-bit offset basis) seed a 64-bit linear congruential generator.
class PixelSpriteSequence {
  public:
    explicit PixelSpriteSequence(std::string_view seed);
    // A value below 2^31.
    std::uint64_t next();

  private:
    std::uint64_t state_;
};

// A rotating, softly blurred gradient ring that marks an agent at work. Its angle follows the
// wall clock, so rings shown at the same time turn in step.
struct AgentWorkingRing {
    double size = 0;  // the ring's outer square, in points

    static constexpr double degreesPerSecond = 120;  // one turn every 3 seconds
    static constexpr double maximumFramesPerSecond = 30;
    static constexpr double blurRadius = 0.4;
    // Angular gradient from start angle 0; the first colour closes the wheel without a seam.
    static constexpr std::array<Color, 4> gradient{
        Color::rgb(1.0, 0.72, 0.45), Color::rgb(0.95, 0.55, 0.75), Color::rgb(0.65, 0.72, 0.98),
        Color::rgb(1.0, 0.72, 0.45)};

    double strokeWidth() const;
    // Rotation at `now` in degrees, 0 up to 360, counted from 1 January 2001 00:00:00 UTC.
    static double angleDegrees(Timestamp now);
};

}  // namespace velnor
