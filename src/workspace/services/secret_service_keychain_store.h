#pragma once

#include <string>

#include "core/platform/storage/keychain_storing.h"

namespace velnor {

// Generic-password items in the desktop's Secret Service (GNOME Keyring, KWallet) over libsecret,
// with the attributes "service" and "account" under the schema "app.velnor.GenericPassword".
//
// An item the service does not hold is nullopt; a service that cannot be reached or read (no
// session bus, no Secret Service, a locked collection the user would not unlock) is
// KeychainError. Without a Secret Service nothing is persisted anywhere: writes fail (false),
// never fall back to a file; removes report nothing.
//
// libsecret is loaded at the first call, not when the store is made, so a launch that never reads
// the keychain never maps it. A libsecret that cannot be loaded is a keychain that cannot be
// reached: a read throws KeychainError (unavailable) naming the library, a write returns false.
class SecretServiceKeychainStore final : public KeychainStoring {
  public:
    // `library`: the libsecret to load, by soname or path.
    explicit SecretServiceKeychainStore(std::string library = "libsecret-1.so.0");

    std::optional<SecretBytes> read(std::string_view service,
                                    std::string_view account) const override;
    bool write(std::string_view service, std::string_view account, ByteView data) override;
    void remove(std::string_view service, std::string_view account) override;

  private:
    std::string library_;
};

}  // namespace velnor
