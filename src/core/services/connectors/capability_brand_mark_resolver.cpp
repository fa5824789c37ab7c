#include "core/services/connectors/capability_brand_mark_resolver.h"

namespace velnor {

using Reason = CapabilityBrandFallbackReason;
using Ref = CapabilityBrandReference;

Json encodeBrand(CapabilityBrandFallbackReason reason) {
    return std::string(enumName(reason));
}

CapabilityBrandFallbackReason decodeBrandFallbackReason(const Json& j,
                                                        const std::vector<std::string>& path) {
    using K = BrandDecodingError::Kind;
    if (!j.is_string())
        throw BrandDecodingError(K::typeMismatch, path, "Expected a string.");
    const auto reason = enumFromName<CapabilityBrandFallbackReason>(j.get<std::string>());
    if (!reason)
        throw BrandDecodingError(K::dataCorrupted, path, "Cannot read an unknown raw value.");
    return *reason;
}

CapabilityBrandMarkResolver::CapabilityBrandMarkResolver(
    const std::vector<CapabilityBrandAssetRecord>& records) {
    for (const auto& record : records) {
        const auto& subject = record.subjectID();
        if (recordsBySubject_.erase(subject) > 0)
            ambiguousSubjects_.insert(subject);
        else if (!ambiguousSubjects_.contains(subject))
            recordsBySubject_.emplace(subject, record);
    }
}

const CapabilityBrandMarkResolver& CapabilityBrandMarkResolver::production() {
    static const CapabilityBrandMarkResolver resolver({});
    return resolver;
}

std::size_t CapabilityBrandMark::hashValue() const {
    Hasher hasher;
    hasher.combine(identity).combine(kind).combine(content.index());
    if (const auto* record = std::get_if<CapabilityBrandAssetRecord>(&content))
        hasher.combine(*record);
    else
        hasher.combine(std::get<Reason>(content));
    return hasher.value();
}

CapabilityBrandMark CapabilityBrandMarkResolver::resolveIdentity(
    const CapabilityBrandIdentity& identity) const {
    const auto& subject = identity.subjectID();
    if (ambiguousSubjects_.contains(subject))
        return {identity, identity.kind(), Reason::ambiguousManifestEntry};
    if (const auto it = recordsBySubject_.find(subject); it != recordsBySubject_.end())
        return {identity, identity.kind(), it->second};
    return {identity, identity.kind(), Reason::missingManifestEntry};
}

CapabilityBrandMark CapabilityBrandMarkResolver::resolve(const Ref& reference) const {
    struct {
        const CapabilityBrandMarkResolver& self;
        CapabilityBrandMark operator()(const Ref::Canonical& r) const {
            return self.resolveIdentity(r.identity);
        }
        CapabilityBrandMark operator()(const Ref::MappedAlias& r) const {
            if (!normalizedOpaqueValue(r.aliasID, true))
                return {std::nullopt, r.canonical.kind(), Reason::unresolvedAlias};
            return self.resolveIdentity(r.canonical);
        }
        CapabilityBrandMark operator()(const Ref::UnresolvedAlias& r) const {
            return {std::nullopt, r.kind, Reason::unresolvedAlias};
        }
        CapabilityBrandMark operator()(const Ref::Proxy& r) const {
            return {std::nullopt, r.kind, Reason::proxyIdentity};
        }
        CapabilityBrandMark operator()(const Ref::Unknown& r) const {
            return {std::nullopt, r.kind, Reason::unknownIdentity};
        }
    } visitor{*this};
    return std::visit(visitor, reference.value);
}

}  // namespace velnor
