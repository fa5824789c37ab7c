/*
 * Plants the input as the file of one of three messaging stores and hands that store to
 * checkFileStore with two callbacks. The first loads the entries; the second makes a change
 * through the store and returns the loaded list with the same change applied by hand.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/concurrency/manual_clock.h"
#include "core/services/messaging/channel_ladder.h"
#include "core/services/messaging/imessage_send_log.h"
#include "core/services/messaging/sender_link.h"
#include "file_store_check.h"

namespace fs = std::filesystem;
using velnor_fuzz::workFolder;

// The first byte picks the send log, the sender links or the channel preferences; the rest is
// the file's contents.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    static velnor::ManualClock clock;
    const fs::path folder = workFolder() / "Velnor";
    // Clears what the previous input left, since the process and its work folder outlive one run.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    auto write = [&](const fs::path& file) { std::ofstream(file, std::ios::binary) << input; };
    // A first byte of 4 leaves 1 and picks the sender links.
    switch (data[0] % 3) {
        case 0: {
            velnor::JSONFileIMessageSendLog log(folder / "imessage-send-log.json");
            write(log.fileURL());
            velnor_fuzz::checkFileStore(
                folder, log.fileURL(), input, [&] { return log.loadEntries(); },
                [&](auto list) {
                    // The list is taken by value so that the new entry can be added to a copy, at
                    // the end, as the log appends it.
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
            velnor_fuzz::checkFileStore(
                folder, links.fileURL(), input, [&] { return links.loadLinks(); },
                [&](const auto& list) {
                    // Saving replaces the whole list, so the one passed in is returned unchanged.
                    links.saveLinks(list);
                    return list;
                });
            break;
        }
        default: {
            velnor::JSONFileChannelPreferenceStore preferences(folder / "channel-preferences.json");
            write(preferences.fileURL());
            velnor_fuzz::checkFileStore(
                folder, preferences.fileURL(), input, [&] { return preferences.allPreferences(); },
                [&](auto list) {
                    const velnor::ChannelLadderPreference preference{"fuzz", "sms", clock.now()};
                    preferences.record(preference);
                    // A recipient has one preference. If the file already held "fuzz", that entry
                    // goes and the new one comes last; without the erase the list would hold two.
                    std::erase_if(list, [](const auto& p) { return p.recipientHash == "fuzz"; });
                    list.push_back(preference);
                    return list;
                });
            break;
        }
    }
    return 0;
}
