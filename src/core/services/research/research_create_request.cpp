/*
 * Builds, checks and converts a create request whose intent must agree with its input in digest
 * and class. The make functions and the JSON readers only fill fields, so the agreement holds only
 * once validate() has returned. Validation throws a ResearchValidationError at the first rule
 * broken.
 */
#include "core/services/research/research_create_request.h"

namespace velnor {

using E = ResearchValidationError;

// Judges the envelope alone: a well-formed digest of some other input passes here and is caught by
// ResearchCreateRequest::validate().
void ResearchIntentEnvelope::validate() const {
    if (disclosureVersion != ResearchCopy::disclosureVersion)
        throw E::constViolation("disclosureVersion");
    if (!ResearchDigest::isCanonicalHex(canonicalInputSha256))
        throw E::outOfRange("canonicalInputSha256");
}

ResearchCreateRequest ResearchCreateRequest::make(ResearchOperationInput input) {
    // The intent must be complete before `input` is moved in the return below, since its class and
    // digest are read from `input`.
    ResearchIntentEnvelope intent{intentClass(input.capability()),
                                  std::string(ResearchCopy::disclosureVersion),
                                  input.canonicalInputSha256()};
    return make(std::move(input), std::move(intent));
}

ResearchCreateRequest ResearchCreateRequest::make(ResearchOperationInput input,
                                                  ResearchIntentEnvelope intent) {
    ResearchCreateRequest request;
    // Read before the next line moves `input` away.
    request.capability = input.capability();
    request.input = std::move(input);
    request.intent = std::move(intent);
    return request;
}

void ResearchCreateRequest::validate() const {
    if (version != currentVersion)
        throw E::constViolation("version");
    if (capability != input.capability())
        throw E::referentialIntegrity("capability");
    input.validate();
    intent.validate();
    // Both parts have passed their own checks by now, so a failure here means two well-formed
    // parts that do not belong together, such as an envelope made for another question.
    if (input.canonicalInputSha256() != intent.canonicalInputSha256)
        throw E::referentialIntegrity("canonicalInputSha256");
    if (intent.intentClass != intentClass(capability))
        throw E::referentialIntegrity("class");
}

void to_json(Json& j, const ResearchIntentEnvelope& intent) {
    j = Json::object();
    j["class"] = intent.intentClass;
    j["disclosureVersion"] = intent.disclosureVersion;
    j["canonicalInputSha256"] = intent.canonicalInputSha256;
}

void from_json(const Json& j, ResearchIntentEnvelope& intent) {
    requireObject(j, "intent");
    intent.intentClass = required<ResearchIntentClass>(j, "class");
    intent.disclosureVersion = required<std::string>(j, "disclosureVersion");
    intent.canonicalInputSha256 = required<std::string>(j, "canonicalInputSha256");
}

// Enums are written by name here, while to_json leaves them to the Json conversions. A new member
// has to go into both writers and into from_json.
OrderedJson orderedJson(const ResearchCreateRequest& request) {
    OrderedJson j = OrderedJson::object();
    j["version"] = request.version;
    j["capability"] = std::string(enumName(request.capability));
    j["input"] = orderedJson(request.input);
    OrderedJson intent = OrderedJson::object();
    intent["class"] = std::string(enumName(request.intent.intentClass));
    intent["disclosureVersion"] = request.intent.disclosureVersion;
    intent["canonicalInputSha256"] = request.intent.canonicalInputSha256;
    j["intent"] = std::move(intent);
    return j;
}

void to_json(Json& j, const ResearchCreateRequest& request) {
    j = Json::object();
    j["version"] = request.version;
    j["capability"] = request.capability;
    j["input"] = Json(request.input);
    j["intent"] = Json(request.intent);
}

void from_json(const Json& j, ResearchCreateRequest& request) {
    requireObject(j, "create request");
    request.version = required<std::int64_t>(j, "version");
    request.capability = required<ResearchCapability>(j, "capability");
    try {
        // How the input is read depends on the capability, which is why that is decoded first.
        request.input =
            ResearchOperationInput::decode(requiredValue(j, "input"), request.capability);
    } catch (const DecodingError& e) {
        // Puts the path in front of the inner error: a detail of "x" becomes "input.x".
        throw DecodingError("input." + e.detail());
    }
    request.intent = required<ResearchIntentEnvelope>(j, "intent");
}

}  // namespace velnor
