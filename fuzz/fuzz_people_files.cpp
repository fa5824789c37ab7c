/*
 * Writes the input over one of the files kept by the two people stores, then has checkFileStore
 * load it and make a change through the same store. People, identifiers and facts are saved back
 * as a whole list, while interactions are appended one at a time. Each change callback returns the
 * list as it stands after that change.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/services/people/person_memory_store.h"
#include "core/services/people/person_store.h"
#include "file_store_check.h"

namespace fs = std::filesystem;
using velnor_fuzz::workFolder;

// The first byte picks one of the four files of the people stores; the rest is its contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const fs::path folder = workFolder() / "Velnor";
    // Starts from an empty folder, so no file from an earlier input is read beside this one.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    velnor::JSONFilePersonStore people(folder);
    velnor::JSONFilePersonMemoryStore memory(folder);

    // The temporary stream closes at the end of the statement, so the contents are on file before
    // the store loads them.
    auto write = [&](const fs::path& file) { std::ofstream(file, std::ios::binary) << input; };
    // A first byte of 6 leaves 2 and picks the interactions.
    switch (data[0] % 4) {
        case 0:
            write(people.peoplePath());
            velnor_fuzz::checkFileStore(
                folder, people.peoplePath(), input, [&] { return people.loadPeople(); },
                [&](const auto& list) {
                    people.savePeople(list);
                    return list;
                });
            break;
        case 1:
            write(people.identifiersPath());
            velnor_fuzz::checkFileStore(
                folder, people.identifiersPath(), input, [&] { return people.loadIdentifiers(); },
                [&](const auto& list) {
                    people.saveIdentifiers(list);
                    return list;
                });
            break;
        case 2:
            write(memory.interactionsPath());
            velnor_fuzz::checkFileStore(
                folder, memory.interactionsPath(), input, [&] { return memory.loadInteractions(); },
                [&](auto list) {
                    const velnor::Interaction extra{
                        velnor::Uuid(), velnor::Uuid(), {}, {}, "x", {}, 1};
                    memory.appendInteraction(extra);
                    list.push_back(extra);
                    // The store keeps at most maxInteractions: appending to a full list makes it
                    // one too long, and the entry at the front is dropped. Erasing one entry is
                    // enough as long as the loaded list was within the limit.
                    if (list.size() > velnor::JSONFilePersonMemoryStore::maxInteractions)
                        list.erase(list.begin());
                    return list;
                });
            break;
        // Takes the one remainder left, 3.
        default:
            write(memory.factsPath());
            velnor_fuzz::checkFileStore(
                folder, memory.factsPath(), input, [&] { return memory.loadFacts(); },
                [&](const auto& list) {
                    memory.saveFacts(list);
                    return list;
                });
            break;
    }
    return 0;
}
