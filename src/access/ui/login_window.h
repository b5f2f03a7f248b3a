#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pos {

class MessageBoxes;
namespace data {
class Connection;
}

// The login window: a role and its password, checked against the login table.
// Shown modally; the result 6 means the password fits the role in roleBox.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultYes = 6;
    static constexpr int kResultNo = 7;
    static constexpr int kFailuresAllowed = 5;

    LoginWindow(data::Connection& sales, MessageBoxes& boxes, QWidget* parent = nullptr);

    QString Role() const;
    void ClearPassword();
    // The fifth failure asks the program to end; the showing then returns no.
    bool ProgramMustEnd() const { return programMustEnd_; }
    unsigned FailedAttempts() const { return failedAttempts_; }

    QLabel* roleLabel;
    QComboBox* roleBox;
    QLabel* passwordLabel;
    QLineEdit* passwordField;
    QPushButton* enterButton;
    QPushButton* exitButton;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void TryLogin();
    void ExitProgram();
    void CountFailure();

    data::Connection& sales_;
    MessageBoxes& boxes_;
    unsigned failedAttempts_ = 0;
    bool loginAccepted_ = false;
    bool programMustEnd_ = false;
};

}  // namespace pos
