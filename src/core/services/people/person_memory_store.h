#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/services/people/json_list_file.h"
#include "core/services/people/person_memory_records.h"

namespace velnor {

// Where the person memory keeps its lists. No operation fails towards the caller; order is kept.
class PersonMemoryStoring {
  public:
    using FactsChange = std::function<bool(std::vector<PersonFact>&)>;

    virtual ~PersonMemoryStoring() = default;
    virtual std::vector<Interaction> loadInteractions() = 0;
    virtual void appendInteraction(const Interaction& interaction) = 0;
    virtual std::vector<PersonFact> loadFacts() = 0;
    virtual void saveFacts(const std::vector<PersonFact>& facts) = 0;
    // Load, change and save the facts as one step under the store's lock; `change` answers
    // whether to save.
    virtual void updateFacts(const FactsChange& change) = 0;
};

// "person-interactions.json" (at most the 5000 last appended) and "person-facts.json" in one
// folder. Every store object over the same folder shares one lock.
class JSONFilePersonMemoryStore final : public PersonMemoryStoring {
  public:
    static constexpr std::size_t maxInteractions = 5000;

    explicit JSONFilePersonMemoryStore(const std::filesystem::path& directory);

    const std::filesystem::path& interactionsPath() const { return interactions_.path(); }
    const std::filesystem::path& factsPath() const { return facts_.path(); }

    std::vector<Interaction> loadInteractions() override;
    void appendInteraction(const Interaction& interaction) override;
    std::vector<PersonFact> loadFacts() override;
    void saveFacts(const std::vector<PersonFact>& facts) override;
    void updateFacts(const FactsChange& change) override;

  private:
    std::shared_ptr<std::mutex> lock_;
    JsonListFile interactions_;
    JsonListFile facts_;
};

// Appends without any cap.
class InMemoryPersonMemoryStore final : public PersonMemoryStoring {
  public:
    explicit InMemoryPersonMemoryStore(std::vector<Interaction> interactions = {},
                                       std::vector<PersonFact> facts = {});

    std::vector<Interaction> loadInteractions() override;
    void appendInteraction(const Interaction& interaction) override;
    std::vector<PersonFact> loadFacts() override;
    void saveFacts(const std::vector<PersonFact>& facts) override;
    void updateFacts(const FactsChange& change) override;

  private:
    std::mutex lock_;
    std::vector<Interaction> interactions_;
    std::vector<PersonFact> facts_;
};

// The file store in the person directory's default folder, or memory only (and a log line) when
// there is no application-support folder.
std::shared_ptr<PersonMemoryStoring> makeDefaultPersonMemoryStore();

}  // namespace velnor
