#include "workspace/viewmodels/connectors/connectors_list_models.h"

namespace velnor {

const std::array<RoleColumn<ConnectorChipRow>, 5> ConnectorChipRow::roles{{
    {"chipId", [](const ConnectorChipRow& r) { return QVariant(r.id); }},
    {"title", [](const ConnectorChipRow& r) { return QVariant(r.title); }},
    {"countText", [](const ConnectorChipRow& r) { return QVariant(r.countText); }},
    {"selected", [](const ConnectorChipRow& r) { return QVariant(r.selected); }},
    {"accessibilityValue",
     [](const ConnectorChipRow& r) { return QVariant(r.accessibilityValue); }},
}};

const std::array<RoleColumn<ConnectorStripRow>, 7> ConnectorStripRow::roles{{
    {"connectorId", [](const ConnectorStripRow& r) { return QVariant(r.id); }},
    {"name", [](const ConnectorStripRow& r) { return QVariant(r.name); }},
    {"symbol", [](const ConnectorStripRow& r) { return QVariant(r.symbol); }},
    {"selectable", [](const ConnectorStripRow& r) { return QVariant(r.selectable); }},
    {"accessibilityLabel",
     [](const ConnectorStripRow& r) { return QVariant(r.accessibilityLabel); }},
    {"brandLabel", [](const ConnectorStripRow& r) { return QVariant(r.brand.label); }},
    {"brandFallbackLabel",
     [](const ConnectorStripRow& r) { return QVariant(r.brand.fallbackLabel); }},
}};

const std::array<RoleColumn<ConnectorGalleryRow>, 20> ConnectorGalleryRow::roles{{
    {"rowKey", [](const ConnectorGalleryRow& r) { return QVariant(r.key_); }},
    {"kind", [](const ConnectorGalleryRow& r) { return QVariant(r.kind); }},
    {"sectionId", [](const ConnectorGalleryRow& r) { return QVariant(r.sectionID); }},
    {"connectorId", [](const ConnectorGalleryRow& r) { return QVariant(r.connectorID); }},
    {"title", [](const ConnectorGalleryRow& r) { return QVariant(r.title); }},
    {"subtitle", [](const ConnectorGalleryRow& r) { return QVariant(r.subtitle); }},
    {"standing", [](const ConnectorGalleryRow& r) { return QVariant(int(r.standing)); }},
    {"stateWord", [](const ConnectorGalleryRow& r) { return QVariant(r.stateWord); }},
    {"selectable", [](const ConnectorGalleryRow& r) { return QVariant(r.selectable); }},
    {"selected", [](const ConnectorGalleryRow& r) { return QVariant(r.selected); }},
    {"accessibilityLabel",
     [](const ConnectorGalleryRow& r) { return QVariant(r.accessibilityLabel); }},
    {"accessibilityHint",
     [](const ConnectorGalleryRow& r) { return QVariant(r.accessibilityHint); }},
    {"help", [](const ConnectorGalleryRow& r) { return QVariant(r.help); }},
    {"connectHelp", [](const ConnectorGalleryRow& r) { return QVariant(r.connectHelp); }},
    {"symbol", [](const ConnectorGalleryRow& r) { return QVariant(r.symbol); }},
    {"overflowSymbols", [](const ConnectorGalleryRow& r) { return QVariant(r.overflowSymbols); }},
    {"brandLabel", [](const ConnectorGalleryRow& r) { return QVariant(r.brand.label); }},
    {"brandFallbackLabel",
     [](const ConnectorGalleryRow& r) { return QVariant(r.brand.fallbackLabel); }},
    {"positionInSection",
     [](const ConnectorGalleryRow& r) { return QVariant(r.positionInSection); }},
    {"overflowIds", [](const ConnectorGalleryRow& r) { return QVariant(r.overflowIDs); }},
}};

const std::array<RoleColumn<ConnectorFieldRow>, 2> ConnectorFieldRow::roles{{
    {"label", [](const ConnectorFieldRow& r) { return QVariant(r.label); }},
    {"value", [](const ConnectorFieldRow& r) { return QVariant(r.value); }},
}};

const std::array<RoleColumn<SkillGridRow>, 4> SkillGridRow::roles{{
    {"skillId", [](const SkillGridRow& r) { return QVariant(r.id); }},
    {"name", [](const SkillGridRow& r) { return QVariant(r.name); }},
    {"blurb", [](const SkillGridRow& r) { return QVariant(r.blurb); }},
    {"symbol", [](const SkillGridRow& r) { return QVariant(r.symbol); }},
}};

}  // namespace velnor
