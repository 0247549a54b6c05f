#pragma once

#include <QStringList>
#include <QWidget>

class Defaults;
class SignedGrants;
class StyledLabel;

// The repositories where Claude runs its commands without asking, each with
// a button that takes the grant back. It follows the stored list, whoever
// changes it; when the keychain cannot take the change, it says why.
class CommandGrantsBlock : public QWidget {
    Q_OBJECT
public:
    CommandGrantsBlock(Defaults& defaults, SignedGrants& grants, QWidget* parent = nullptr);

    // The folders listed, in order.
    const QStringList& folders() const { return m_folders; }
    // Why the last revoke failed; hidden when it did not.
    StyledLabel& problemLine() const { return *m_problem; }

private:
    void fill();
    void revoke(const QString& repositoryKey);

    Defaults& m_defaults;
    SignedGrants& m_grants;
    QStringList m_folders;
    QWidget* m_rows;
    StyledLabel* m_problem;
};
