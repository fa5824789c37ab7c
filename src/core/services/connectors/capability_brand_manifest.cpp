#include "core/services/connectors/capability_brand_manifest.h"

#include <unordered_set>

namespace velnor {

namespace {

using K = BrandDecodingError::Kind;
using E = CapabilityBrandManifestError;

std::string joined(const std::vector<std::string>& path) {
    if (path.empty())
        return "root";
    std::string out;
    for (const auto& component : path) {
        if (!out.empty())
            out.push_back('.');
        out += component;
    }
    return out;
}

// The first of the record's texts, in a fixed order, that holds "://".
std::optional<std::string_view> urlShapedField(const CapabilityBrandAssetRecord& r) {
    const auto shaped = [](std::string_view text) {
        return text.find("://") != std::string_view::npos;
    };
    const auto& p = r.provenance();
    if (shaped(r.subjectID().stableID()))
        return "subjectID.stableID";
    if (shaped(r.accessibilityLabel()))
        return "accessibilityLabel";
    if (shaped(p.manifestEntryID()))
        return "provenance.manifestEntryID";
    if (shaped(p.sourceReference()))
        return "provenance.sourceReference";
    if (shaped(p.licenseReference()))
        return "provenance.licenseReference";
    if (p.trademarkReference() && shaped(*p.trademarkReference()))
        return "provenance.trademarkReference";
    if (shaped(p.approvalReceiptReference()))
        return "provenance.approvalReceiptReference";
    return std::nullopt;
}

}  // namespace

CapabilityBrandManifestError::CapabilityBrandManifestError(Case error)
    : Error("capabilityBrandManifest", "The brand manifest could not be read."),
      error_(std::move(error)) {}

std::string_view CapabilityBrandManifestError::reasonCode() const {
    static constexpr std::string_view kCodes[] = {
        "malformedJSON",   "unknownTopLevelKey", "unsupportedSchemaVersion",
        "malformedRecord", "urlShapedValue",     "duplicateSubjectID"};
    return kCodes[error_.index()];
}

std::string describeBrandDecodingError(const BrandDecodingError& error) {
    switch (error.kind()) {
        case K::typeMismatch:
            return "typeMismatch:" + joined(error.path());
        case K::valueNotFound:
            return "valueNotFound:" + joined(error.path());
        case K::keyNotFound:
            return "missingKey:" + joined(error.path());
        case K::dataCorrupted:
            return "dataCorrupted:" + joined(error.path());
    }
    return "undecodable";
}

CapabilityBrandManifest CapabilityBrandManifest::decode(std::string_view bytes) {
    Json document;
    try {
        document = parseJson(bytes);
    } catch (const DecodingError&) {
        throw E(E::MalformedJSON{"dataCorrupted:root"});
    }
    std::vector<std::string> path;
    try {
        if (!document.is_object())
            throw BrandDecodingError(K::typeMismatch, {}, "Expected an object.");
        for (const auto& [key, value] : document.items())
            if (key != "_comment" && key != "schemaVersion" && key != "records")
                throw E(E::UnknownTopLevelKey{key});

        const auto version = document.find("schemaVersion");
        if (version == document.end())
            throw BrandDecodingError(K::keyNotFound, {"schemaVersion"}, "No value.");
        if (version->is_null())
            throw BrandDecodingError(K::valueNotFound, {"schemaVersion"}, "Null.");
        if (!version->is_number_integer())
            throw BrandDecodingError(K::typeMismatch, {"schemaVersion"}, "Expected an integer.");
        if (version->is_number_unsigned() && version->get<std::uint64_t>() > INT64_MAX)
            throw BrandDecodingError(K::dataCorrupted, {"schemaVersion"}, "Out of range.");
        const auto found = version->get<std::int64_t>();
        if (found != supportedSchemaVersion)
            throw E(E::UnsupportedSchemaVersion{found});

        const auto records = document.find("records");
        if (records == document.end())
            throw BrandDecodingError(K::keyNotFound, {"records"}, "No value.");
        if (records->is_null())
            throw BrandDecodingError(K::valueNotFound, {"records"}, "Null.");
        if (!records->is_array())
            throw BrandDecodingError(K::typeMismatch, {"records"}, "Expected an array.");

        CapabilityBrandManifest manifest;
        std::unordered_set<CapabilityBrandSubjectID, CapabilityBrandSubjectIDHash> seen;
        std::int64_t index = 0;
        for (const Json& element : *records) {
            std::vector<std::string> elementPath{"records", std::to_string(index)};
            std::optional<CapabilityBrandAssetRecord> record;
            try {
                record = decodeBrandAssetRecord(element, elementPath);
            } catch (const BrandDecodingError& error) {
                throw E(E::MalformedRecord{index, describeBrandDecodingError(error)});
            }
            if (const auto field = urlShapedField(*record))
                throw E(E::URLShapedValue{index, std::string(*field)});
            if (!seen.insert(record->subjectID()).second)
                throw E(E::DuplicateSubjectID{record->subjectID().kind(),
                                              record->subjectID().stableID()});
            manifest.records.push_back(std::move(*record));
            ++index;
        }
        return manifest;
    } catch (const BrandDecodingError& error) {
        throw E(E::MalformedJSON{describeBrandDecodingError(error)});
    }
}

}  // namespace velnor
