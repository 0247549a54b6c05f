#pragma once

#include <functional>

class QMessageBox;
class QWidget;

namespace MacLink {
struct ApprovalAsk;
}

// The question put to the user when a phone or browser asks to pair: allow
// it only when it shows the same six digits. "Don't Allow" is the default,
// so Return and Escape decline.
namespace PhoneApproval {

// Shows the question over the whole app and returns at once; `answer` is
// called once, when the user has chosen, true only for "Allow".
QMessageBox* ask(const MacLink::ApprovalAsk& ask, std::function<void(bool)> answer, QWidget* parent = nullptr);

} // namespace PhoneApproval
