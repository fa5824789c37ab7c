#pragma once

// The fixed lists the research privacy filter and the page-URL policy match against. Each list has
// a role and a fixed size; where the role is "well-known vendors or services", the entries below
// are a current choice of that kind and may be refreshed without changing any rule that uses them.

#include <array>
#include <string_view>

namespace velnor::ResearchPrivacyTables {

// Query parameter names whose lower-case form marks a credential in a page URL.
inline constexpr std::array<std::string_view, 13> credentialQueryKeys{
    "token", "key",       "secret", "password", "auth",    "code", "session",
    "sig",   "signature", "jwt",    "access",   "refresh", "state"};

// Key words that, followed by "=" or ":" and a value, make a secret assignment.
inline constexpr std::array<std::string_view, 14> secretKeyWords{
    "api_key",       "apikey",     "api key",       "secret",     "token",
    "password",      "passwd",     "authorization", "auth_token", "private_key",
    "client_secret", "access_key", "refresh_token", "session_key"};

// Three-character openings of well-known vendors' API keys and access tokens: two lower-case
// letters and "-" or "_" (OpenAI and Anthropic, Stripe's secret, publishable and restricted keys,
// Langfuse, Hugging Face, Voyage, Fireworks, Airbyte-style access keys).
inline constexpr std::array<std::string_view, 9> vendorTokenPrefixes{
    "sk-", "sk_", "pk-", "pk_", "rk_", "hf_", "pa-", "fw_", "ak_"};

// Signature and credential parameters of pre-signed URLs: three vendor-prefixed names (Amazon S3
// and Google Cloud Storage), then the generic ones and Azure's shared access signatures.
inline constexpr std::array<std::string_view, 14> signedURLMarkers{"x-amz-signature",
                                                                   "x-amz-credential",
                                                                   "x-goog-signature",
                                                                   "signature=",
                                                                   "sig=",
                                                                   "token=",
                                                                   "access_token=",
                                                                   "sas=",
                                                                   "sharedaccesssignature",
                                                                   "&se=",
                                                                   "?se=",
                                                                   "&sp=",
                                                                   "?sp=",
                                                                   "&sv="};

// Hosts of document, file-sharing, chat and wiki services whose links point at private content
// (eleven, two of them one file-sharing host's shared-link paths), the host openings of a
// self-hosted wiki and issue tracker, and the names of private networks.
inline constexpr std::array<std::string_view, 16> privateHostFragments{
    "docs.google.com", "drive.google.com",    "sharepoint.com",   "onedrive.live.com",
    "app.box.com",     "dropbox.com/s/",      "dropbox.com/scl/", "notion.so",
    "slack.com",       "teams.microsoft.com", "airtable.com",     "confluence.",
    "jira.",           "localhost",           ".internal",        ".local"};

// Cloud instance-metadata services: the two link-local and provider addresses, then host names
// (Google Cloud, Amazon EC2, Tencent Cloud).
inline constexpr std::array<std::string_view, 5> metadataAddresses{
    "169.254.169.254", "100.100.100.200", "metadata.google.internal", "instance-data.ec2.internal",
    "metadata.tencentyun.com"};

// The metadata host name a page URL may name neither as its host nor as its last two labels.
inline constexpr std::string_view metadataReservedHost = "metadata.google.internal";

inline constexpr std::array<std::string_view, 11> connectionStringSchemes{
    "postgres://", "postgresql://", "mysql://", "mongodb://", "mongodb+srv://", "redis://",
    "amqp://",     "jdbc:",         "ldap://",  "smb://",     "ftp://"};

// Matched case-sensitively, on the text as written.
inline constexpr std::array<std::string_view, 9> filesystemMarkers{
    "/Users/", "/home/", "/var/", "/etc/", "/private/", "~/", "C:\\", "\\\\", "file://"};

inline constexpr std::array<std::string_view, 17> categoryMarkers{
    "invoice",           "lawsuit",        "litigation",   "medical",
    "patient",           "payroll",        "ssn",          "social security",
    "bank account",      "routing number", "diagnosis",    "salary",
    "passport number",   "credit card",    "confidential", "nda",
    "termination letter"};

}  // namespace velnor::ResearchPrivacyTables
