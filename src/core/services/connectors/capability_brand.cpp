/*
 * Validates brand values and converts them from and to JSON. The makers check their texts and
 * return nothing for bad input; the decoders read the members, pass them to those makers and turn
 * an empty result into a dataCorrupted error. One path vector is shared by reference through a
 * whole decode: PathStep adds a key while a nested value is read and removes it on leaving, so an
 * error thrown deep inside names the full route from the root. The encoders write the keys the
 * decoders read and leave out absent optional values.
 */
#include "core/services/connectors/capability_brand.h"

#include <algorithm>
#include <functional>

#include "core/platform/text/text.h"

namespace velnor {

namespace {

using K = BrandDecodingError::Kind;

// Unicode classes tab to carriage return and U+0085 as control characters, so the separator test
// misses them. Without the numeric tests, a name ending in a newline would be refused for holding
// a control character instead of being trimmed.
bool isTrimmable(char32_t c) {
    return text::category(c) == text::Category::separator || (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

// Pushes a path component for the life of the scope.
class PathStep {
  public:
    PathStep(std::vector<std::string>& path, std::string component) : path_(path) {
        path_.push_back(std::move(component));
    }
    // Runs during unwinding too, so after a failed decode the caller's path is back as it was. The
    // error is unaffected, because fail gave it a copy.
    ~PathStep() { path_.pop_back(); }
    // A copy would pop a second component that it never pushed.
    PathStep(const PathStep&) = delete;
    PathStep& operator=(const PathStep&) = delete;

  private:
    std::vector<std::string>& path_;
};

[[noreturn]] void fail(K kind, const std::vector<std::string>& path, std::string message) {
    throw BrandDecodingError(kind, path, std::move(message));
}

// Expects the path to stand at the object that holds the key, and adds the key itself so that the
// error points at the offending member.
[[noreturn]] void corrupted(std::vector<std::string>& path, const char* key, std::string message) {
    PathStep step(path, key);
    fail(K::dataCorrupted, path, std::move(message));
}

// Runs before members are looked up, so an array or a string is reported as a wrong type at its
// own path and not as a missing key.
void requireObject(const Json& j, const std::vector<std::string>& path) {
    if (!j.is_object())
        fail(K::typeMismatch, path, "Expected an object.");
}

// The member for a required key: missing is keyNotFound, null valueNotFound.
const Json& member(const Json& j, const char* key, std::vector<std::string>& path) {
    // The path grows only on failure. On success it is unchanged, and the returned reference
    // points into `j`, which must outlive it.
    const auto it = j.find(key);
    if (it == j.end()) {
        PathStep step(path, key);
        fail(K::keyNotFound, path, "No value associated with the key.");
    }
    if (it->is_null()) {
        PathStep step(path, key);
        fail(K::valueNotFound, path, "Expected a value but found null.");
    }
    return *it;
}

// An optional key whose value is null counts as absent.
const Json* optionalMember(const Json& j, const char* key) {
    const auto it = j.find(key);
    return it == j.end() || it->is_null() ? nullptr : &*it;
}

// Numbers and booleans are not converted: 5 under the key is a typeMismatch.
std::string stringValue(const Json& value, const char* key, std::vector<std::string>& path) {
    if (!value.is_string()) {
        PathStep step(path, key);
        fail(K::typeMismatch, path, "Expected a string.");
    }
    return value.get<std::string>();
}

std::string requiredString(const Json& j, const char* key, std::vector<std::string>& path) {
    return stringValue(member(j, key, path), key, path);
}

std::optional<std::string> optionalString(const Json& j, const char* key,
                                          std::vector<std::string>& path) {
    const Json* value = optionalMember(j, key);
    if (!value)
        return std::nullopt;
    // Only absence is tolerated; a present value of another type still throws.
    return stringValue(*value, key, path);
}

template <NamedEnum E>
E enumValue(const Json& j, const char* key, std::vector<std::string>& path) {
    const std::string raw = requiredString(j, key, path);
    const auto value = enumFromName<E>(raw);
    // A string outside the enum's names, such as "svg" for a format, is dataCorrupted; a missing
    // key or a number has already failed in requiredString with its own kind.
    if (!value)
        corrupted(path, key, "Cannot read an unknown raw value.");
    return *value;
}

// Checks the form only: 32 bytes at two digits each. Refusing upper case gives each digest one
// spelling, which the text comparison in the variants' equality relies on.
bool isLowerHexDigest(std::string_view text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

// The empty test must come first, since front and back need a character. "google-drive" passes;
// "-drive", "icons/drive" and "drive.png" fail, the last because a dot is not allowed and the
// format is held apart from the name.
bool isPathlessBasename(std::string_view name) {
    return !name.empty() && name.front() != '-' && name.back() != '-' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
           });
}

CapabilityBrandAssetVariant decodeVariant(const Json& j, std::vector<std::string>& path) {
    requireObject(j, path);
    const Json& keyObject = member(j, "key", path);
    // Carries the key out of the block below, whose end pops "key" so that a digest error is
    // placed beside it and not under it.
    std::optional<CapabilityBrandAssetKey> key;
    {
        // Pushed after the lookup above: member adds the key itself when it fails, so pushing
        // earlier would name "key" twice. The other nested objects follow the same order.
        PathStep step(path, "key");
        requireObject(keyObject, path);
        const std::string name = requiredString(keyObject, "resourceName", path);
        const auto format = enumValue<CapabilityBrandAssetFormat>(keyObject, "format", path);
        key = CapabilityBrandAssetKey::make(name, format);
        if (!key)
            corrupted(path, "resourceName",
                      "Capability brand asset key must be a pathless local basename.");
    }
    const std::string digest = requiredString(j, "sha256", path);
    // The key holds a value here, because corrupted never returns.
    auto variant = CapabilityBrandAssetVariant::make(*key, digest);
    if (!variant)
        corrupted(path, "sha256", "Capability brand asset digest must be lowercase SHA-256.");
    return *variant;
}

}  // namespace

std::optional<std::string> normalizedOpaqueValue(std::string_view input, bool requireExactInput) {
    // Works on code points, so that a multi-byte space such as U+00A0 is trimmed whole.
    const std::u32string scalars = text::toCodePoints(input);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && isTrimmable(scalars[first]))
        ++first;
    while (last > first && isTrimmable(scalars[last - 1]))
        --last;
    if (first == last)
        return std::nullopt;
    // Any trimming is a failure in exact mode: " drive" gives nothing here, but "drive" when exact
    // input is not required.
    if (requireExactInput && (first != 0 || last != scalars.size()))
        return std::nullopt;
    // Only the kept range is checked, so a tab at either end is trimmed while one between letters
    // refuses the text. Format characters include the zero-width joiner, so an emoji sequence
    // built with it is refused as well.
    for (std::size_t i = first; i < last; ++i) {
        const auto category = text::category(scalars[i]);
        if (category == text::Category::control || category == text::Category::format)
            return std::nullopt;
    }
    // Untrimmed valid text keeps its bytes; trimmed or malformed text is rebuilt from the code
    // points.
    if (first == 0 && last == scalars.size() && text::isValidUtf8(input))
        return std::string(input);
    return text::fromCodePoints(std::u32string_view(scalars).substr(first, last - first));
}

// The base error has the same code and text for every kind, so the details are in the path and
// message. A bad digest in the dark image, for example, has the path "variants", "dark", "sha256".
BrandDecodingError::BrandDecodingError(Kind kind, std::vector<std::string> path,
                                       std::string message)
    : Error("brandDecodingFailed", "The brand data could not be read."),
      kind_(kind),
      path_(std::move(path)),
      message_(std::move(message)) {}

std::optional<CapabilityBrandSubjectID> CapabilityBrandSubjectID::make(CapabilityBrandKind kind,
                                                                       std::string_view stableID) {
    // Exact mode, because an identifier must not be altered quietly: "drive " is refused, not
    // stored as "drive".
    auto value = normalizedOpaqueValue(stableID, true);
    if (!value)
        return std::nullopt;
    return CapabilityBrandSubjectID(kind, std::move(*value));
}

// Uses the two fields that equality compares, so equal IDs hash alike. The kind is added last:
// connector (0) and plugin (1) with the same stable ID differ by one.
std::size_t CapabilityBrandSubjectIDHash::operator()(const CapabilityBrandSubjectID& id) const {
    return std::hash<std::string>{}(id.stableID()) * 31 + static_cast<std::size_t>(id.kind());
}

std::size_t CapabilityBrandReference::hashValue() const {
    Hasher hasher;
    // The index keeps cases with the same fields apart, such as UnresolvedAlias and Unknown, which
    // both hold just a kind.
    hasher.combine(value.index());
    std::visit(
        [&](const auto& reference) {
            using T = std::decay_t<decltype(reference)>;
            // The last branch is for Unknown, but an alternative added later would also land there
            // if it had a `kind`, leaving its other fields out of the hash.
            if constexpr (std::is_same_v<T, Canonical>)
                hasher.combine(reference.identity);
            else if constexpr (std::is_same_v<T, MappedAlias>)
                hasher.combine(reference.aliasID).combine(reference.canonical);
            else if constexpr (std::is_same_v<T, UnresolvedAlias>)
                hasher.combine(reference.kind);
            else if constexpr (std::is_same_v<T, Proxy>)
                hasher.combine(reference.kind).combine(reference.rawID);
            else
                hasher.combine(reference.kind);
        },
        value);
    return hasher.value();
}

// The name is trimmed, not refused, for outer white space: " Drive " becomes "Drive". One with an
// inner control character is dropped and the identity is still built.
CapabilityBrandIdentity::CapabilityBrandIdentity(CapabilityBrandSubjectID subjectID,
                                                 std::optional<std::string_view> displayName)
    : subjectID_(std::move(subjectID)),
      displayName_(displayName ? normalizedOpaqueValue(*displayName, false) : std::nullopt) {}

std::optional<CapabilityBrandAssetKey> CapabilityBrandAssetKey::make(
    std::string_view resourceName, CapabilityBrandAssetFormat format) {
    if (!isPathlessBasename(resourceName))
        return std::nullopt;
    return CapabilityBrandAssetKey(std::string(resourceName), format);
}

std::optional<CapabilityBrandAssetVariant> CapabilityBrandAssetVariant::make(
    CapabilityBrandAssetKey key, std::string_view sha256) {
    if (!isLowerHexDigest(sha256))
        return std::nullopt;
    return CapabilityBrandAssetVariant(std::move(key), std::string(sha256));
}

std::optional<CapabilityBrandAssetVariants> CapabilityBrandAssetVariants::make(
    std::optional<CapabilityBrandAssetVariant> universal,
    std::optional<CapabilityBrandAssetVariant> light,
    std::optional<CapabilityBrandAssetVariant> dark) {
    // One image of any sort is enough, so a set may lack the image for an appearance.
    if (!universal && !light && !dark)
        return std::nullopt;
    CapabilityBrandAssetVariants variants;
    variants.universal_ = std::move(universal);
    variants.light_ = std::move(light);
    variants.dark_ = std::move(dark);
    return variants;
}

const std::optional<CapabilityBrandAssetVariant>& CapabilityBrandAssetVariants::asset(
    CapabilityBrandAppearance appearance) const {
    // With only a light image, dark yields an empty optional, so callers must test the result. It
    // is a reference to a member and lasts no longer than this object.
    const auto& own = appearance == CapabilityBrandAppearance::light ? light_ : dark_;
    return own ? own : universal_;
}

std::optional<CapabilityBrandAssetProvenance> CapabilityBrandAssetProvenance::make(
    std::string_view manifestEntryID, std::string_view sourceReference,
    std::string_view licenseReference, std::optional<std::string_view> trademarkReference,
    std::string_view approvalReceiptReference) {
    auto entry = normalizedOpaqueValue(manifestEntryID, false);
    auto source = normalizedOpaqueValue(sourceReference, false);
    auto license = normalizedOpaqueValue(licenseReference, false);
    auto receipt = normalizedOpaqueValue(approvalReceiptReference, false);
    // Checked before the object is built, so a partly filled provenance is never returned. The
    // trademark is not part of the test.
    if (!entry || !source || !license || !receipt)
        return std::nullopt;
    CapabilityBrandAssetProvenance provenance;
    provenance.manifestEntryID_ = std::move(*entry);
    provenance.sourceReference_ = std::move(*source);
    provenance.licenseReference_ = std::move(*license);
    provenance.trademarkReference_ =
        trademarkReference ? normalizedOpaqueValue(*trademarkReference, false) : std::nullopt;
    provenance.approvalReceiptReference_ = std::move(*receipt);
    return provenance;
}

std::optional<CapabilityBrandAssetRecord> CapabilityBrandAssetRecord::make(
    CapabilityBrandSubjectID subjectID, std::string_view accessibilityLabel,
    CapabilityBrandAssetVariants variants, CapabilityBrandAssetProvenance provenance) {
    // Only the label needs checking; the other arguments come from types that their own makers
    // have validated.
    auto label = normalizedOpaqueValue(accessibilityLabel, false);
    if (!label)
        return std::nullopt;
    return CapabilityBrandAssetRecord(std::move(subjectID), std::move(*label), std::move(variants),
                                      std::move(provenance));
}

// The caller pushes the key under which `j` sits before calling. The kind is read first, so when
// both members are bad the error names the kind.
CapabilityBrandSubjectID decodeBrandSubjectID(const Json& j, std::vector<std::string>& path) {
    requireObject(j, path);
    const auto kind = enumValue<CapabilityBrandKind>(j, "kind", path);
    const std::string stableID = requiredString(j, "stableID", path);
    auto id = CapabilityBrandSubjectID::make(kind, stableID);
    if (!id)
        corrupted(path, "stableID", "Capability brand stable ID is empty or malformed.");
    return *id;
}

CapabilityBrandIdentity decodeBrandIdentity(const Json& j, std::vector<std::string>& path) {
    requireObject(j, path);
    std::optional<CapabilityBrandSubjectID> subject;
    {
        const Json& subjectObject = member(j, "subjectID", path);
        PathStep step(path, "subjectID");
        subject = decodeBrandSubjectID(subjectObject, path);
    }
    // A value of the wrong type throws, while a blank string decodes to an identity without a
    // name. The constructor takes a view of this local string and stores its own copy.
    const auto displayName = optionalString(j, "displayNameSnapshot", path);
    return CapabilityBrandIdentity(*subject, displayName);
}

CapabilityBrandAssetRecord decodeBrandAssetRecord(const Json& j, std::vector<std::string>& path) {
    requireObject(j, path);
    // The optional lets the subject be assigned inside the block, as its type has no public
    // default constructor.
    std::optional<CapabilityBrandSubjectID> subject;
    {
        const Json& subjectObject = member(j, "subjectID", path);
        PathStep step(path, "subjectID");
        subject = decodeBrandSubjectID(subjectObject, path);
    }
    const std::string label = requiredString(j, "accessibilityLabel", path);

    std::optional<CapabilityBrandAssetVariants> variants;
    {
        const Json& variantsObject = member(j, "variants", path);
        PathStep step(path, "variants");
        requireObject(variantsObject, path);
        std::optional<CapabilityBrandAssetVariant> found[3];
        // The order must match the parameters of make below, since the results are passed by
        // index.
        const char* keys[3] = {"universal", "light", "dark"};
        for (int i = 0; i < 3; ++i)
            if (const Json* value = optionalMember(variantsObject, keys[i])) {
                PathStep inner(path, keys[i]);
                // A malformed image fails the whole record, even when another image is good.
                found[i] = decodeVariant(*value, path);
            }
        variants = CapabilityBrandAssetVariants::make(found[0], found[1], found[2]);
        // With no image there is no single key to blame, so the error is placed at "universal".
        if (!variants)
            corrupted(path, "universal",
                      "Capability brand record must contain at least one local asset.");
    }

    std::optional<CapabilityBrandAssetProvenance> provenance;
    {
        const Json& object = member(j, "provenance", path);
        PathStep step(path, "provenance");
        requireObject(object, path);
        const std::string entry = requiredString(object, "manifestEntryID", path);
        const std::string source = requiredString(object, "sourceReference", path);
        const std::string license = requiredString(object, "licenseReference", path);
        const auto trademark = optionalString(object, "trademarkReference", path);
        const std::string receipt = requiredString(object, "approvalReceiptReference", path);
        provenance =
            CapabilityBrandAssetProvenance::make(entry, source, license, trademark, receipt);
        // make does not say which text failed, so a blank licenseReference is reported at
        // manifestEntryID too.
        if (!provenance)
            corrupted(path, "manifestEntryID", "Capability brand provenance is incomplete.");
    }

    // The label was read before the images but is judged only here, so a bad image or provenance
    // is reported ahead of a blank label.
    auto record = CapabilityBrandAssetRecord::make(*subject, label, *variants, *provenance);
    if (!record)
        corrupted(path, "accessibilityLabel", "Capability brand accessible name is missing.");
    return *record;
}

Json encodeBrand(const CapabilityBrandSubjectID& id) {
    // Written with the enum names that enumValue looks up, so the result decodes to an equal ID.
    return Json{{"kind", std::string(enumName(id.kind()))}, {"stableID", id.stableID()}};
}

Json encodeBrand(const CapabilityBrandIdentity& identity) {
    Json j = Json::object();
    j["subjectID"] = encodeBrand(identity.subjectID());
    // An absent name is left out, not written as null; the decoder reads both as absent.
    if (identity.displayNameSnapshot())
        j["displayNameSnapshot"] = *identity.displayNameSnapshot();
    return j;
}

namespace {

Json encodeVariant(const CapabilityBrandAssetVariant& v) {
    // The inner list holds pairs that start with a string, which the JSON library turns into an
    // object, matching the nested "key" that decodeVariant requires.
    return Json{{"key",
                 {{"resourceName", v.key().resourceName()},
                  {"format", std::string(enumName(v.key().format()))}}},
                {"sha256", v.sha256()}};
}

}  // namespace

Json encodeBrand(const CapabilityBrandAssetRecord& record) {
    // At least one of the three branches below fills this, because a variants value cannot be made
    // without an image.
    Json variants = Json::object();
    const auto& v = record.variants();
    if (v.universal())
        variants["universal"] = encodeVariant(*v.universal());
    if (v.light())
        variants["light"] = encodeVariant(*v.light());
    if (v.dark())
        variants["dark"] = encodeVariant(*v.dark());
    const auto& p = record.provenance();
    Json provenance = {{"manifestEntryID", p.manifestEntryID()},
                       {"sourceReference", p.sourceReference()},
                       {"licenseReference", p.licenseReference()},
                       {"approvalReceiptReference", p.approvalReceiptReference()}};
    // Kept out of the list above so that an absent trademark leaves no key.
    if (p.trademarkReference())
        provenance["trademarkReference"] = *p.trademarkReference();
    return Json{{"subjectID", encodeBrand(record.subjectID())},
                {"accessibilityLabel", record.accessibilityLabel()},
                {"variants", std::move(variants)},
                {"provenance", std::move(provenance)}};
}

}  // namespace velnor
