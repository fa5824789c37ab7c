// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/services/first_frame_warm_up.h"

#include <QFontMetricsF>
#include <QMutex>
#include <QMutexLocker>
#include <QQuickWindow>
#include <QSet>
#include <algorithm>
#include <atomic>
#include <charconv>
#include <sstream>
#include <string_view>
#include <vector>

#include "core/foundation/bytes.h"
#include "core/platform/storage/app_paths.h"
#include "core/platform/storage/atomic_file.h"
#include "workspace/services/design_image_provider.h"

namespace velnor {

namespace {

// Bounds of what a line may ask, so that a damaged file cannot ask for a huge picture.
constexpr int kMaxPixelSize = 512;
constexpr int kMaxPictureSide = 4096;
constexpr std::size_t kMaxFileBytes = 1 << 20;
// How much drawing ahead a launch does at most, in the provider's cost (pixels, a blurred pixel
// once per tap). A first frame's pictures cost some 5 million; what is past the budget is drawn
// when a view asks for it, as without a list.
constexpr std::int64_t kDrawingBudget = 50'000'000;

// What is being recorded, for the one warm-up that records.
struct Recording {
    std::atomic<bool> on{false};
    QMutex mutex;
    const FirstFrameWarmUp* owner = nullptr;
    FirstFrameWarmUp::List list;
    QSet<QString> fonts;
    QSet<QString> pictures;
};

Recording& recording() {
    static Recording shared;
    return shared;
}

QString fontKey(const QFont& font) {
    return QString::number(font.pixelSize()) + QLatin1Char(' ') +
           QString::number(static_cast<int>(font.weight())) + QLatin1Char(' ') + font.family();
}

QString pictureKey(const QString& id, QSize size) {
    return QString::number(size.width()) + QLatin1Char(' ') + QString::number(size.height()) +
           QLatin1Char(' ') + id;
}

// Adds `entry` under `key` unless the key is there already or the list is full.
template <typename Entry>
void addOnce(std::vector<Entry>& list, QSet<QString>& keys, const QString& key, Entry entry) {
    if (list.size() >= FirstFrameWarmUp::kMaxEntries || keys.contains(key))
        return;
    keys.insert(key);
    list.push_back(std::move(entry));
}

// The font as the design makes it from a family, a pixel size and a weight.
QFont designFont(const QString& family, int pixelSize, int weight) {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The next space-separated field of `rest` as a whole number in [low, high]; false otherwise.
bool takeNumber(std::string_view& rest, int low, int high, int& value) {
    const auto space = rest.find(' ');
    if (space == std::string_view::npos)
        return false;
    const std::string_view field = rest.substr(0, space);
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc{} || end != field.data() + field.size() || value < low || value > high)
        return false;
    rest.remove_prefix(space + 1);
    return true;
}

// Whether two lists hold the same lines, in whatever order: pictures asked for from several
// threads may come in another order each launch, and rewriting the list for it gains nothing.
bool sameLines(const std::string& one, const std::string& other) {
    const auto sorted = [](const std::string& text) {
        std::vector<std::string_view> lines;
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find('\n', start);
            lines.push_back(std::string_view(text).substr(start, end - start));
            start = end == std::string::npos ? text.size() : end + 1;
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    return one.size() == other.size() && sorted(one) == sorted(other);
}

}  // namespace

std::filesystem::path FirstFrameWarmUp::defaultFile() {
    try {
        const auto folder = AppPaths::fromEnvironment().cacheFolder();
        return folder.empty() ? folder : folder / "first-frame-warm-up";
    } catch (const std::exception&) {
        return {};
    }
}

FirstFrameWarmUp::FirstFrameWarmUp(std::filesystem::path file) : file_(std::move(file)) {
    try {
        // Only a list this user's own launches wrote, in folders no one else can change.
        if (auto text = readOwnFileIfPresent(file_, kMaxFileBytes))
            read_ = parse(*text);
    } catch (const FileError& error) {
        log::warning("startup", "the first frame's warm-up list was not read: {}", error.detail());
    } catch (const std::exception& error) {
        log::warning("startup", "the first frame's warm-up list was not read: {}", error.what());
    }
    if (!read_.pictures.empty())
        drawing_ = std::jthread([pictures = read_.pictures](std::stop_token stop) {
            drawAhead(pictures, kDrawingBudget, stop);
        });
    auto& shared = recording();
    QMutexLocker lock(&shared.mutex);
    if (!shared.owner) {
        shared.owner = this;
        shared.list = {};
        shared.fonts.clear();
        shared.pictures.clear();
        shared.on = true;
    }
}

FirstFrameWarmUp::~FirstFrameWarmUp() {
    QObject::disconnect(firstFrame_);
    // The drawing ahead stops between the rows of its blurs, so a quit does not wait for it.
    drawing_.request_stop();
    {
        auto& shared = recording();
        QMutexLocker lock(&shared.mutex);
        if (shared.owner == this) {
            shared.on = false;
            shared.owner = nullptr;
        }
    }
    wait();
}

std::vector<QFont> FirstFrameWarmUp::loadFonts() const {
    for (const QFont& font : read_.fonts)
        QFontMetricsF(font).height();
    return read_.fonts;
}

void FirstFrameWarmUp::finishAtFirstFrame(QQuickWindow& window) {
    QObject::disconnect(firstFrame_);
    firstFrame_ = QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this] {
        QObject::disconnect(firstFrame_);
        finish();
    });
}

