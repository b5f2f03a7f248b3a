#pragma once

#include <QDialog>
#include <filesystem>

class QFrame;
class QLabel;
class QPushButton;
class QTabWidget;

namespace pos {

class GoodsPage;
class IniFile;
class KeepDaysPage;
class MessageBoxes;
class ReportsPage;
class SettingsPage;
struct StationSettings;
namespace data {
struct StationDatabases;
}

// The administrator's console: station settings, reports, goods and the days of
// sales to keep, on four pages. Created once at start-up and shown modally by the
// login loop after each administrator login; the result 6 ("返回登陆界面(&R)")
// goes back to the login window, any other ends the program.
class ConsoleWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResultBackToLogin = 6;
    static constexpr int kResultExit = 2;

    // Reads the goods-initialisation state from the sales database; a missing
    // UTemp table throws DatabaseError. settings is the station's in-memory copy,
    // which saving the settings page updates at once.
    ConsoleWindow(data::StationDatabases& databases, StationSettings& settings,
                  const std::filesystem::path& programDir, MessageBoxes& boxes,
                  QWidget* parent = nullptr);

    // Fills the settings page and the days to keep from setup.ini before each showing.
    void FillConsoleFromSettings(const IniFile& ini);

    // Every way out asks "确定退出吗？" first; only Yes leaves, with the route's result.
    void done(int result) override;

    QFrame* titlePanel;
    QLabel* titleLabel;
    QLabel* f1HintLabel;
    QPushButton* backToLoginButton;
    QPushButton* exitButton;
    QTabWidget* pages;
    QWidget* settingsTab;
    QWidget* reportsTab;
    QWidget* goodsTab;
    QWidget* maintenanceTab;
    SettingsPage* settingsPage;
    ReportsPage* reportsPage;
    GoodsPage* goodsPage;
    KeepDaysPage* keepDaysPage;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildFrame(StationSettings& settings, const std::filesystem::path& programDir);
    void ShowTitleAndInitialisationState();

    void PageChanged(int index);
    bool JumpToGoodsSearchOnF1(QWidget* receiver, int key);

    data::StationDatabases& databases_;
    MessageBoxes& boxes_;
    bool leaving_ = false;
};

}  // namespace pos
