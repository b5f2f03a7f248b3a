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
// Shown modally; the result 6 means the password fits the role in ComboBox1.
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

    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label2;
    QLineEdit* Edit1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BitBtn1Click();
    void BitBtn2Click();
    void CountFailure();

    data::Connection& sales_;
    MessageBoxes& boxes_;
    unsigned failedAttempts_ = 0;
    bool loginAccepted_ = false;
    bool programMustEnd_ = false;
};

}  // namespace pos