bool FirstFrameWarmUp::finish() {
    List recorded;
    {
        auto& shared = recording();
        QMutexLocker lock(&shared.mutex);
        if (shared.owner != this || !shared.on)
            return false;
        shared.on = false;
        recorded = std::move(shared.list);
        shared.list = {};
    }
    std::string text = format(recorded);
    if (sameLines(text, format(read_)))
        return true;
    writing_ = std::async(std::launch::async, [file = file_, text = std::move(text)] {
        try {
            createPrivateDirectories(file.parent_path());
            writeFileAtomically(file, asBytes(text));
        } catch (const std::exception& error) {
            log::warning("startup", "the first frame's warm-up list was not written: {}",
                         error.what());
        }
    });
    return true;
}

void FirstFrameWarmUp::wait() {
    if (drawing_.joinable())
        drawing_.join();
    if (writing_.valid())
        writing_.wait();
}

std::size_t FirstFrameWarmUp::drawAhead(const std::vector<Picture>& pictures, std::int64_t budget,
                                        const std::stop_token& stop) {
    std::size_t drawn = 0;
    for (const auto& picture : pictures) {
        if (stop.stop_requested())
            break;
        // The list read holds only pictures the design hands out.
        const auto cost = DesignImageProvider::designedCost(picture.id, picture.requestedSize);
        if (!cost || *cost > budget)
            continue;
        budget -= *cost;
        DesignImageProvider::drawAhead(picture.id, picture.requestedSize, stop);
        ++drawn;
    }
    return drawn;
}

void FirstFrameWarmUp::noteFont(const QFont& font) {
    auto& shared = recording();
    if (!shared.on.load(std::memory_order_relaxed))
        return;
    const QString key = fontKey(font);
    if (key.contains(QLatin1Char('\n')))
        return;
    QMutexLocker lock(&shared.mutex);
    if (shared.on)
        addOnce(shared.list.fonts, shared.fonts, key,
                designFont(font.family(), font.pixelSize(), font.weight()));
}

void FirstFrameWarmUp::notePicture(const QString& id, QSize requestedSize) {
    auto& shared = recording();
    if (!shared.on.load(std::memory_order_relaxed))
        return;
    const QString key = pictureKey(id, requestedSize);
    if (key.contains(QLatin1Char('\n')))
        return;
    QMutexLocker lock(&shared.mutex);
    if (shared.on)
        addOnce(shared.list.pictures, shared.pictures, key, Picture{id, requestedSize});
}

FirstFrameWarmUp::List FirstFrameWarmUp::parse(const std::string& text) {
    List list;
    QSet<QString> fonts;
    QSet<QString> pictures;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::string_view rest(line);
        if (rest.starts_with("font ")) {
            rest.remove_prefix(5);
            int pixelSize = 0;
            int weight = 0;
            if (!takeNumber(rest, 1, kMaxPixelSize, pixelSize) ||
                !takeNumber(rest, QFont::Thin, QFont::Black, weight) || rest.empty())
                continue;
            const QFont font =
                designFont(QString::fromUtf8(rest.data(), rest.size()), pixelSize, weight);
            addOnce(list.fonts, fonts, fontKey(font), font);
        } else if (rest.starts_with("picture ")) {
            rest.remove_prefix(8);
            int width = 0;
            int height = 0;
            if (!takeNumber(rest, -1, kMaxPictureSide, width) ||
                !takeNumber(rest, -1, kMaxPictureSide, height) || rest.empty())
                continue;
            const QString id = QString::fromUtf8(rest.data(), rest.size());
            const QSize size(width, height);
            // A picture no view asks for is no list of ours.
            if (!DesignImageProvider::designedCost(id, size))
                continue;
            addOnce(list.pictures, pictures, pictureKey(id, size), Picture{id, size});
        }
    }
    return list;
}

std::string FirstFrameWarmUp::format(const List& list) {
    std::string text;
    for (const QFont& font : list.fonts)
        text += "font " + std::to_string(font.pixelSize()) + ' ' +
                std::to_string(static_cast<int>(font.weight())) + ' ' +
                font.family().toStdString() + '\n';
    for (const auto& picture : list.pictures)
        text += "picture " + std::to_string(picture.requestedSize.width()) + ' ' +
                std::to_string(picture.requestedSize.height()) + ' ' + picture.id.toStdString() +
                '\n';
    return text;
}

}  // namespace velnor
