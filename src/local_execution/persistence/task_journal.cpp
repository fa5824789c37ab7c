#include "local_execution/persistence/task_journal.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/platform/json/json_document.h"
#include "core/platform/storage/atomic_file.h"
#include "local_execution/persistence/json_text.h"
#include "local_execution/persistence/local_file_store.h"

namespace velnor {

namespace {

using K = TaskJournalErrorKind;

void requireName(std::string_view name) {
    if (!local_files::isSingleComponent(name))
        throw TaskJournalError(K::workspacePathRejected);
}

SafeEvent decodeEvent(const JsonValue& v) {
    requireObject(v, "event");
    return SafeEvent{required<std::string>(v, "eventId"),   required<std::string>(v, "type"),
                     required<std::int64_t>(v, "sequence"), required<std::string>(v, "safeCode"),
                     required<std::string>(v, "text"),      required<bool>(v, "truncated"),
                     required<std::string>(v, "digest")};
}

std::vector<SafeEvent> decodeEvents(const JsonValue& object, std::string_view key) {
    const JsonValue list = requiredValue(object, key);
    if (!list.isArray())
        throw DecodingError(std::string(key) + ": expected an array");
    std::vector<SafeEvent> events;
    events.reserve(list.size());
    for (const JsonValue element : list)
        events.push_back(decodeEvent(element));
    return events;
}

double requiredSeconds(const JsonValue& object, std::string_view key) {
    return required<double>(object, key);
}

}  // namespace

bool isTerminal(JournalState state) {
    using S = JournalState;
    return state == S::succeeded || state == S::failed || state == S::cancelled ||
           state == S::timedOut || state == S::ambiguous;
}

namespace {

void appendEvent(std::string& out, const SafeEvent& e) {
    using namespace json_text;
    out.push_back('{');
    appendKey(out, "eventId", true);
    appendString(out, e.eventId);
    appendKey(out, "type");
    appendString(out, e.type);
    appendKey(out, "sequence");
    appendInteger(out, e.sequence);
    appendKey(out, "safeCode");
    appendString(out, e.safeCode);
    appendKey(out, "text");
    appendString(out, e.text);
    appendKey(out, "truncated");
    out += e.truncated ? "true" : "false";
    appendKey(out, "digest");
    appendString(out, e.digest);
    out.push_back('}');
}

void appendEvents(std::string& out, const std::vector<SafeEvent>& events) {
    out.push_back('[');
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendEvent(out, events[i]);
    }
    out.push_back(']');
}

}  // namespace

std::string encodeJournalRecord(const JournalRecord& r) {
    using namespace json_text;
    std::string out;
    out.reserve(256 + (r.events.size() + r.outbox.size()) * 256);
    out.push_back('{');
    appendKey(out, "taskId", true);
    appendString(out, r.taskId);
    appendKey(out, "workspaceId");
    appendString(out, r.workspaceId);
    appendKey(out, "revision");
    appendInteger(out, r.revision);
    appendKey(out, "generation");
    appendInteger(out, r.generation);
    appendKey(out, "state");
    appendString(out, enumName(r.state));
    if (r.process) {
        appendKey(out, "process");
        out.push_back('{');
        appendKey(out, "pid", true);
        appendInteger(out, r.process->pid);
        appendKey(out, "startedAt");
        appendDouble(out, local_files::secondsSince2001(r.process->startedAt));
        appendKey(out, "executable");
        appendString(out, r.process->executable);
        out.push_back('}');
    }
    appendKey(out, "events");
    appendEvents(out, r.events);
    appendKey(out, "outbox");
    appendEvents(out, r.outbox);
    appendKey(out, "receipts");
    out.push_back('[');
    for (std::size_t i = 0; i < r.receipts.size(); ++i) {
        if (i > 0)
            out.push_back(',');
        appendString(out, r.receipts[i]);
    }
    out.push_back(']');
    if (r.resultDigest) {
        appendKey(out, "resultDigest");
        appendString(out, *r.resultDigest);
    }
    appendKey(out, "updatedAt");
    appendDouble(out, local_files::secondsSince2001(r.updatedAt));
    out.push_back('}');
    return out;
}

JournalRecord decodeJournalRecord(std::string_view json) {
    const auto document = JsonDocument::parse(json);
    const JsonValue root = document.root();
    requireObject(root, "journal");
    JournalRecord r;
    r.taskId = required<std::string>(root, "taskId");
    r.workspaceId = required<std::string>(root, "workspaceId");
    r.revision = required<std::int64_t>(root, "revision");
    r.generation = required<std::int64_t>(root, "generation");
    r.state = required<JournalState>(root, "state");
    if (auto process = root.find("process"); process && !process->isNull()) {
        requireObject(*process, "process");
        const auto pid = required<std::int64_t>(*process, "pid");
        if (pid < INT32_MIN || pid > INT32_MAX)
            throw DecodingError("process.pid: out of range");
        r.process = JournalProcessIdentity{
            static_cast<std::int32_t>(pid),
            local_files::timestampFromSecondsSince2001(requiredSeconds(*process, "startedAt")),
            required<std::string>(*process, "executable")};
    }
    r.events = decodeEvents(root, "events");
    r.outbox = decodeEvents(root, "outbox");
    r.receipts = required<std::vector<std::string>>(root, "receipts");
    r.resultDigest = optional<std::string>(root, "resultDigest");
    r.updatedAt = local_files::timestampFromSecondsSince2001(requiredSeconds(root, "updatedAt"));
    return r;
}

