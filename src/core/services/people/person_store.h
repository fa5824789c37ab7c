#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/services/people/json_list_file.h"
#include "core/services/people/person.h"

namespace velnor {

// Where the person directory keeps its lists. No operation fails towards the caller; element
// order is kept.
class PersonStoring {
  public:
    // Changes a list in place; answers whether it should be saved.
    template <typename T>
    using Change = std::function<bool(std::vector<T>&)>;

    virtual ~PersonStoring() = default;
    virtual std::vector<Person> loadPeople() = 0;
    virtual void savePeople(const std::vector<Person>& people) = 0;
    virtual std::vector<PersonIdentifier> loadIdentifiers() = 0;
    virtual void saveIdentifiers(const std::vector<PersonIdentifier>& identifiers) = 0;

    // Load, change and save as one step under the store's lock, so two changes made at once
    // are both kept.
    virtual void updatePeople(const Change<Person>& change) = 0;
    virtual void updateIdentifiers(const Change<PersonIdentifier>& change) = 0;
};

// "people.json" and "person-identifiers.json" in one folder. Every store object over the same
// folder shares one lock, held for each load, save and update.
class JSONFilePersonStore final : public PersonStoring {
  public:
    explicit JSONFilePersonStore(const std::filesystem::path& directory);

    // The application-support folder ($XDG_DATA_HOME/Velnor); nothing when there is none.
    static std::optional<std::filesystem::path> defaultDirectory();

    const std::filesystem::path& peoplePath() const { return people_.path(); }
    const std::filesystem::path& identifiersPath() const { return identifiers_.path(); }

    std::vector<Person> loadPeople() override;
    void savePeople(const std::vector<Person>& people) override;
    std::vector<PersonIdentifier> loadIdentifiers() override;
    void saveIdentifiers(const std::vector<PersonIdentifier>& identifiers) override;
    void updatePeople(const Change<Person>& change) override;
    void updateIdentifiers(const Change<PersonIdentifier>& change) override;

  private:
    std::shared_ptr<std::mutex> lock_;
    JsonListFile people_;
    JsonListFile identifiers_;
};

class InMemoryPersonStore final : public PersonStoring {
  public:
    explicit InMemoryPersonStore(std::vector<Person> people = {},
                                 std::vector<PersonIdentifier> identifiers = {});

    std::vector<Person> loadPeople() override;
    void savePeople(const std::vector<Person>& people) override;
    std::vector<PersonIdentifier> loadIdentifiers() override;
    void saveIdentifiers(const std::vector<PersonIdentifier>& identifiers) override;
    void updatePeople(const Change<Person>& change) override;
    void updateIdentifiers(const Change<PersonIdentifier>& change) override;

  private:
    std::mutex lock_;
    std::vector<Person> people_;
    std::vector<PersonIdentifier> identifiers_;
};

// The file store in the default folder. Without an application-support folder the lists stay in
// memory (the shared temporary folder is no place for a user's contacts), and the log says so.
std::shared_ptr<PersonStoring> makeDefaultPersonStore();

std::string encodePeople(const std::vector<Person>& people);
std::string encodePersonIdentifiers(const std::vector<PersonIdentifier>& identifiers);

}  // namespace velnor
