#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/foundation/log.h"
#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/channel_ladder.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/sender_link.h"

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

// Loading gives a list; a file that did not decode is moved aside whole and never written over;
// after a change the file loads back exactly what was saved.
template <typename Load, typename Change>
void check(const fs::path& folder, const fs::path& file, const std::string& input, Load load,
           Change change) {
    auto list = load();
    std::size_t aside = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path() != file) {
            if (contents(entry.path()) != input)
                __builtin_trap();
            ++aside;
        }
    if (aside > 1 || (aside == 0 && contents(file) != input) || (aside == 1 && fs::exists(file)))
        __builtin_trap();
    const auto saved = change(list);
    if (!(load() == saved))
        __builtin_trap();
}

}  // namespace

// The first byte picks the send log, the sender links or the channel preferences; the rest is
// the file's contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static velnor::ManualClock clock;
    const fs::path folder = workFolder() / "Velnor";
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    auto write = [&](const fs::path& file) { std::ofstream(file, std::ios::binary) << input; };
    switch (data[0] % 3) {
        case 0: {
            velnor::JSONFileIMessageSendLog log(folder / "imessage-send-log.json");
            write(log.fileURL());
            check(
                folder, log.fileURL(), input, [&] { return log.loadEntries(); },
                [&](auto list) {
                    const velnor::IMessageSendLogEntry entry{"h", clock.now(), "sent"};
                    log.record(entry);
                    list.push_back(entry);
                    return list;
                });
            break;
        }
        case 1: {
            velnor::JSONFileSenderLinkStore links(folder / "sender-links.json", clock);
            write(links.fileURL());
            check(
                folder, links.fileURL(), input, [&] { return links.loadLinks(); },
                [&](const auto& list) {
                    links.saveLinks(list);
                    return list;
                });
            break;
        }
        default: {
            velnor::JSONFileChannelPreferenceStore preferences(folder / "channel-preferences.json");
            write(preferences.fileURL());
            check(
                folder, preferences.fileURL(), input, [&] { return preferences.allPreferences(); },
                [&](auto list) {
                    const velnor::ChannelLadderPreference preference{"fuzz", "sms", clock.now()};
                    preferences.record(preference);
                    std::erase_if(list, [](const auto& p) { return p.recipientHash == "fuzz"; });
                    list.push_back(preference);
                    return list;
                });
            break;
        }
    }
    return 0;
}
