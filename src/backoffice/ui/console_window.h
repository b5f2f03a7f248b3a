#pragma once

#include <QDialog>

class QPushButton;

namespace pos {

class IniFile;
class MessageBoxes;

// The administrator's console. Shown modally by the login loop; the result 6
// ("返回登陆界面(&R)") goes back to the login window, any other ends the program.
class TFormCpos : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultBackToLogin = 6;
    static constexpr int kResultExit = 2;

    TFormCpos(MessageBoxes& boxes, QWidget* parent = nullptr);

    // Fills the settings page from setup.ini before each showing.
    void FillConsoleFromSettings(const IniFile& ini);

    QPushButton* BitBtn9;
    QPushButton* BitBtn4;

    void done(int result) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    MessageBoxes& boxes_;
    bool leaving_ = false;
};

}  // namespace pos
