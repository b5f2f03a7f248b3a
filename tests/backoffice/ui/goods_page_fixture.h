/*
 * Builds a GoodsPage over a StationFolder and routes the application's message boxes to a scripted
 * set for the fixture's lifetime. The constructor installs the boxes before the first page exists,
 * and the destructor destroys the page before removing them. NewPage replaces the page over the
 * same folder, which lets a test act as a later run. Every page gets a fixed clock and is shown
 * and active before any key is sent. Helpers type, click, search and pick, and read the goods and
 * barcode tables back as sorted or ordered strings.
 */
#pragma once

// The "商品录入" page shown on its own over the demo goods, shared by the tests
// of the page and of the goods initialisation driven through it.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backoffice/back_office_rows.h"
#include "backoffice/ui/goods_page.h"
#include "backoffice/ui/goods_search_window.h"
#include "platform/ui/station_application.h"
#include "support/scripted_message_boxes.h"
#include "support/station_folder_fixture.h"
#include "support/ui/modal_script.h"

namespace pos::test {

using Strings = std::vector<std::string>;

inline StationApplication* App() {
    // Returns null when the running application is not a StationApplication.
    return qobject_cast<StationApplication*>(QCoreApplication::instance());
}

class GoodsPageTest : public ::testing::Test {
protected:
    GoodsPageTest() {
        App()->SetMessageBoxes(&boxes);
        NewPage();
    }
    ~GoodsPageTest() override {
        page.reset();
        App()->SetMessageBoxes(nullptr);
    }
    void NewPage() {
        // The old page is destroyed before the new one is built. On failure, the ASSERT returns
        // only from NewPage.
        page.reset();
        page = std::make_unique<GoodsPage>(folder.Databases(), boxes, nullptr);
        page->SetClock([] { return DateTime::FromCivil(2026, 3, 31, 9, 30, 0); });
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }

    data::Connection& Goods() { return folder.Goods(); }
    void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void Enter(const QString& text) { test::TypeAndEnter(page->searchField, text); }
    // Searches and takes the row `downs` rows below the first in the result window.
    void Pick(const QString& text, int downs = 0) {
        ModalScript script;
        // The step moves `downs` rows down the results grid and takes that row with Return. With
        // downs 0 it takes the first row.
        script.Then("GoodsSearchWindow", [downs](QWidget* w) {
            auto* window = static_cast<GoodsSearchWindow*>(w);
            for (int i = 0; i < downs; ++i)
                QTest::keyClick(window->resultsGrid, Qt::Key_Down);
            QTest::keyClick(window->resultsGrid, Qt::Key_Return);
        });
        Enter(text);
    }
    Strings Fields() const {
        // The eight texts come in a fixed order: name, goods id, barcode, barcode1, barcode2,
        // unit, purchase price and selling price. Tests compare whole vectors in this order.
        Strings f;
        for (QLineEdit* e : {page->nameField, page->goodsIdField, page->barcodeField,
                             page->barcode1Field, page->barcode2Field, page->unitField,
                             page->purchasePriceField, page->sellingPriceField})
            f.push_back(e->text().toStdString());
        return f;
    }
    void Type(std::initializer_list<std::pair<QLineEdit*, const char*>> fields) {
        // Each field is cleared and then typed key by key in the order given, so the page's key
        // handling runs as it would for a user.
        for (const auto& [edit, text] : fields) {
            edit->clear();
            test::TypeText(edit, QString::fromUtf8(text));
        }
    }
    Strings BoxTexts() const {
        Strings texts;
        for (const Box& b : boxes.Shown())
            texts.push_back(b.caption + ": " + b.text);
        return texts;
    }
    // The where text is placed between the table and the ordering, so it must be a complete clause
    // or empty.
    Strings GoodsIds(const std::string& where = "") {
        return ColumnTexts(Goods(), "select * from Goods " + where + " order by GoodsID",
                           "GoodsID");
    }
    Strings BarcodesOf(const std::string& goodsId) {
        return ColumnTexts(
            Goods(),
            "select * from GoodsIDList where GoodsID='" + goodsId + "' order by GoodsBarID",
            "GoodsBarID");
    }
    bool Initialising() const {
        // Also checks that exactly one of the two buttons is enabled, then answers by the finish
        // button.
        EXPECT_NE(page->startInitialisationButton->isEnabled(),
                  page->finishInitialisationButton->isEnabled());
        return page->finishInitialisationButton->isEnabled();
    }

    test::StationFolder folder{true};
    test::ScriptedMessageBoxes boxes;
    std::unique_ptr<GoodsPage> page;
};

}  // namespace pos::test
