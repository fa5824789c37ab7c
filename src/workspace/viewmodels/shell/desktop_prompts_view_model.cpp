// The log facade comes before Qt, whose `emit` macro would rewrite it.
#include "core/foundation/log.h"

#include "workspace/viewmodels/shell/desktop_prompts_view_model.h"

#include <algorithm>


namespace velnor {

DesktopPromptsViewModel::DesktopPromptsViewModel(QObject* parent) : DesktopPrompting(parent) {}

// Every question still waiting is answered as refused, so no asker is left without a reply. The
// list is emptied first, so a callback that calls withdraw finds nothing to answer twice.
DesktopPromptsViewModel::~DesktopPromptsViewModel() {
    auto questions = std::move(questions_);
    questions_.clear();
    for (auto& entry : questions)
        entry.question.answer(false, {});
}

// Questions wait in order of arrival and the views see only the front one, so a question asked
// while another shows appears once those before it are gone. The ticket stays valid for withdraw
// wherever the question stands in the queue.
std::uint64_t DesktopPromptsViewModel::ask(Question question) {
    const auto ticket = nextTicket_++;
    questions_.push_back({ticket, std::move(question)});
    emit currentChanged();
    return ticket;
}

void DesktopPromptsViewModel::withdraw(std::uint64_t ticket) {
    const auto found = std::find_if(questions_.begin(), questions_.end(),
                                    [&](const Entry& entry) { return entry.ticket == ticket; });
    // A ticket already answered or withdrawn is no longer in the queue, so a late withdrawal does
    // nothing.
    if (found == questions_.end())
        return;
    // The callback is moved out before the erase destroys its entry, and it runs only once the
    // entry is gone, so it can't be reached a second time.
    auto answer = std::move(found->question.answer);
    questions_.erase(found);
    answer(false, {});
    emit currentChanged();
}

DesktopPromptsViewModel::Asked DesktopPromptsViewModel::asked() const {
    if (questions_.empty())
        return Asked::Nothing;
    switch (questions_.front().question.kind) {
        case Kind::approval:
            return Asked::Approval;
        case Kind::attachments:
            return Asked::Attachments;
        case Kind::folder:
            return Asked::Folder;
    }
    return Asked::Nothing;
}

QString DesktopPromptsViewModel::kind() const {
    if (questions_.empty())
        return {};
    switch (questions_.front().question.kind) {
        case Kind::approval:
            return QStringLiteral("approval");
        case Kind::attachments:
            return QStringLiteral("attachments");
        case Kind::folder:
            return QStringLiteral("folder");
    }
    return {};
}

QString DesktopPromptsViewModel::title() const {
    if (questions_.empty())
        return {};
    switch (questions_.front().question.kind) {
        case Kind::approval:
            return tr("Allow this agent action?");
        case Kind::attachments:
            return tr("Add attachments");
        case Kind::folder:
            return tr("Connect folder");
    }
    return {};
}

QString DesktopPromptsViewModel::message() const {
    if (questions_.empty())
        return {};
    switch (questions_.front().question.kind) {
        case Kind::approval:
            return questions_.front().question.message;
        case Kind::attachments:
            return tr("Choose files to add to your message.");
        case Kind::folder:
            return tr("Choose a folder to make available in this workspace.");
    }
    return {};
}

QString DesktopPromptsViewModel::acceptText() const {
    if (questions_.empty())
        return {};
    switch (questions_.front().question.kind) {
        case Kind::approval:
            return tr("Approve");
        case Kind::attachments:
            return tr("Add");
        case Kind::folder:
            return tr("Connect");
    }
    return {};
}

bool DesktopPromptsViewModel::multipleSelection() const {
    return !questions_.empty() && questions_.front().question.multipleSelection;
}

void DesktopPromptsViewModel::approve() {
    answerFront(true, {});
}

void DesktopPromptsViewModel::refuse() {
    answerFront(false, {});
}

// Answers a file or folder question with the local paths among the URLs. With two folders picked,
// only the first is passed on; with no local file at all, the question counts as refused.
void DesktopPromptsViewModel::choose(const QList<QUrl>& urls) {
    std::vector<std::string> paths;
    for (const QUrl& url : urls)
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    // An approval is never settled by a picker's result; only approve and refuse answer it from
    // the views.
    if (questions_.empty() || questions_.front().question.kind == Kind::approval)
        return;
    if (questions_.front().question.kind == Kind::folder && paths.size() > 1)
        paths.resize(1);
    const bool accepted = !paths.empty();
    answerFront(accepted, std::move(paths));
}

void DesktopPromptsViewModel::pickerFailed(const QString& reason) {
    if (questions_.empty() || questions_.front().question.kind == Kind::approval)
        return;
    // Logged before answering, since kind() reads the front question, which answerFront removes.
    log::warning("desktop", "the {} picker could not be made: {}", kind().toStdString(),
                 reason.toStdString());
    answerFront(false, {});
}

// The one way the views' replies reach an asker. The question leaves the queue and the views are
// told before the callback runs, so a callback that asks something new adds it to a queue that no
// longer holds the answered one.
void DesktopPromptsViewModel::answerFront(bool accepted, std::vector<std::string> paths) {
    if (questions_.empty())
        return;
    auto answer = std::move(questions_.front().question.answer);
    questions_.pop_front();
    emit currentChanged();
    answer(accepted, std::move(paths));
}

}  // namespace velnor
