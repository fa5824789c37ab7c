#pragma once

// Where the desktop services put a question to the user: whether an agent may run a tool, which
// files or folder to pick. The window's prompts implement it; the composition root hands them in.
// A QObject, so that the services notice when the window's prompts are gone.

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velnor {

class DesktopPrompting : public QObject {
    Q_OBJECT

  public:
    enum class Kind { approval, attachments, folder };
    // Called once with the answer: accepted, and the chosen local paths (pickers only).
    using Answer = std::function<void(bool accepted, std::vector<std::string> paths)>;

    struct Question {
        Kind kind = Kind::approval;
        QString message;  // the approval's informative text
        bool multipleSelection = false;
        Answer answer;
    };

    using QObject::QObject;

    // Queues a question; answered later (or refused when withdrawn or destroyed). Returns its
    // ticket for withdraw(), 0 when nothing was asked.
    virtual std::uint64_t ask(Question question) = 0;
    // The asker stopped waiting: the question goes, answered "no".
    virtual void withdraw(std::uint64_t ticket) = 0;
};

}  // namespace velnor
