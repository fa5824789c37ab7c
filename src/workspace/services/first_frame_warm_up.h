#pragma once

#include <QFont>
#include <QObject>
#include <QSize>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <future>
#include <stop_token>
#include <thread>
#include <vector>

class QQuickWindow;

namespace velnor {

// What a launch's first frame asked of the design that costs the window its making time, kept
// for the next launch: the fonts (fontconfig matches each against every installed font) and the
// design pictures (drawn on the CPU). The next launch draws those pictures on a worker while its
// QML compiles, and loads those fonts while the main thread would wait for the views' compile,
// so the window is made from fonts and pictures at hand. A list that no longer fits (another
// appearance, a changed view) costs only a worker's time and a few font loads; each launch
// records afresh.
//
// The list is a text file of at most kMaxEntries lines of each kind:
//   font <pixel size> <weight> <family>
//   picture <requested width> <requested height> <id>
// A line that does not read so is passed over, and so is a picture the design never asks for
// (DesignImageProvider::designedCost); a file that cannot be read is an empty list, and so is one
// that is not this user's own or lies in a folder another user can change.
class FirstFrameWarmUp {
  public:
    static constexpr int kMaxEntries = 256;

    // The list's file in the application's cache folder; empty when there is none.
    static std::filesystem::path defaultFile();

    // Reads the last launch's list from `file`, starts drawing its pictures on a worker, and
    // records what the design is asked for from now on (while no other warm-up records).
    explicit FirstFrameWarmUp(std::filesystem::path file);
    // Stops the worker's drawing (which stops between the rows of a blur) and waits for it and
    // for the list's writing.
    ~FirstFrameWarmUp();
    FirstFrameWarmUp(const FirstFrameWarmUp&) = delete;
    FirstFrameWarmUp& operator=(const FirstFrameWarmUp&) = delete;

    // Loads the listed fonts on this thread (Qt keeps its loaded fonts per thread): the main
    // thread's, once the application's fonts and their substitutions are set up. Returns them.
    std::vector<QFont> loadFonts() const;

    // Ends the recording at `window`'s first frame and writes the list when it differs from the
    // one read. A window that goes before its first frame ends nothing: nothing is written.
    void finishAtFirstFrame(QQuickWindow& window);
    // Ends the recording now, writing as above; false when this warm-up was not recording
    // (another one was, or it had ended).
    bool finish();
    // Waits until the pictures are drawn and the list is written.
    void wait();

    // What the design hands out, recorded while a warm-up records. Any thread.
    static void noteFont(const QFont& font);
    static void notePicture(const QString& id, QSize requestedSize);

    struct Picture {
        QString id;
        QSize requestedSize;
        bool operator==(const Picture&) const = default;
    };
    struct List {
        std::vector<QFont> fonts;
        std::vector<Picture> pictures;
    };
    // The file's text and back.
    static List parse(const std::string& text);
    static std::string format(const List& list);

    // Draws `pictures` ahead in their order while their costs fit `budget`, passing over one
    // that no longer fits, until `stop` is requested. Returns how many it drew.
    static std::size_t drawAhead(const std::vector<Picture>& pictures, std::int64_t budget,
                                 const std::stop_token& stop);

  private:
    std::filesystem::path file_;
    List read_;
    std::jthread drawing_;
    std::future<void> writing_;
    QMetaObject::Connection firstFrame_;
};

}  // namespace velnor
