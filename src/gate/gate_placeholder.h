#pragma once

#include "gate/gate_subject.h"
#include "model/cached_commit.h"
#include "ui/kit_widget.h"

#include <QList>

#include <functional>
#include <optional>

class GateSignInNotice;
class KitButton;

// What the gate shows until a change is loaded, or when loading failed: the
// way back, the change's title over its number and branches or the failure
// in red, and below either that the diff is being read or that there is
// nothing to read yet, with a button to try again. A failure for want of a
// sign-in says so instead, leads to the sign-in and shows what the bench
// keeps of the change.
class GatePlaceholder : public KitWidget {
    Q_OBJECT
public:
    // What a failure for want of a sign-in shows besides the subject.
    struct SignIn {
        QList<CachedCommit> commits;
        std::function<void()> openConnections;
    };

    GatePlaceholder(const GateSubject& subject, std::optional<QString> failure, std::optional<SignIn> signIn,
                    std::function<void()> back, std::function<void()> tryAgain, QWidget* parent = nullptr);

    // "Reading the diff…", "Nothing to read yet", or the failure that a
    // sign-in would mend.
    QString headline() const { return m_headline; }
    // The failure, or the change's number and branches.
    QString subline() const { return m_subline; }
    KitButton* tryAgainButton() const { return m_tryAgain; }
    // Present while the failure asks for a sign-in.
    GateSignInNotice* signInNotice() const { return m_signIn; }

private:
    QString m_headline;
    QString m_subline;
    KitButton* m_tryAgain = nullptr;
    GateSignInNotice* m_signIn = nullptr;
};
