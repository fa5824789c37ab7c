/*
 * Builds the theme table once and answers lookups into it by index. The entries after the first
 * give two preview colours, from which derived() works out the five paint colours; the first
 * spells them all out. The index lookups share the one table from all(), and an index that does
 * not fit falls back to the default theme. Inserting, removing or reordering an entry changes
 * which theme a kept index means.
 */
#include "core/design/background_theme.h"

#include <array>

namespace velnor {
namespace {

using Composition = WorkspaceBackgroundTheme::Composition;

// Weighted sum per component; a and b have to add up to 1 for the result to stay between its
// inputs. Opacity is not mixed: rgb() makes the result opaque.
Color mix(double a, Color x, double b, Color y) {
    return Color::rgb(a * x.red + b * y.red, a * x.green + b * y.green, a * x.blue + b * y.blue);
}

// Needs text that fromHex accepts, since the result is dereferenced without a check.
Color hex(std::string_view text) {
    return *Color::fromHex(text);
}

std::vector<WorkspaceBackgroundTheme> buildThemes() {
    using T = WorkspaceBackgroundTheme;
    const auto ambient = [](std::string_view name, std::string_view top, std::string_view bottom,
                            bool selectable) {
        return T::derived(name, Composition::ambient, hex(top), hex(bottom), selectable);
    };
    const auto showroom = [](std::string_view name, Color top, Color bottom, bool selectable) {
        return T::derived(name, Composition::showroom, top, bottom, selectable);
    };
    const auto c = [](double r, double g, double b) { return Color::rgb(r, g, b); };
    std::vector<T> themes;
    // The paint colours are set by hand: derived() would make tintA equal to previewBottom, which
    // it is not here. This entry must stay first, as sunsetCoral() returns the front of the table.
    themes.push_back(T{
        .name = "Sunset Coral",
        .composition = Composition::ambient,
        .previewTop = hex("#DCC0AD"),
        .previewBottom = hex("#E17B98"),
        .wash = c(0.93, 0.92, 0.92),
        .tintA = c(1.0, 0.77, 0.64),
        .tintAMid = c(0.98, 0.84, 0.76),
        .tintB = c(0.88, 0.91, 1.0),
        .tintC = c(1.0, 0.84, 0.76),
        .isSelectable = true,
    });
    themes.push_back(ambient("Lilac Sky", "#E8C2D4", "#7EABE8", true));
    // Not selectable, yet it keeps its place, so index 2 still finds it and the themes after it do
    // not shift.
    themes.push_back(ambient("Peach Rose", "#DAC3AF", "#E07B9D", false));
    themes.push_back(ambient("Rose Petal", "#F5C8CF", "#E2A9E2", true));
    themes.push_back(ambient("Butter Peach", "#EAE0A2", "#DE8D73", true));
    themes.push_back(ambient("Aqua Lilac", "#93B4F0", "#33C9A4", true));
    themes.push_back(ambient("Sage Teal", "#8BB7B6", "#56AE89", true));
    themes.push_back(ambient("Indigo Night", "#4B7FC9", "#3E3C58", true));
    themes.push_back(ambient("Deep Lagoon", "#4A9893", "#343878", true));
    themes.push_back(showroom("AI Startup", c(0.93, 0.89, 0.99), c(1.0, 0.91, 0.94), true));
    themes.push_back(showroom("Marketing Agency", c(0.87, 0.96, 0.90), c(0.93, 0.98, 0.92), false));
    // Index 11, which defaultThemeIndex() finds by composition and name; under another name the
    // default would drop to index 0.
    themes.push_back(showroom("E-Commerce", c(0.89, 0.97, 0.89), c(0.95, 0.99, 0.93), true));
    themes.push_back(showroom("Product", c(0.89, 0.91, 0.99), c(0.95, 0.93, 0.99), false));
    themes.push_back(showroom("Fundraising", c(1.0, 0.93, 0.85), c(1.0, 0.96, 0.90), false));
    themes.push_back(showroom("Hiring", c(0.99, 0.90, 0.94), c(1.0, 0.94, 0.96), false));
    themes.push_back(showroom("Engineering", c(0.88, 0.93, 0.98), c(0.93, 0.96, 0.99), true));
    themes.push_back(showroom("Marketing", c(1.0, 0.90, 0.87), c(1.0, 0.94, 0.90), true));
    themes.push_back(showroom("Sales", c(1.0, 0.95, 0.83), c(1.0, 0.97, 0.89), true));
    themes.push_back(showroom("Real Estate", c(0.74, 0.79, 0.82), c(0.82, 0.84, 0.86), true));
    themes.push_back(showroom("Pharma", c(0.76, 0.84, 0.78), c(0.84, 0.88, 0.86), true));
    themes.push_back(showroom("Life Sciences", c(0.80, 0.73, 0.81), c(0.85, 0.81, 0.85), true));
    themes.push_back(showroom("Dentistry", c(0.72, 0.91, 0.92), c(0.83, 0.90, 0.93), true));
    themes.push_back(showroom("Hospitals", c(0.71, 0.78, 0.89), c(0.82, 0.83, 0.90), true));
    themes.push_back(showroom("Franchises", c(0.84, 0.79, 0.76), c(0.88, 0.86, 0.84), true));
    return themes;
}

}  // namespace

WorkspaceBackgroundTheme WorkspaceBackgroundTheme::derived(std::string_view name,
                                                           Composition composition, Color top,
                                                           Color bottom, bool isSelectable) {
    WorkspaceBackgroundTheme theme{.name = name,
                                   .composition = composition,
                                   .previewTop = top,
                                   .previewBottom = bottom,
                                   .isSelectable = isSelectable};
    if (composition == Composition::ambient) {
        // A pale tint of the top colour: for Lilac Sky the red is 0.22 * 232 / 255 + 0.78, about
        // 0.98.
        theme.wash = mix(0.22, top, 0.78, Color::white());
        theme.tintA = bottom;
        theme.tintAMid = mix(0.45, bottom, 0.55, Color::white());
        theme.tintB = top;
        theme.tintC = mix(0.5, top, 0.5, bottom);
    } else {
        // A showroom theme uses its preview colours unmixed over white, so only two distinct tints
        // fill the four fields.
        theme.wash = Color::white();
        theme.tintA = top;
        theme.tintAMid = top;
        theme.tintB = bottom;
        theme.tintC = bottom;
    }
    return theme;
}

std::span<const WorkspaceBackgroundTheme> WorkspaceBackgroundTheme::all() {
    // Built on first use, an initialisation C++ makes thread-safe. The vector is const from then
    // on, so spans and references into it stay valid while the program runs.
    static const std::vector<WorkspaceBackgroundTheme> themes = buildThemes();
    return themes;
}

const WorkspaceBackgroundTheme& WorkspaceBackgroundTheme::sunsetCoral() {
    return all().front();
}

int WorkspaceBackgroundTheme::defaultThemeIndex(std::span<const WorkspaceBackgroundTheme> themes) {
    // The composition is checked along with the name, so an ambient theme of the same name would
    // not match.
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (themes[i].composition == Composition::showroom && themes[i].name == "E-Commerce")
            return static_cast<int>(i);
    return 0;
}

int WorkspaceBackgroundTheme::defaultThemeIndex() {
    // The search runs once; this is sound because the table does not change.
    static const int index = defaultThemeIndex(all());
    return index;
}

const WorkspaceBackgroundTheme& WorkspaceBackgroundTheme::theme(int index) {
    const auto themes = all();
    // The sign is tested before the cast, because -1 as a std::size_t would be a huge number.
    if (index >= 0 && static_cast<std::size_t>(index) < themes.size())
        return themes[static_cast<std::size_t>(index)];
    return themes[static_cast<std::size_t>(defaultThemeIndex())];
}

// Gives positions in the full list, not a running count: index 2 is not selectable, so the result
// starts 0, 1, 3.
std::vector<int> WorkspaceBackgroundTheme::selectableIndices() {
    std::vector<int> indices;
    const auto themes = all();
    for (std::size_t i = 0; i < themes.size(); ++i)
        if (themes[i].isSelectable)
            indices.push_back(static_cast<int>(i));
    return indices;
}

}  // namespace velnor
