// The work each inbound text does in the people stores: resolve the sender, record the
// interaction (an atomic rewrite of the interactions file) and build the context block, over
// 500 persons, 2,000 identifiers, 5,000 interactions and 200 facts. Goal: under 20 ms together.
// Beside it, decoding one agent-memory page of 100 records: goal under 1 ms.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/foundation/log.h"
#include "core/platform/storage/atomic_file.h"
#include "core/services/agent_memory/agent_memory_wire.h"
#include "core/services/people/person_directory.h"
#include "core/services/people/person_memory.h"

namespace {

using namespace velnor;
namespace fs = std::filesystem;

// Seeded people data in a temporary folder of its own, which the destructor removes. persons and
// addresses keep what was written, so a benchmark can ask for entries known to exist: addresses[p
// * 4 + i] belongs to persons[p].
struct PeopleFixture {
    fs::path folder;
    std::shared_ptr<JSONFilePersonStore> people;
    std::shared_ptr<JSONFilePersonMemoryStore> memory;
    std::vector<Person> persons;
    std::vector<std::string> addresses;

    PeopleFixture() {
        // An empty sink keeps the time spent on log output out of the measurements.
        log::setSink([](const log::Record&) {});
        std::string pattern = (fs::temp_directory_path() / "velnor-bench-XXXXXX").string();
        // mkdtemp replaces the X characters in the string's own buffer, so pattern must be mutable
        // and names the real folder only after this call.
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = fs::path(pattern) / "Velnor";
        people = std::make_shared<JSONFilePersonStore>(folder);
        memory = std::make_shared<JSONFilePersonMemoryStore>(folder);

        const Timestamp t0 = timestampFromMillis(1'700'000'000'000);
        std::vector<PersonIdentifier> identifiers;
        for (int p = 0; p < 500; ++p) {
            persons.push_back(
                Person{Uuid::random(), "Person " + std::to_string(p),
                       p % 3 == 0 ? std::optional<std::string>("a note") : std::nullopt, t0});
            for (int i = 0; i < 4; ++i) {
                const std::string address =
                    i % 2 == 0 ? "+1 415 " + std::to_string(5000000 + p * 4 + i)
                               : "person" + std::to_string(p * 4 + i) + "@example.com";
                addresses.push_back(address);
                identifiers.emplace_back(Uuid::random(), persons.back().id,
                                         i % 2 == 0 ? IdentifierKind::phone : IdentifierKind::email,
                                         address, IdentityTrust::verified, "imessage-link", t0);
            }
        }
        people->savePeople(persons);
        people->saveIdentifiers(identifiers);

        std::vector<Interaction> interactions;
        // i % 500 gives each person 10 interactions, 500 seconds apart. As 500 is even, i has the
        // parity of the person's index, so one person's seeded interactions all run in one
        // direction: persons[7] gets i = 7, 507, ... 4507, all inbound.
        for (int i = 0; i < 5000; ++i)
            interactions.push_back(Interaction{
                Uuid::random(), persons[static_cast<std::size_t>(i % 500)].id,
                i % 2 ? Interaction::Direction::inbound : Interaction::Direction::outbound,
                Interaction::Kind::message, "imessage", t0 + std::chrono::seconds(i), 42});
        // Written whole once: appending 5,000 times would rewrite the file 5,000 times.
        writeFileAtomically(memory->interactionsPath(), asBytes(encodeInteractions(interactions)));

        std::vector<PersonFact> facts;
        // The first 50 persons get four facts each and the others none. persons[7] gets f = 7, 57,
        // 107 and 157, with kind values 1, 0, 2, 1 and confidences 0.3, 0.4, 0.5, 0.6.
        for (int f = 0; f < 200; ++f)
            facts.emplace_back(Uuid::random(), persons[static_cast<std::size_t>(f % 50)].id,
                               static_cast<PersonFact::Kind>(f % 3),
                               "Claim number " + std::to_string(f) + " about this person",
                               "subject " + std::to_string(f), 0.3 + (f % 7) * 0.1, "chat", t0);
        memory->saveFacts(facts);
    }
    ~PeopleFixture() { fs::remove_all(folder.parent_path()); }
};

// Built on the first call and kept until the program exits, so seeding happens once and outside
// the timed loops. The data is not reset in between: interactions recorded by one benchmark are
// still there for the next.
PeopleFixture& peopleFixture() {
    static PeopleFixture fixture;
    return fixture;
}

void BM_InboundText(benchmark::State& state) {
    auto& f = peopleFixture();
    PersonDirectory directory(f.people);
    PersonMemory memory(f.memory);
    std::size_t n = 0;
    for (auto _ : state) {
        // 37 shares no factor with the 2,000 addresses, so the walk visits each of them before one
        // repeats: 0, 37, 74, ... 1998, 35.
        const auto& address = f.addresses[(n * 37) % f.addresses.size()];
        ++n;
        const auto person = directory.resolve(address);
        // A miss would leave person empty for the lines below and time less work than a known
        // sender costs, so it ends the program.
        if (!person)
            std::abort();
        memory.record(Interaction{Uuid::random(), person->person.id,
                                  Interaction::Direction::inbound, Interaction::Kind::message,
                                  "imessage", timestampFromMillis(1'800'000'000'000), 17});
        benchmark::DoNotOptimize(memory.contextBlock(person->person.id));
    }
}
BENCHMARK(BM_InboundText)->Unit(benchmark::kMillisecond);

void BM_ResolveOnly(benchmark::State& state) {
    auto& f = peopleFixture();
    PersonDirectory directory(f.people);
    // Index 1234 is 308 * 4 + 2, so each iteration looks up the same phone number, +1 415 5001234
    // of persons[308].
    for (auto _ : state)
        benchmark::DoNotOptimize(directory.resolve(f.addresses[1234]));
}
BENCHMARK(BM_ResolveOnly)->Unit(benchmark::kMillisecond);

void BM_RecordOnly(benchmark::State& state) {
    auto& f = peopleFixture();
    PersonMemory memory(f.memory);
    for (auto _ : state)
        memory.record(Interaction{Uuid::random(), f.persons[7].id, Interaction::Direction::inbound,
                                  Interaction::Kind::message, "imessage",
                                  timestampFromMillis(1'800'000'000'000), 17});
}
BENCHMARK(BM_RecordOnly)->Unit(benchmark::kMillisecond);

// persons[7] has both facts and interactions for the block to draw on; a person from index 50 on
// would have no facts.
void BM_ContextBlockOnly(benchmark::State& state) {
    auto& f = peopleFixture();
    PersonMemory memory(f.memory);
    for (auto _ : state)
        benchmark::DoNotOptimize(memory.contextBlock(f.persons[7].id));
}
BENCHMARK(BM_ContextBlockOnly)->Unit(benchmark::kMillisecond);

std::string memoryPage() {
    std::string page = R"({"status":"ok","workspace_id":"11111111-1111-4111-8111-111111111111",)"
                       R"("installation_id":"22222222-2222-4222-8222-222222222222",)"
                       R"("consent_live":true,"records":[)";
    for (int i = 0; i < 100; ++i) {
        if (i)
            page += ',';
        // Counting from 100000000000 keeps the last group of the id at the twelve digits a UUID
        // needs: the last record ends in 100000000099. The dates mix a +00:00 offset and Z,
        // fractions of six, one and no digits, and a null, so decoding meets each form.
        page += R"({"memory_id":"33333333-3333-4333-8333-)" + std::to_string(100000000000 + i) +
                R"(","claim":"Prefers short answers in the morning and no calls after nine",)"
                R"("memory_class":"preference","purpose":"honor_stated_preference",)"
                R"("source_type":"user_saved","source_label":"chat","content_digest":)"
                R"("sha256:0123456789abcdef0123456789abcdef","confidence":1.0,"revision":3,)"
                R"("created_at":"2025-03-01T10:15:30.123456+00:00",)"
                R"("confirmed_at":"2025-03-01T10:15:31.5Z","updated_at":"2025-03-02T08:00:00Z",)"
                R"("expires_at":"2025-05-01T10:15:30Z","last_used_at":null})";
    }
    page += R"(],"total_active_count":100,"next_cursor":"opaque-cursor-token"})";
    return page;
}

void BM_DecodeMemoryPage(benchmark::State& state) {
    const std::string page = memoryPage();
    for (auto _ : state) {
        const auto envelope =
            agent_memory_wire::Envelope<agent_memory_wire::MemoryPageResponse>::parse(page);
        if (envelope.value().records.size() != 100)
            std::abort();
    }
}
BENCHMARK(BM_DecodeMemoryPage)->Unit(benchmark::kMicrosecond);

}  // namespace