TaskJournal::TaskJournal(std::filesystem::path directory, const Clock& clock)
    : directory_(std::move(directory)), clock_(clock) {
    createPrivateDirectories(directory_);
    std::filesystem::permissions(directory_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

bool TaskJournal::legal(JournalState from, JournalState to) {
    using S = JournalState;
    if (from == to)
        return true;
    switch (from) {
        case S::claimed:
            return to == S::preflight || to == S::failed || to == S::cancelled;
        case S::preflight:
            return to == S::running || to == S::failed || to == S::cancelled;
        case S::running:
            return to == S::awaitingInput || to == S::cancelRequested || to == S::succeeded ||
                   to == S::failed || to == S::timedOut || to == S::ambiguous;
        case S::awaitingInput:
            return to == S::running || to == S::cancelRequested || to == S::timedOut;
        case S::cancelRequested:
            return to == S::failed || to == S::cancelled || to == S::ambiguous;
        default:
            return false;
    }
}

std::filesystem::path TaskJournal::fileFor(std::string_view taskId) const {
    return directory_ / (std::string(taskId) + ".json");
}

JournalRecord TaskJournal::read(std::string_view taskId) {
    requireName(taskId);
    const auto file = fileFor(taskId);
    try {
        std::optional<std::string> bytes = local_files::readRecordFile(file);
        if (!bytes)
            throw TaskJournalError(K::notFound);
        return decodeJournalRecord(*bytes);
    } catch (const TaskJournalError&) {
        throw;
    } catch (const std::exception&) {
        local_files::quarantine(directory_, file);
        throw TaskJournalError(K::corrupt);
    }
}

void TaskJournal::persist(const JournalRecord& record) {
    local_files::writeRecordFile(fileFor(record.taskId),
                                 directory_ / ("." + record.taskId + ".tmp"),
                                 encodeJournalRecord(record));
}

JournalRecord TaskJournal::open(std::string_view taskId, std::string_view workspaceId,
                                std::int64_t revision, std::int64_t generation) {
    requireName(taskId);
    try {
        return read(taskId);
    } catch (const TaskJournalError& error) {
        if (error.kind() != K::notFound && error.kind() != K::corrupt)
            throw;
    } catch (const std::exception&) {
        // The bad file could not be quarantined; the fresh record replaces it in place.
    }
    JournalRecord record;
    record.taskId = std::string(taskId);
    record.workspaceId = std::string(workspaceId);
    record.revision = revision;
    record.generation = generation;
    record.updatedAt = clock_.now();
    persist(record);
    return record;
}

JournalRecord TaskJournal::load(std::string_view taskId) {
    return read(taskId);
}

JournalRecord TaskJournal::transition(std::string_view taskId, JournalState target) {
    JournalRecord record = read(taskId);
    if (!legal(record.state, target))
        throw TaskJournalError(K::illegalTransition);
    record.state = target;
    record.updatedAt = clock_.now();
    persist(record);
    return record;
}

void TaskJournal::enqueue(std::string_view taskId, const SafeEvent& event) {
    JournalRecord record = read(taskId);
    const bool known = std::any_of(record.events.begin(), record.events.end(),
                                   [&](const SafeEvent& e) { return e.eventId == event.eventId; });
    if (known)
        return;
    record.events.push_back(event);
    record.outbox.push_back(event);
    record.updatedAt = clock_.now();
    persist(record);
}

void TaskJournal::attachProcess(std::string_view taskId, const JournalProcessIdentity& identity) {
    JournalRecord record = read(taskId);
    record.process = identity;
    record.updatedAt = clock_.now();
    persist(record);
}

void TaskJournal::acknowledge(std::string_view taskId, std::string_view eventId) {
    JournalRecord record = read(taskId);
    std::erase_if(record.outbox, [&](const SafeEvent& e) { return e.eventId == eventId; });
    if (std::find(record.receipts.begin(), record.receipts.end(), eventId) == record.receipts.end())
        record.receipts.emplace_back(eventId);
    record.updatedAt = clock_.now();
    persist(record);
}

std::string TaskJournal::storeArtifact(std::string_view taskId, std::string_view bytes,
                                       std::string_view className) {
    requireName(taskId);
    requireName(className);
    const auto folder = directory_ / "artifacts";
    createPrivateDirectories(folder);
    std::string digest = sha256Hex(bytes);
    const auto file = folder / (std::string(taskId) + "-" + std::string(className) + "-" +
                                digest.substr(0, 16) + ".bin");
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, error)))
        local_files::writeRecordFile(file, folder / (file.filename().string() + ".tmp"), bytes);
    return digest;
}

std::vector<std::filesystem::path> TaskJournal::expire(double olderThanSeconds, Timestamp now) {
    std::vector<std::filesystem::path> removed;
    std::error_code error;
    std::filesystem::directory_iterator it(directory_, error);
    if (error)
        return removed;
    std::vector<std::filesystem::path> candidates;
    for (const auto& entry : it)
        if (entry.path().extension() == ".json")
            candidates.push_back(entry.path());
    for (const auto& file : candidates) {
        struct stat info {};
        Timestamp modified = now;
        if (::lstat(file.c_str(), &info) == 0)
            modified = timestampFromMillis(static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000 +
                                           info.st_mtim.tv_nsec / 1'000'000);
        const double age =
            static_cast<double>(millisSinceEpoch(now) - millisSinceEpoch(modified)) / 1000.0;
        if (!(age > olderThanSeconds))
            continue;
        // Only a finished task whose events all reached the coordinator may go; a file that does
        // not decode stays for the operation that will quarantine it.
        try {
            auto bytes = local_files::readRecordFile(file);
            if (!bytes)
                continue;
            const JournalRecord record = decodeJournalRecord(*bytes);
            if (!record.isTerminal() || !record.outbox.empty())
                continue;
        } catch (const std::exception&) {
            continue;
        }
        std::filesystem::remove(file);
        removed.push_back(file);
    }
    return removed;
}

}  // namespace velnor
