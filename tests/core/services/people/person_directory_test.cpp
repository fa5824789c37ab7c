/*
 * Runs a PersonDirectory over a JSON file store in a temporary folder and checks how people and
 * their addresses are created, resolved, linked, confirmed and rejected. Tests seed records
 * through the store and read them back through the directory, or the reverse, because both work on
 * the same files. The rules under test are that addresses are matched in a normalised form, that
 * trust decides which person wins, and that an inferred identifier resolves to nobody until it is
 * confirmed. Other tests check the bytes and permissions on disk, what happens to a file that
 * cannot be decoded, and changes made from two threads.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/people/person_directory.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_dir.h"

namespace velnor {
namespace {

namespace fs = std::filesystem;

// Reads in binary mode so that comparisons are byte for byte. A missing file yields an empty
// string instead of an error, so a caller notices it only by comparing the content.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Creates the parent folder first, because opening a stream for writing does not create
// directories. The stream is a temporary, so it is flushed and closed at the end of the statement,
// before the store can read the file.
void writeFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<fs::path> filesIn(const fs::path& folder) {
    std::vector<fs::path> out;
    for (const auto& entry : fs::directory_iterator(folder))
        out.push_back(entry.path().filename());
    // Directory iteration has no specified order; sorting is what lets a test address the files by
    // index.
    std::ranges::sort(out);
    return out;
}

// A failed stat is reported as a test failure but does not stop the test: the zeroed struct then
// gives inode 0.
ino_t inodeOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0);
    return info.st_ino;
}

// Unix time in milliseconds, 2023-11-14T22:13:20Z. Records built by the fixture's helpers share
// it, so creation time never tells them apart.
const Timestamp kT0 = timestampFromMillis(1'700'000'000'000);

// The members depend on each other in declaration order: the folder path comes from temp, the
// store from the folder and the directory from the store. Reordering them would use a member
// before it is constructed. GoogleTest builds a new fixture for each test, so no records carry
// over.
class PersonDirectoryTest : public ::testing::Test {
  protected:
    testing::TempDir temp;
    fs::path folder = temp / "Velnor";
    std::shared_ptr<JSONFilePersonStore> store = std::make_shared<JSONFilePersonStore>(folder);
    PersonDirectory directory{store};

    // Each call makes a new random id, so two identifiers with the same value still compare as
    // different records. The seeds pass phone values as bare digits, the form in which the
    // directory looks them up.
    PersonIdentifier identifier(const Uuid& personID, std::string_view value, IdentityTrust trust,
                                IdentifierKind kind = IdentifierKind::phone) {
        return PersonIdentifier(Uuid::random(), personID, kind, value, trust, "test", kT0);
    }
    Person person(std::string name) { return Person{Uuid::random(), std::move(name), {}, kT0}; }
};

// Equality is checked on the whole result, person and identifiers together, so the lookup has to
// return what createPerson returned and not just a person with the same name.
TEST_F(PersonDirectoryTest, CreatedPersonResolvesFromAnyFormOfTheAddress) {
    const auto created = directory.createPerson("Ada", " +1 (415) 555-0100 ", IdentifierKind::phone,
                                                IdentityTrust::verified, "imessage-link");
    ASSERT_EQ(created.identifiers.size(), 1u);
    // Spaces, punctuation and the leading country code 1 are dropped: " +1 (415) 555-0100 " has
    // the digits 14155550100 and is stored as 4155550100. The lookup below, written without the
    // country code, reduces to the same ten digits.
    EXPECT_EQ(created.identifiers[0].value, "4155550100");
    EXPECT_EQ(directory.resolve("415-555-0100"), created);

    const auto mail = directory.createPerson("Bea", "Bea@Example.com", IdentifierKind::email,
                                             IdentityTrust::declared, "activation-phrase");
    // Email matching ignores letter case and surrounding whitespace, including the trailing
    // newline. The display name comes from the name argument and keeps its capital.
    EXPECT_EQ(directory.resolve("  BEA@example.COM\n"), mail);
    EXPECT_EQ(mail.person.displayName, "Bea");
    EXPECT_FALSE(directory.resolve("nobody@example.com"));
}

// Four people compete for one number, so both the ranking and the tie-break show in a single
// lookup.
TEST_F(PersonDirectoryTest, ResolvePicksTheHighestTrustThenStoreOrder) {
    const Person connector = person("Connector"), verified = person("Verified"),
                 inferred = person("Inferred"), second = person("Second");
    store->savePeople({connector, verified, inferred, second});
    // The order of this list matters. The connector entry comes first but has lower trust than
    // verified, so store order alone would choose wrongly. Two people hold the number as verified,
    // and the one stored earlier must win the tie. The last two entries are inferred: one is a
    // number nobody holds with more trust, the other an email of the winner.
    store->saveIdentifiers(
        {identifier(connector.id, "5550100", IdentityTrust::connector),
         identifier(inferred.id, "5550100", IdentityTrust::inferred),
         identifier(verified.id, "5550100", IdentityTrust::verified),
         identifier(second.id, "5550100", IdentityTrust::verified),
         identifier(inferred.id, "5550199", IdentityTrust::inferred),
         identifier(verified.id, "v@example.com", IdentityTrust::inferred, IdentifierKind::email)});
    const auto resolved = directory.resolve("555 0100");
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->person, verified);
    // All of the person's identifiers, inferred ones and other kinds included.
    ASSERT_EQ(resolved->identifiers.size(), 2u);
    // The inferred email is part of the resolved record, which is why two identifiers are counted
    // above, yet the address accessors leave it out. Code that wants usable addresses must go
    // through them and not through the raw list.
    EXPECT_TRUE(resolved->addresses(IdentifierKind::email).empty());
    EXPECT_FALSE(resolved->primaryEmail());
    EXPECT_EQ(resolved->primaryPhone(), "5550100");
    // Only inferred identifiers: nobody.
    EXPECT_FALSE(directory.resolve("5550199"));
}

TEST_F(PersonDirectoryTest, IdentifierWithoutItsPersonResolvesToNothing) {
    // The identifier has declared trust, the highest rank, so the empty result can only come from
    // the absent person record and not from the trust filter.
    store->saveIdentifiers({identifier(Uuid::random(), "5550100", IdentityTrust::declared)});
    EXPECT_FALSE(directory.resolve("5550100"));
}

// Linking the same value and kind to the same person updates the existing record. The three calls
// cover a lower trust, a higher trust and a different kind.
TEST_F(PersonDirectoryTest, LinkOnlyRaisesTrust) {
    const auto created = directory.createPerson("Ada", "5550100", IdentifierKind::phone,
                                                IdentityTrust::connector, "seed");
    const auto original = created.identifiers[0];
    // Every save replaces the file with a new one, so an unchanged inode means nothing was written.
    const auto before = inodeOf(store->identifiersPath());

    // Inferred ranks below the stored connector trust, so the call hands back the existing record
    // with its old source, and "lower" is dropped. The differently punctuated number still
    // matches, because it is normalised first.
    const auto same = directory.link("555-0100", IdentifierKind::phone, created.person.id,
                                     IdentityTrust::inferred, "lower");
    EXPECT_EQ(same, original);
    EXPECT_EQ(inodeOf(store->identifiersPath()), before);

    const auto raised = directory.link("5550100", IdentifierKind::phone, created.person.id,
                                       IdentityTrust::declared, "raised");
    // Raising the trust keeps the id and creation time, so references to the identifier stay
    // valid; the trust and the source change together. The store then holds exactly this one
    // record, which shows that it was replaced and not added.
    EXPECT_EQ(raised.id, original.id);
    EXPECT_EQ(raised.createdAt, original.createdAt);
    EXPECT_EQ(raised.trust, IdentityTrust::declared);
    EXPECT_EQ(raised.source, "raised");
    EXPECT_EQ(store->loadIdentifiers(), std::vector{raised});

    // The kind is part of the match: the same value and person under another kind gives a second
    // record with its own id, even though the new trust is higher.
    const auto other = directory.link("5550100", IdentifierKind::other, created.person.id,
                                      IdentityTrust::verified, "kind");
    EXPECT_NE(other.id, original.id);
    EXPECT_EQ(store->loadIdentifiers().size(), 2u);
}

TEST_F(PersonDirectoryTest, CandidatesAreConfirmedOrRejected) {
    const Person ada = person("Ada");
    store->savePeople({ada});
    const auto effective = identifier(ada.id, "5550100", IdentityTrust::verified);
    const auto candidate =
        identifier(ada.id, "ada@example.com", IdentityTrust::inferred, IdentifierKind::email);
    const auto rejected = identifier(ada.id, "5550199", IdentityTrust::inferred);
    store->saveIdentifiers({effective, candidate, rejected});
    // Candidates are the person's inferred identifiers in store order. The verified number is left
    // out.
    EXPECT_EQ(directory.candidates(ada.id), (std::vector{candidate, rejected}));

    EXPECT_FALSE(directory.confirmCandidate("5550100", ada.id));  // not inferred
    // Confirming finds the candidate by its normalised address, raises it from inferred to
    // declared, and overwrites the source.
    const auto confirmed = directory.confirmCandidate("ADA@example.com", ada.id);
    ASSERT_TRUE(confirmed);
    EXPECT_EQ(confirmed->trust, IdentityTrust::declared);
    EXPECT_EQ(confirmed->source, "confirmed-by-user");

    directory.rejectCandidate("5550199", ada.id);
    directory.rejectCandidate("5550100", ada.id);  // effective: never removed
    // The confirmed record stays in its original place, second in the list, and the rejected one
    // is gone. The verified number survives the reject call made on it.
    EXPECT_EQ(store->loadIdentifiers(), (std::vector{effective, *confirmed}));
}

TEST_F(PersonDirectoryTest, FilesAreCompactPrivateAndCarryTheStoredForms) {
    // Dates are stored as seconds since 2001-01-01 UTC, which is 978307200000 ms in Unix time.
    // With 1500 ms added, the file must show createdAt as 1.5.
    ManualClock clock(timestampFromMillis(978307200000 + 1500));  // 1.5 s after 2001-01-01
    PersonDirectory stamped(store, clock);
    const auto created = stamped.createPerson("Ada", "5550100", IdentifierKind::phone,
                                              IdentityTrust::verified, "seed");
    const std::string people = readFile(store->peoplePath());
    // The exact text fixes the format: keys in alphabetical order, no spaces, and no note key when
    // the person has none.
    EXPECT_EQ(people, "[{\"createdAt\":1.5,\"displayName\":\"Ada\",\"id\":\"" +
                          created.person.id.uuidString() + "\"}]");
    EXPECT_EQ(readFile(store->identifiersPath()).find('\n'), std::string::npos);
    for (const auto& path : {store->peoplePath(), store->identifiersPath()}) {
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        // The mask drops the file type bits and leaves the permissions. 0600 means read and write
        // for the owner and nothing for group or others.
        EXPECT_EQ(info.st_mode & 0777, 0600u) << path;
    }
    // Another store object over the same folder sees the change, and decodes what was written.
    JSONFilePersonStore other(folder);
    EXPECT_EQ(other.loadPeople(), std::vector{created.person});
    EXPECT_EQ(other.loadIdentifiers(), created.identifiers);
}

TEST_F(PersonDirectoryTest, NoteIsOptionalOnDisk) {
    // The three records cover an absent note, an explicit null and a text. The first id is in
    // lower case, so decoding must accept either case, and the keys are not in the order the store
    // writes them.
    writeFile(store->peoplePath(),
              R"([{"id":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","displayName":"A","createdAt":0},)"
              R"({"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5E","displayName":"B","note":null,)"
              R"("createdAt":1},{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5D","displayName":"C",)"
              R"("note":"n","createdAt":2.25}])");
    const auto people = store->loadPeople();
    ASSERT_EQ(people.size(), 3u);
    EXPECT_FALSE(people[0].note);
    EXPECT_FALSE(people[1].note);
    EXPECT_EQ(people[2].note, "n");
    EXPECT_EQ(people[2].createdAt, timestampFromMillis(978307200000 + 2250));
}

// A file a newer build wrote (an unknown trust) used to read as empty and be replaced by the next
// save, losing every contact. It is now kept aside under a dated name.
TEST_F(PersonDirectoryTest, UndecodableFileIsSetAsideNotOverwritten) {
    // Every field but the trust is well formed, so the unknown word "biometric" alone makes
    // decoding fail.
    const std::string newer =
        R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","personID":)"
        R"("E621E1F8-C36C-495A-93FC-0C247A3E6E5E","kind":"phone","value":"5550100",)"
        R"("trust":"biometric","source":"x","createdAt":0}])";
    // Each case breaks decoding at a different point: an unknown enum value, a wrong type, invalid
    // JSON and absent keys. All of them must end the same way.
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"unknown trust", newer},
        {"date as text",
         R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F","personID":"E621E1F8-C36C-495A-93FC-0C247A3E6E5E","kind":"phone","value":"1","trust":"declared","source":"x","createdAt":"now"}])"},
        {"not JSON", "[{"},
        {"missing key", R"([{"id":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"}])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with an empty folder. Files set aside by an earlier case would
        // otherwise add to the count of three below.
        fs::remove_all(folder);
        writeFile(store->identifiersPath(), c.text);
        testing::LogCapture log;
        // An undecodable file makes the lookup come back empty and does not throw. The write that
        // follows is the step that could destroy the old content.
        EXPECT_FALSE(directory.resolve("5550100"));
        directory.createPerson("Ada", "5550100", IdentifierKind::phone, IdentityTrust::verified,
                               "seed");
        const auto files = filesIn(folder);
        // The sorted order is fixed by the names: "people" precedes "person" because o comes
        // before r, and ".json" precedes ".unreadable-" because j comes before u. So index 2 is
        // the file that was set aside.
        ASSERT_EQ(files.size(), 3u);
        EXPECT_EQ(files[0], "people.json");
        EXPECT_EQ(files[1], "person-identifiers.json");
        EXPECT_TRUE(files[2].string().starts_with("person-identifiers.unreadable-"));
        EXPECT_EQ(readFile(folder / files[2]), c.text);
        EXPECT_NE(log.text().find("person-identifiers.json"), std::string::npos);
        EXPECT_EQ(store->loadIdentifiers().size(), 1u);
    }
}

// createPerson does not look for an existing holder of the address, so calling it twice gives two
// people. The lookup then returns the one stored first, as both have the same trust.
TEST_F(PersonDirectoryTest, CreatePersonTwiceMakesTwoPersons) {
    directory.createPerson("A", "5550100", IdentifierKind::phone, IdentityTrust::verified, "s");
    directory.createPerson("B", "5550100", IdentifierKind::phone, IdentityTrust::verified, "s");
    EXPECT_EQ(store->loadPeople().size(), 2u);
    EXPECT_EQ(directory.resolve("5550100")->person.displayName, "A");
}

// Load, change and save used to hold the lock separately, so one of two changes made at once was
// lost. Both threads write through one store object; every change must survive.
TEST_F(PersonDirectoryTest, ConcurrentChangesAreAllKept) {
    constexpr int perThread = 25;
    // Each value is unique across both threads, a1000 to a1024 and b1000 to b1024. The lambda
    // captures by reference, so both threads must be joined before this scope ends.
    auto work = [&](const char* prefix) {
        for (int i = 0; i < perThread; ++i)
            directory.createPerson(prefix + std::to_string(i), prefix + std::to_string(1000 + i),
                                   IdentifierKind::other, IdentityTrust::verified, "s");
    };
    std::thread a(work, "a"), b(work, "b");
    a.join();
    b.join();
    EXPECT_EQ(store->loadPeople().size(), 2u * perThread);
    EXPECT_EQ(store->loadIdentifiers().size(), 2u * perThread);
}

// Resolution and linking depend on this order. Declared, the user's own word, ranks above
// verified, and the list of all trusts starts with the highest.
TEST(IdentityTrust, OrdersByRank) {
    EXPECT_LT(IdentityTrust::inferred, IdentityTrust::connector);
    EXPECT_LT(IdentityTrust::connector, IdentityTrust::verified);
    EXPECT_LT(IdentityTrust::verified, IdentityTrust::declared);
    EXPECT_EQ(rank(IdentityTrust::declared), 4);
    EXPECT_FALSE(isEffective(IdentityTrust::inferred));
    EXPECT_EQ(kAllIdentityTrusts.front(), IdentityTrust::declared);
}

// The in-memory store gives the directory the same behaviour without files: the address is found
// in another letter case and the whole record comes back equal.
TEST(InMemoryPersonStore, KeepsCopies) {
    auto store = std::make_shared<InMemoryPersonStore>();
    PersonDirectory directory(store);
    const auto created =
        directory.createPerson("Ada", "a@b.c", IdentifierKind::email, IdentityTrust::declared, "s");
    EXPECT_EQ(directory.resolve("A@B.C"), created);
}

}  // namespace
}  // namespace velnor
