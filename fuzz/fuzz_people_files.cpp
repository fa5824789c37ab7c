#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/foundation/log.h"
#include "core/services/people/person_memory_store.h"
#include "core/services/people/person_store.h"

namespace {

namespace fs = std::filesystem;

const fs::path& workFolder() {
    // Never destroyed: the exit handler that removes the folder runs after static destructors.
    static const fs::path* folder = [] {
        std::string pattern = (fs::temp_directory_path() / "velnor-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { fs::remove_all(workFolder()); });
        velnor::log::setSink([](const velnor::log::Record&) {});
        return new fs::path(pattern);
    }();
    return *folder;
}

std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loading `file` gives a list and, when the file did not decode, leaves it moved aside whole;
// the save that follows never writes over it, and loads back what it saved.
template <typename Load, typename Save>
void check(const fs::path& folder, const fs::path& file, const std::string& input, Load load,
           Save save) {
    auto list = load();
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != file &&
            entry.path().filename().string().find(".unreadable-") != std::string::npos) {
            if (contents(entry.path()) != input)
                __builtin_trap();
            ++aside;
        }
    if (aside > 1 || (aside == 0 && contents(file) != input) || (aside == 1 && fs::exists(file)))
        __builtin_trap();
    const auto saved = save(list);
    if (aside == 1) {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().find(".unreadable-") != std::string::npos &&
                contents(entry.path()) != input)
                __builtin_trap();
    }
    if (!(load() == saved))
        __builtin_trap();
}

}  // namespace

// The first byte picks one of the four files of the people stores; the rest is its contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const fs::path folder = workFolder() / "Velnor";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    velnor::JSONFilePersonStore people(folder);
    velnor::JSONFilePersonMemoryStore memory(folder);

    auto write = [&](const fs::path& file) { std::ofstream(file, std::ios::binary) << input; };
    switch (data[0] % 4) {
        case 0:
            write(people.peoplePath());
            check(
                folder, people.peoplePath(), input, [&] { return people.loadPeople(); },
                [&](const auto& list) {
                    people.savePeople(list);
                    return list;
                });
            break;
        case 1:
            write(people.identifiersPath());
            check(
                folder, people.identifiersPath(), input, [&] { return people.loadIdentifiers(); },
                [&](const auto& list) {
                    people.saveIdentifiers(list);
                    return list;
                });
            break;
        case 2:
            write(memory.interactionsPath());
            check(
                folder, memory.interactionsPath(), input, [&] { return memory.loadInteractions(); },
                [&](auto list) {
                    const velnor::Interaction extra{
                        velnor::Uuid(), velnor::Uuid(), {}, {}, "x", {}, 1};
                    memory.appendInteraction(extra);
                    list.push_back(extra);
                    if (list.size() > velnor::JSONFilePersonMemoryStore::maxInteractions)
                        list.erase(list.begin());
                    return list;
                });
            break;
        default:
            write(memory.factsPath());
            check(
                folder, memory.factsPath(), input, [&] { return memory.loadFacts(); },
                [&](const auto& list) {
                    memory.saveFacts(list);
                    return list;
                });
            break;
    }
    return 0;
}
